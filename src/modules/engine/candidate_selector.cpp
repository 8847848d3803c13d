#include "modules/engine/candidate_selector.hpp"

#include "config/season.hpp"
#include "modules/engine/history_index.hpp"

namespace modules::engine {

base::Result<std::vector<engine::SchoolMajorDTO>> CandidateSelector::Select(
    db::Executor& ex, const StudentScore& score) const {
  auto candidates = candidates_.SelectCandidates(ex, score.ProfessionalCategory,
                                                 score.CognitioPolyclinic, score.Province);
  if (!candidates) return candidates.error();
  if (auto st = WithHistory(ex, score, *candidates); !st) return st.error();
  return candidates;
}

base::Result<std::vector<engine::SchoolMajorDTO>> CandidateSelector::SelectMajor(
    db::Executor& ex, const StudentScore& score, const MajorKey& major) const {
  auto candidates = candidates_.SelectCandidatesOfMajor(
      ex, score.ProfessionalCategory, score.CognitioPolyclinic, score.Province, major);
  if (!candidates) return candidates.error();
  if (candidates->empty()) return candidates;  // an unnarrowed history query would read it all
  if (auto st = WithHistory(ex, score, *candidates); !st) return st.error();
  return candidates;
}

base::Status CandidateSelector::WithHistory(db::Executor& ex, const StudentScore& score,
                                            std::vector<engine::SchoolMajorDTO>& candidates) const {
  // One history query for all candidates, narrowed by their names and codes.
  auto keys = CollectHistoryQueryKeys(candidates);
  keys.years = config::HistoryYears();
  auto history =
      history_.SelectUsable(ex, keys.schoolCodes, keys.majorNames, score.CognitioPolyclinic,
                            score.ProfessionalCategory, keys.years, score.Province);
  if (!history) return history.error();
  AttachHistory(candidates, *history, keys.years);
  return {};
}

}  // namespace modules::engine
