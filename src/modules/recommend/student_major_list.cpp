/*
 * Finds a student's active score and runs the recommender for it. The list tries the remembered
 * score first, while the filters go straight to the checked lookup.
 */
#include "modules/recommend/student_major_list.hpp"

#include <utility>

namespace modules::recommend {

namespace {

// Sets only what derives from the score; filters, sorting and paging in `query` stay as the caller
// set them.
void SetScore(RecommendQuery& query, const scores::UserScoreVO& score) {
  query.ScoreID = score.ID;
  query.ProfessionalCategory = score.ProfessionalCategory;
  query.CalculationTableName = score.CalculationTableName;
  query.ExamProvince = score.Province;
}

}  // namespace

base::Result<RecommendMajorPage> StudentMajorList::ListForStudent(const std::string& userID,
                                                                  RecommendQuery query) const {
  if (const auto cached = scores_->PeekCachedActive(userID)) {
    // A copy, because the fallback below needs the original query, not moved from and without
    // ActiveScoreOf.
    RecommendQuery optimistic = query;
    SetScore(optimistic, *cached);
    optimistic.ActiveScoreOf = userID;
    auto page = recommender_.List(std::move(optimistic));
    // A failed query falls through as well as an empty page, so a truly empty list is queried
    // twice.
    if (page && !page->Rows.empty()) return page;
  }
  if (auto st = SetActiveScore(userID, query); !st) return st.error();
  return recommender_.List(std::move(query));
}

base::Result<MajorFilterOptions> StudentMajorList::FiltersForStudent(
    const std::string& userID) const {
  RecommendQuery query;
  if (auto st = SetActiveScore(userID, query); !st) return st.error();
  return recommender_.FilterOptions(query);
}

base::Status StudentMajorList::SetActiveScore(const std::string& userID,
                                              RecommendQuery& query) const {
  auto score = scores_->GetActiveByID(userID);
  if (!score) return score.error();
  SetScore(query, *score);
  return {};
}

}  // namespace modules::recommend
