#include "modules/zq/controller/zq_user_score_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqUserScoreService, kUserScores>;

std::unique_ptr<ZqUserScoreController> NewZqUserScoreController() {
  return std::make_unique<ZqUserScoreController>(service::NewZqUserScoreService());
}

}  // namespace modules::zq::controller
