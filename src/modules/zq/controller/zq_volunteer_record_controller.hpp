/*
 * Names the volunteer-record controller type, declares it as instantiated elsewhere and offers a
 * factory that builds it from a database.
 */
#pragma once
#include <memory>

#include "modules/zq/controller/generic_controller.hpp"
#include "modules/zq/service/zq_volunteer_record_service.hpp"

namespace modules::zq::controller {

using ZqVolunteerRecordController =
    GenericController<service::ZqVolunteerRecordService, kVolunteerRecords>;
// Must stay paired with exactly one explicit instantiation, or linking fails.
extern template class GenericController<service::ZqVolunteerRecordService, kVolunteerRecords>;

std::unique_ptr<ZqVolunteerRecordController> NewZqVolunteerRecordController(db::Database& db);

}  // namespace modules::zq::controller
