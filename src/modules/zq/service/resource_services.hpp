#pragma once
// The six admissions resources give new rows their ids and delegate to their mappers: the
// generic service, named per resource.
#include "modules/zq/mapper/resource_mappers.hpp"
#include "modules/zq/mapper/zq_user_score_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

using ZqSchoolMajorService = GenericService<mapper::ZqSchoolMajorMapper>;
using ZqHistoryMajorEnrollService = GenericService<mapper::ZqHistoryMajorEnrollMapper>;
using ZqCalculationMajorService = GenericService<mapper::ZqCalculationMajorMapper>;
using ZqUserScoreService = GenericService<mapper::ZqUserScoreMapper>;
using ZqVolunteerService = GenericService<mapper::ZqVolunteerMapper>;
using ZqVolunteerRecordService = GenericService<mapper::ZqVolunteerRecordMapper>;

}  // namespace modules::zq::service
