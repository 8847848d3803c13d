#pragma once
// A student's recommended majors: the list, filters and export of their active score. It owns
// the cache-consistency protocol of reading the active score: the score this instance last saw
// is taken unchecked and the page itself proves it current (its statement requires the score to
// be the owner's active one); an empty page proves nothing, so the list is then read again
// through the checked lookup, which also corrects what is remembered.
#include <memory>
#include <string>

#include "base/result.hpp"
#include "modules/recommend/major_filter_options.hpp"
#include "modules/recommend/major_recommender.hpp"
#include "modules/recommend/recommend_query.hpp"
#include "modules/recommend/user_major_dto.hpp"
#include "modules/scores/user_score_service.hpp"

namespace modules::recommend {

class StudentMajorList {
 public:
  // The score service is the process's one (it remembers the active scores it has seen).
  StudentMajorList(std::shared_ptr<const scores::UserScoreService> scores,
                   MajorRecommender recommender)
      : scores_(std::move(scores)), recommender_(std::move(recommender)) {}

  // One page (or, with query.AllRows, every row) of the student's active score's majors.
  [[nodiscard]] base::Result<RecommendMajorPage> ListForStudent(const std::string& userID,
                                                                RecommendQuery query) const;
  // The values of the list's filters for the student's active score, with their counts.
  [[nodiscard]] base::Result<MajorFilterOptions> FiltersForStudent(const std::string& userID) const;

 private:
  // The active score's identity in `query`, read the checked way.
  [[nodiscard]] base::Status SetActiveScore(const std::string& userID, RecommendQuery& query) const;

  std::shared_ptr<const scores::UserScoreService> scores_;
  MajorRecommender recommender_;
};

}  // namespace modules::recommend
