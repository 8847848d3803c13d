#pragma once
// The SQL of the plain admissions resources is the generic mapper's; the student scores add
// statements of their own (zq_user_score_mapper.hpp).
#include "modules/zq/entity/zq_calculation_major.hpp"
#include "modules/zq/entity/zq_history_major_enroll.hpp"
#include "modules/zq/entity/zq_school_major.hpp"
#include "modules/zq/entity/zq_volunteer.hpp"
#include "modules/zq/entity/zq_volunteer_record.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

using ZqSchoolMajorMapper = GenericMapper<entity::ZqSchoolMajor>;
using ZqHistoryMajorEnrollMapper = GenericMapper<entity::ZqHistoryMajorEnroll>;
using ZqCalculationMajorMapper = GenericMapper<entity::ZqCalculationMajor>;
using ZqVolunteerMapper = GenericMapper<entity::ZqVolunteer>;
using ZqVolunteerRecordMapper = GenericMapper<entity::ZqVolunteerRecord>;

}  // namespace modules::zq::mapper
