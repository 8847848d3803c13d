#pragma once
// POST /user/score/simulate: the recommended list a score would get, without saving it.
#include <memory>

#include "modules/recommend/what_if_recommender.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::recommend {

class ScoreSimulateController {
 public:
  explicit ScoreSimulateController(recommend::WhatIfRecommender recommender)
      : recommender_(std::move(recommender)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void Simulate(web::Context& c);

 private:
  recommend::WhatIfRecommender recommender_;
};

std::unique_ptr<ScoreSimulateController> NewScoreSimulateController(db::Database& db);

}  // namespace modules::recommend
