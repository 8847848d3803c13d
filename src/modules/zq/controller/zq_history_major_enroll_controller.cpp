#include "modules/zq/controller/zq_history_major_enroll_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqHistoryMajorEnrollService, kHistoryEnrolls>;

std::unique_ptr<ZqHistoryMajorEnrollController> NewZqHistoryMajorEnrollController() {
  return std::make_unique<ZqHistoryMajorEnrollController>(
      service::NewZqHistoryMajorEnrollService());
}

}  // namespace modules::zq::controller
