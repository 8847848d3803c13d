#pragma once
// POST /user/score/simulate: the recommended list a score would get, without saving it.
#include <memory>

#include "modules/zq/recommend/what_if_recommender.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::user::controller {

class ScoreSimulateController {
 public:
  explicit ScoreSimulateController(zq::recommend::WhatIfRecommender recommender)
      : recommender_(std::move(recommender)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void Simulate(web::Context& c);

 private:
  zq::recommend::WhatIfRecommender recommender_;
};

std::unique_ptr<ScoreSimulateController> NewScoreSimulateController(db::Database& db);

}  // namespace modules::user::controller
