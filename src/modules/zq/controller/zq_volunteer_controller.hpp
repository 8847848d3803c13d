/*
 * Names the volunteer controller type, declares it as instantiated elsewhere and offers a factory
 * that builds it from a database.
 */
#pragma once
#include <memory>

#include "modules/zq/controller/generic_controller.hpp"
#include "modules/zq/service/zq_volunteer_service.hpp"

namespace modules::zq::controller {

using ZqVolunteerController = GenericController<service::ZqVolunteerService, kVolunteers>;
// Must stay paired with exactly one explicit instantiation, or linking fails.
extern template class GenericController<service::ZqVolunteerService, kVolunteers>;

std::unique_ptr<ZqVolunteerController> NewZqVolunteerController(db::Database& db);

}  // namespace modules::zq::controller
