#pragma once
// POST /user/score/simulate: the recommended list a score would get, without saving it.
#include <memory>

#include "modules/engine/student_rank.hpp"
#include "modules/recommend/what_if_recommender.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::recommend {

class ScoreSimulateController {
 public:
  // The province rules a submission is validated under are read on `db`.
  ScoreSimulateController(db::Database& db, recommend::WhatIfRecommender recommender)
      : db_(&db), recommender_(std::move(recommender)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void Simulate(web::Context& c);

 private:
  db::Database* db_;
  recommend::WhatIfRecommender recommender_;
  engine::StudentRankReader ranks_;
};

std::unique_ptr<ScoreSimulateController> NewScoreSimulateController(db::Database& db);

}  // namespace modules::recommend
