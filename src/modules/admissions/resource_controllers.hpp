#pragma once
// The controllers of the admissions resources: the generic controller over each resource's
// service and its row of the resource table. Each is instantiated in a file of its own
// (zq_*_controller.cpp) so that they compile in parallel.
#include <memory>

#include "db/database.hpp"
#include "modules/admissions/generic_controller.hpp"
#include "modules/admissions/resource_services.hpp"

namespace modules::admissions {

using ZqSchoolMajorController = GenericController<admissions::ZqSchoolMajorService, kSchoolMajors>;
using ZqHistoryMajorEnrollController =
    GenericController<admissions::ZqHistoryMajorEnrollService, kHistoryEnrolls>;
using ZqCalculationMajorController =
    GenericController<admissions::ZqCalculationMajorService, kCalculationMajors>;
using ZqUserScoreController = GenericController<admissions::ZqUserScoreService, kUserScores>;
using ZqVolunteerController = GenericController<admissions::ZqVolunteerService, kVolunteers>;
using ZqVolunteerRecordController =
    GenericController<admissions::ZqVolunteerRecordService, kVolunteerRecords>;
using ZqProvinceRuleController =
    GenericController<admissions::ZqProvinceRuleService, kProvinceRules>;

extern template class GenericController<admissions::ZqSchoolMajorService, kSchoolMajors>;
extern template class GenericController<admissions::ZqHistoryMajorEnrollService, kHistoryEnrolls>;
extern template class GenericController<admissions::ZqCalculationMajorService, kCalculationMajors>;
extern template class GenericController<admissions::ZqUserScoreService, kUserScores>;
extern template class GenericController<admissions::ZqVolunteerService, kVolunteers>;
extern template class GenericController<admissions::ZqVolunteerRecordService, kVolunteerRecords>;
extern template class GenericController<admissions::ZqProvinceRuleService, kProvinceRules>;

// A resource's controller working on `db`.
template <typename Controller>
std::unique_ptr<Controller> NewResourceController(db::Database& db) {
  using Service = typename Controller::ServiceType;
  return std::make_unique<Controller>(Service(typename Service::MapperType(db)));
}

}  // namespace modules::admissions
