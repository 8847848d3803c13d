#pragma once
// The controllers of the six admissions resources: the generic controller over each resource's
// service and its row of the resource table. Each is instantiated in a file of its own
// (zq_*_controller.cpp) so that they compile in parallel.
#include <memory>

#include "db/database.hpp"
#include "modules/zq/controller/generic_controller.hpp"
#include "modules/zq/service/resource_services.hpp"

namespace modules::zq::controller {

using ZqSchoolMajorController = GenericController<service::ZqSchoolMajorService, kSchoolMajors>;
using ZqHistoryMajorEnrollController =
    GenericController<service::ZqHistoryMajorEnrollService, kHistoryEnrolls>;
using ZqCalculationMajorController =
    GenericController<service::ZqCalculationMajorService, kCalculationMajors>;
using ZqUserScoreController = GenericController<service::ZqUserScoreService, kUserScores>;
using ZqVolunteerController = GenericController<service::ZqVolunteerService, kVolunteers>;
using ZqVolunteerRecordController =
    GenericController<service::ZqVolunteerRecordService, kVolunteerRecords>;

extern template class GenericController<service::ZqSchoolMajorService, kSchoolMajors>;
extern template class GenericController<service::ZqHistoryMajorEnrollService, kHistoryEnrolls>;
extern template class GenericController<service::ZqCalculationMajorService, kCalculationMajors>;
extern template class GenericController<service::ZqUserScoreService, kUserScores>;
extern template class GenericController<service::ZqVolunteerService, kVolunteers>;
extern template class GenericController<service::ZqVolunteerRecordService, kVolunteerRecords>;

// A resource's controller working on `db`.
template <typename Controller>
std::unique_ptr<Controller> NewResourceController(db::Database& db) {
  using Service = typename Controller::ServiceType;
  return std::make_unique<Controller>(Service(typename Service::MapperType(db)));
}

}  // namespace modules::zq::controller
