#include "modules/zq/controller/zq_history_major_enroll_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqHistoryMajorEnrollService, kHistoryEnrolls>;

std::unique_ptr<ZqHistoryMajorEnrollController> NewZqHistoryMajorEnrollController(
    db::Database& db) {
  return std::make_unique<ZqHistoryMajorEnrollController>(
      service::NewZqHistoryMajorEnrollService(db));
}

}  // namespace modules::zq::controller
