#pragma once
// The logged-in student's recommended majors under /user/major.
#include <memory>

#include "modules/user/service/user_score_service.hpp"
#include "modules/zq/recommend/major_recommender.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::user::controller {

class UserMajorController {
 public:
  UserMajorController(service::UserScoreService userScoreService,
                      zq::recommend::MajorRecommender recommender)
      : userScoreService_(std::move(userScoreService)), recommender_(std::move(recommender)) {}

  void RegisterRoutes(web::RouterGroup& api);

  // One page of the majors recommended for the caller's active score.
  void List(web::Context& c);

 private:
  service::UserScoreService userScoreService_;
  zq::recommend::MajorRecommender recommender_;
};

std::unique_ptr<UserMajorController> NewUserMajorController(db::Database& db, cache::Redis& redis);

}  // namespace modules::user::controller
