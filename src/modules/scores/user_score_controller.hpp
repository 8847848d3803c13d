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
  // The score service is the process's one: it remembers the active scores it has seen. The
  // province rules a submission is validated under are read on `db`.
  UserScoreController(db::Database& db,
                      std::shared_ptr<const scores::UserScoreService> userScoreService)
      : db_(&db), userScoreService_(std::move(userScoreService)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void SaveUserScore(web::Context& c);
  void GetActive(web::Context& c);
  void GetByID(web::Context& c);  // only the caller's own records
  void List(web::Context& c);
  void Activate(web::Context& c);  // one of the caller's older scores becomes the active one
  void Delete(web::Context& c);    // one of the caller's scores that is not the active one

 private:
  db::Database* db_;
  std::shared_ptr<const scores::UserScoreService> userScoreService_;
};

std::unique_ptr<UserScoreController> NewUserScoreController(db::Database& db, cache::Redis& redis);
std::unique_ptr<UserScoreController> NewUserScoreController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores);

}  // namespace modules::scores
