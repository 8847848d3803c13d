#pragma once
// The logged-in student's scores under /user/score: save, active score, one record, list,
// activate an older one, delete one.
#include <memory>

#include "modules/scores/user_score_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::scores {

class UserScoreController {
 public:
  explicit UserScoreController(scores::UserScoreService userScoreService)
      : userScoreService_(std::move(userScoreService)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void SaveUserScore(web::Context& c);
  void GetActive(web::Context& c);
  void GetByID(web::Context& c);  // only the caller's own records
  void List(web::Context& c);
  void Activate(web::Context& c);  // one of the caller's older scores becomes the active one
  void Delete(web::Context& c);    // one of the caller's scores that is not the active one

 private:
  scores::UserScoreService userScoreService_;
};

std::unique_ptr<UserScoreController> NewUserScoreController(db::Database& db, cache::Redis& redis);

}  // namespace modules::scores
