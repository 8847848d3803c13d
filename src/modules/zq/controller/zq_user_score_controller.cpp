/*
 * Instantiates the user-score controller and builds it on a service made from the given database.
 */
#include "modules/zq/controller/zq_user_score_controller.hpp"

namespace modules::zq::controller {

template class GenericController<service::ZqUserScoreService, kUserScores>;

std::unique_ptr<ZqUserScoreController> NewZqUserScoreController(db::Database& db) {
  // The service is handed straight to the controller; the caller owns the result.
  return std::make_unique<ZqUserScoreController>(service::NewZqUserScoreService(db));
}

}  // namespace modules::zq::controller
