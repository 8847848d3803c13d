#pragma once
// The logged-in student's scores under /user/score: save, active score, one record, list.
#include <memory>

#include "modules/user/service/user_score_service.hpp"
#include "modules/zq/service/zq_user_score_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::user::controller {

class UserScoreController {
 public:
  UserScoreController(service::UserScoreService userScoreService,
                      zq::service::ZqUserScoreService zqUserScoreService)
      : userScoreService_(std::move(userScoreService)),
        zqUserScoreService_(std::move(zqUserScoreService)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void SaveUserScore(web::Context& c);
  void GetActive(web::Context& c);
  void GetByID(web::Context& c);  // only the caller's own records
  void List(web::Context& c);

 private:
  service::UserScoreService userScoreService_;
  zq::service::ZqUserScoreService zqUserScoreService_;
};

std::unique_ptr<UserScoreController> NewUserScoreController();

}  // namespace modules::user::controller
