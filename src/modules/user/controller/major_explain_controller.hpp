/*
 * Declares a controller that combines the caller's active score with the requested codes and
 * passes them to an explainer. It owns both collaborators by value.
 */
#pragma once
// GET /user/major/explain: why one of the caller's recommended majors got its probability.
#include <memory>

#include "modules/user/service/user_score_service.hpp"
#include "modules/zq/recommend/major_explainer.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::user::controller {

class MajorExplainController {
 public:
  MajorExplainController(service::UserScoreService userScoreService,
                         zq::recommend::MajorExplainer explainer)
      : userScoreService_(std::move(userScoreService)), explainer_(std::move(explainer)) {}

  // The registered handler captures `this`, so the controller must neither move nor be destroyed
  // while the route can still be called.
  void RegisterRoutes(web::RouterGroup& api);

  void Explain(web::Context& c);

 private:
  service::UserScoreService userScoreService_;
  zq::recommend::MajorExplainer explainer_;
};

std::unique_ptr<MajorExplainController> NewMajorExplainController(db::Database& db,
                                                                  cache::Redis& redis);

}  // namespace modules::user::controller
