#pragma once
// Whether the student may apply to one school's major: its plan's subject requirement against
// the subjects of the student's active score. The plans are those the save's selection reads
// for the score (its province, category and track), the requirement not applied.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/candidate_selector.hpp"
#include "modules/engine/student_score.hpp"
#include "record/description.hpp"

namespace modules::recommend {

struct MajorEligibilityDTO {
  bool Eligible = true;
  std::vector<std::string> Missing;  // the parts of the requirement not met, as it writes them
  std::string Requirement;           // the plan's requirement; "不限" when it names none

  static const record::Description<MajorEligibilityDTO>& Describe();
};

// What the eligibility answers when the selection has no plan of the major.
inline constexpr std::string_view kNoSuchPlan = "记录不存在";

class MajorEligibility {
 public:
  explicit MajorEligibility(db::Database& db) : db_(&db) {}

  // The plan of the major (of `enrollmentCode` when not empty) the student comes nearest to
  // meeting: eligible when any of them is met. NotFound when the selection has none.
  [[nodiscard]] base::Result<MajorEligibilityDTO> Check(const engine::StudentScore& score,
                                                        const engine::MajorKey& major,
                                                        const std::string& enrollmentCode) const;

 private:
  db::Database* db_;
  engine::CandidateSelector selector_;
};

}  // namespace modules::recommend
