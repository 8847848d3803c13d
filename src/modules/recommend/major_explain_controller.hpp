/*
 * Declares the controller that turns a request and the user's active score into a query for
 * MajorExplainer, along with two factories, one sharing a score service and one creating it.
 */
#pragma once
// GET /user/major/explain: why one of the caller's recommended majors got its probability.
#include <memory>

#include "modules/recommend/major_explainer.hpp"
#include "modules/scores/user_score_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::recommend {

class MajorExplainController {
 public:
  MajorExplainController(std::shared_ptr<const scores::UserScoreService> userScoreService,
                         recommend::MajorExplainer explainer)
      : userScoreService_(std::move(userScoreService)), explainer_(std::move(explainer)) {}

  // Registers the documentation models as well as the route.
  void RegisterRoutes(web::RouterGroup& api);

  void Explain(web::Context& c);

 private:
  // Supplies both the active score and the province's rule for the composite.
  std::shared_ptr<const scores::UserScoreService> userScoreService_;
  // Holds a pointer to the database, which must outlive the controller.
  recommend::MajorExplainer explainer_;
};

std::unique_ptr<MajorExplainController> NewMajorExplainController(db::Database& db,
                                                                  cache::Redis& redis);
std::unique_ptr<MajorExplainController> NewMajorExplainController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores);

}  // namespace modules::recommend
