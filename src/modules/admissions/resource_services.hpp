#pragma once
// The admissions resources give new rows their ids and delegate to their mappers: the generic
// service, named per resource. The province rules check what is written first
// (zq_province_rule_service.hpp).
#include "modules/admissions/generic_service.hpp"
#include "modules/admissions/resource_mappers.hpp"
#include "modules/admissions/zq_province_rule_service.hpp"
#include "modules/admissions/zq_user_score_mapper.hpp"

namespace modules::admissions {

using ZqSchoolMajorService = GenericService<admissions::ZqSchoolMajorMapper>;
using ZqHistoryMajorEnrollService = GenericService<admissions::ZqHistoryMajorEnrollMapper>;
using ZqCalculationMajorService = GenericService<admissions::ZqCalculationMajorMapper>;
using ZqUserScoreService = GenericService<admissions::ZqUserScoreMapper>;
using ZqVolunteerService = GenericService<admissions::ZqVolunteerMapper>;
using ZqVolunteerRecordService = GenericService<admissions::ZqVolunteerRecordMapper>;

}  // namespace modules::admissions
