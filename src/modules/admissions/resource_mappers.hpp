#pragma once
// The SQL of the plain admissions resources is the generic mapper's; the student scores add
// statements of their own (zq_user_score_mapper.hpp), and so do the province rules
// (zq_province_rule_mapper.hpp).
#include "modules/admissions/generic_mapper.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_volunteer.hpp"
#include "modules/admissions/zq_volunteer_record.hpp"

namespace modules::admissions {

using ZqSchoolMajorMapper = GenericMapper<admissions::ZqSchoolMajor>;
using ZqHistoryMajorEnrollMapper = GenericMapper<admissions::ZqHistoryMajorEnroll>;
using ZqCalculationMajorMapper = GenericMapper<admissions::ZqCalculationMajor>;
using ZqVolunteerMapper = GenericMapper<admissions::ZqVolunteer>;
using ZqVolunteerRecordMapper = GenericMapper<admissions::ZqVolunteerRecord>;

}  // namespace modules::admissions
