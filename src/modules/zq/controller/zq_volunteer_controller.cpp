/*
 * Instantiates the volunteer controller and builds it on a service made from the given database.
 */
#include "modules/zq/controller/zq_volunteer_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqVolunteerService, kVolunteers>;

std::unique_ptr<ZqVolunteerController> NewZqVolunteerController(db::Database& db) {
  // The service is handed straight to the controller; the caller owns the result.
  return std::make_unique<ZqVolunteerController>(service::NewZqVolunteerService(db));
}

}  // namespace modules::zq::controller
