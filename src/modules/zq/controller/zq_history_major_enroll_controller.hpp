/*
 * Names the controller type for history enrolments, binding the generic controller to its service
 * and its table row, and leaves its instantiation to one source file.
 */
#pragma once
#include <memory>

#include "modules/zq/controller/generic_controller.hpp"
#include "modules/zq/service/zq_history_major_enroll_service.hpp"

namespace modules::zq::controller {

using ZqHistoryMajorEnrollController =
    GenericController<service::ZqHistoryMajorEnrollService, kHistoryEnrolls>;
// Keeps including files from generating the members themselves; they link against the single
// explicit instantiation.
extern template class GenericController<service::ZqHistoryMajorEnrollService, kHistoryEnrolls>;

std::unique_ptr<ZqHistoryMajorEnrollController> NewZqHistoryMajorEnrollController(db::Database& db);

}  // namespace modules::zq::controller
