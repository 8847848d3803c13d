#pragma once
// The logged-in student's recommended majors under /user/major.
#include <memory>

#include "modules/user/service/user_score_service.hpp"
#include "modules/zq/service/zq_calculation_major_service.hpp"
#include "modules/zq/service/zq_user_score_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::user::controller {

class UserMajorController {
 public:
  UserMajorController(service::UserScoreService userScoreService,
                      zq::service::ZqUserScoreService zqUserScoreService,
                      zq::service::ZqCalculationMajorService calculationMajorService)
      : userScoreService_(std::move(userScoreService)),
        zqUserScoreService_(std::move(zqUserScoreService)),
        calculationMajorService_(std::move(calculationMajorService)) {}

  void RegisterRoutes(web::RouterGroup& api);

  // One page of the majors recommended for the caller's active score.
  void List(web::Context& c);

 private:
  service::UserScoreService userScoreService_;
  zq::service::ZqUserScoreService zqUserScoreService_;  // kept beside the others; List needs none
  zq::service::ZqCalculationMajorService calculationMajorService_;
};

std::unique_ptr<UserMajorController> NewUserMajorController();

}  // namespace modules::user::controller
