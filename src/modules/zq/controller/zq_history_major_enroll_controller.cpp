/*
 * Compiles the history-enrolment controller here once, for all users of the shared header.
 */
#include "modules/zq/controller/resource_controllers.hpp"

template class modules::zq::controller::GenericController<
    modules::zq::service::ZqHistoryMajorEnrollService, modules::zq::controller::kHistoryEnrolls>;
