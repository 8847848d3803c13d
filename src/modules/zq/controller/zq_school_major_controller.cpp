/*
 * Compiles the school-major controller here once, for all users of the shared header.
 */
#include "modules/zq/controller/resource_controllers.hpp"

template class modules::zq::controller::GenericController<
    modules::zq::service::ZqSchoolMajorService, modules::zq::controller::kSchoolMajors>;
