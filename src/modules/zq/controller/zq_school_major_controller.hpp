/*
 * Names the controller type for school majors, binding the generic controller to its service and
 * its table row, with instantiation left to one source file.
 */
#pragma once
#include <memory>

#include "modules/zq/controller/generic_controller.hpp"
#include "modules/zq/service/zq_school_major_service.hpp"

namespace modules::zq::controller {

using ZqSchoolMajorController = GenericController<service::ZqSchoolMajorService, kSchoolMajors>;
// Including files link against the single explicit instantiation instead of compiling the members
// again.
extern template class GenericController<service::ZqSchoolMajorService, kSchoolMajors>;

std::unique_ptr<ZqSchoolMajorController> NewZqSchoolMajorController(db::Database& db);

}  // namespace modules::zq::controller
