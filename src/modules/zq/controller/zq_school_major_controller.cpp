#include "modules/zq/controller/zq_school_major_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqSchoolMajorService, kSchoolMajors>;

std::unique_ptr<ZqSchoolMajorController> NewZqSchoolMajorController(db::Database& db) {
  return std::make_unique<ZqSchoolMajorController>(service::NewZqSchoolMajorService(db));
}

}  // namespace modules::zq::controller
