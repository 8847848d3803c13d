/*
 * Instantiates the volunteer-record controller and builds it on a service made from the given
 * database.
 */
#include "modules/zq/controller/zq_volunteer_record_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqVolunteerRecordService, kVolunteerRecords>;

std::unique_ptr<ZqVolunteerRecordController> NewZqVolunteerRecordController(db::Database& db) {
  // The service is handed straight to the controller; the caller owns the result.
  return std::make_unique<ZqVolunteerRecordController>(service::NewZqVolunteerRecordService(db));
}

}  // namespace modules::zq::controller
