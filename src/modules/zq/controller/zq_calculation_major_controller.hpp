/*
 * Names the controller type for calculation majors, binding the generic controller to its service
 * and its table row, and leaves its instantiation to one source file.
 */
#pragma once
#include <memory>

#include "modules/zq/controller/generic_controller.hpp"
#include "modules/zq/service/zq_calculation_major_service.hpp"

namespace modules::zq::controller {

using ZqCalculationMajorController =
    GenericController<service::ZqCalculationMajorService, kCalculationMajors>;
// Stops including files from instantiating the template implicitly; exactly one explicit
// instantiation must exist in the program.
extern template class GenericController<service::ZqCalculationMajorService, kCalculationMajors>;

std::unique_ptr<ZqCalculationMajorController> NewZqCalculationMajorController(db::Database& db);

}  // namespace modules::zq::controller
