#pragma once
// The what-if list: the recommended majors a score would get, computed in memory by the save's
// selection and probability pass, shown in the list's order and shape. Nothing is written.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/candidate_selector.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "modules/engine/student_score.hpp"
#include "modules/recommend/major_recommender.hpp"
#include "modules/recommend/recommend_query.hpp"
#include "modules/recommend/school_facts_mapper.hpp"
#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {

class WhatIfRecommender {
 public:
  explicit WhatIfRecommender(db::Database& db) : db_(&db), schools_(db), recommender_(db) {}

  // The first `query.Size` rows (at least 1, at most 100) that the list would show for this
  // score under the query's filters, band and order, with their history, and the total and band
  // counts of all matching rows. The query's score fields are not read. The rank tables are
  // read through `tables`, so that a caller reading the student's rank shares them.
  [[nodiscard]] base::Result<recommend::RecommendMajorPage> List(
      const engine::StudentScore& score, RecommendQuery query,
      engine::RankTableReads& tables) const;

 private:
  db::Database* db_;
  engine::CandidateSelector selector_;
  engine::ProbabilityPass pass_;
  SchoolFactsMapper schools_;
  MajorRecommender recommender_;
};

// The list's rows for candidates as the pass left them and as the calculation table would keep
// them, with each school's facts; filtered, counted, ordered and cut like the list's statements.
// No storage.
recommend::RecommendMajorPage ListInMemory(const std::vector<engine::SchoolMajorDTO>& candidates,
                                           const std::map<std::string, SchoolFacts>& schools,
                                           const std::set<std::string>& schoolNameMatches,
                                           const RecommendQuery& query);

}  // namespace modules::recommend
