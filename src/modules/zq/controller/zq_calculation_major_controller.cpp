#include "modules/zq/controller/zq_calculation_major_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqCalculationMajorService, kCalculationMajors>;

std::unique_ptr<ZqCalculationMajorController> NewZqCalculationMajorController(db::Database& db) {
  return std::make_unique<ZqCalculationMajorController>(service::NewZqCalculationMajorService(db));
}

}  // namespace modules::zq::controller
