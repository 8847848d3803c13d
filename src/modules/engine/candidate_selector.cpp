/*
 * Chooses the plans a student can be considered for and attaches past results to them. Plans are
 * loaded by the mapper, those with unmet subject requirements are dropped, and one history query
 * then serves the plans that remain. The same steps handle the full selection and a single major,
 * so a plan is judged alike on both paths. The first error ends the work and is returned.
 */
#include "modules/engine/candidate_selector.hpp"

#include "config/season.hpp"
#include "modules/engine/history_index.hpp"
#include "modules/engine/subject_requirement.hpp"

namespace modules::engine {

namespace {

// Drops the plans whose subject requirement the student does not meet, keeping the order.
void KeepEligible(const StudentScore& score, std::vector<engine::SchoolMajorDTO>& candidates) {
  // A plan stays when nothing is missing, which includes plans that state no requirement.
  std::erase_if(candidates,
                [&score](const auto& plan) { return !MissingSubjectsOf(score, plan).empty(); });
}

}  // namespace

// Returns the subjects the student lacks for this plan; an empty list means eligible. KeepEligible
// relies on this, and a caller can use the list to say why a plan was excluded.
std::vector<std::string> MissingSubjectsOf(const StudentScore& score,
                                           const engine::SchoolMajorDTO& plan) {
  // The old tracks know no requirements: with provinces off nothing is excluded.
  if (config::HomeProvince().empty() || plan.SubjectRequirement.empty()) return {};
  // The subjects held come from both the stream and the chosen subjects, so either one can satisfy
  // a requirement.
  return MissingSubjects(plan.SubjectRequirement,
                         SubjectsHeld(score.CognitioPolyclinic, score.Subjects));
}

base::Result<std::vector<engine::SchoolMajorDTO>> CandidateSelector::Select(
    db::Executor& ex, const StudentScore& score) const {
  auto candidates = candidates_.SelectCandidates(ex, score.ProfessionalCategory,
                                                 score.CognitioPolyclinic, score.Province);
  if (!candidates) return candidates.error();
  // Filtering comes before the history step so that names and codes of dropped plans do not widen
  // its query.
  KeepEligible(score, *candidates);
  if (auto st = WithHistory(ex, score, *candidates); !st) return st.error();
  return candidates;
}

// Returns the plans as stored, without the eligibility filter or history, so a plan the student
// may not take is still found here.
base::Result<std::vector<engine::SchoolMajorDTO>> CandidateSelector::PlansOfMajor(
    db::Executor& ex, const StudentScore& score, const MajorKey& major) const {
  return candidates_.SelectCandidatesOfMajor(ex, score.ProfessionalCategory,
                                             score.CognitioPolyclinic, score.Province, major);
}

// Unlike PlansOfMajor, an empty result can mean either that no such plan exists or that the
// student lacks a required subject.
base::Result<std::vector<engine::SchoolMajorDTO>> CandidateSelector::SelectMajor(
    db::Executor& ex, const StudentScore& score, const MajorKey& major) const {
  auto candidates = PlansOfMajor(ex, score, major);
  if (!candidates) return candidates.error();
  KeepEligible(score, *candidates);
  if (candidates->empty()) return candidates;  // an unnarrowed history query would read it all
  if (auto st = WithHistory(ex, score, *candidates); !st) return st.error();
  return candidates;
}

// Changes the candidates in place and adds or removes none itself; on a failed query they are left
// without new history.
base::Status CandidateSelector::WithHistory(db::Executor& ex, const StudentScore& score,
                                            std::vector<engine::SchoolMajorDTO>& candidates) const {
  // One history query for all candidates, narrowed by their names and codes.
  auto keys = CollectHistoryQueryKeys(candidates);
  // The same years go to the query and to AttachHistory; if they differed, the attached history
  // would not match what was read.
  keys.years = config::HistoryYears();
  auto history =
      history_.SelectUsable(ex, keys.schoolCodes, keys.majorNames, score.CognitioPolyclinic,
                            score.ProfessionalCategory, keys.years, score.Province);
  if (!history) return history.error();
  AttachHistory(candidates, *history, keys.years);
  return {};
}

}  // namespace modules::engine
