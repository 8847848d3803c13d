#pragma once
// The logged-in student's recommended majors under /user/major.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "modules/recommend/major_recommender.hpp"
#include "modules/recommend/student_major_list.hpp"
#include "modules/scores/user_score_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"
#include "web/route_builder.hpp"

namespace modules::recommend {

class UserMajorController {
 public:
  explicit UserMajorController(recommend::StudentMajorList list) : list_(std::move(list)) {}

  void RegisterRoutes(web::RouterGroup& api);

  // One page of the majors recommended for the caller's active score.
  void List(web::Context& c);
  // The values of the list's filters for the caller's active score, with their counts.
  void Filters(web::Context& c);
  // Every row the list's filters and sorting select, as a CSV or XLSX download.
  void Export(web::Context& c);

 private:
  recommend::StudentMajorList list_;
};

// Reads the list's filters and sorting from the query string into `query`; the 400 message of
// a bad sort or order.
std::optional<std::string> ReadListFilters(web::Context& c, recommend::RecommendQuery& query);

// The list's filter and sorting parameters, as the operations that honour them declare them.
std::vector<web::Param> ListFilterParams();
// The codes that name one major of a school (explain, eligibility): school and major required,
// the enrolment code as `enrollmentNote` says; examples of a major the demo recommends.
std::vector<web::Param> MajorCodeParams(std::string enrollmentNote);

std::unique_ptr<UserMajorController> NewUserMajorController(db::Database& db, cache::Redis& redis);
// The same with the process's one score service.
std::unique_ptr<UserMajorController> NewUserMajorController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores);

}  // namespace modules::recommend
