/*
 * Declares the controller that joins the user's active score to the eligibility check, with two
 * factories that differ in where the score service comes from.
 */
#pragma once
// GET /user/major/eligibility: whether the caller's subjects meet a major's subject requirement.
#include <memory>

#include "modules/recommend/major_eligibility.hpp"
#include "modules/scores/user_score_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::recommend {

class MajorEligibilityController {
 public:
  MajorEligibilityController(std::shared_ptr<const scores::UserScoreService> userScoreService,
                             recommend::MajorEligibility eligibility)
      : userScoreService_(std::move(userScoreService)), eligibility_(std::move(eligibility)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void Check(web::Context& c);

 private:
  // Held as shared and const, so one service can back several controllers.
  std::shared_ptr<const scores::UserScoreService> userScoreService_;
  // Held by value, but it keeps a pointer to the database, which must outlive this controller.
  recommend::MajorEligibility eligibility_;
};

std::unique_ptr<MajorEligibilityController> NewMajorEligibilityController(db::Database& db,
                                                                          cache::Redis& redis);
std::unique_ptr<MajorEligibilityController> NewMajorEligibilityController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores);

}  // namespace modules::recommend
