#pragma once
// What the odds of a form answer: where the student lands when the form is filed, entry by entry,
// the chance of landing nowhere, and on a form of 院校专业组 each group's share.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/description.hpp"

namespace modules::forms {

// One entry of the form with the share of the draws that admit the student there.
struct FormOddsEntryVO {
  std::int64_t Indexs = 0;
  std::string SchoolCode;
  std::string SchoolName;
  std::string MajorCode;
  std::string MajorName;
  std::string EnrollmentCode;
  double EnrollProbability = 0;  // as the form stores it
  bool ProbabilityKnown = true;
  double LandingProbability = 0;

  static const record::Description<FormOddsEntryVO>& Describe();
};

// One 院校专业组: the student's chance of being admitted in it, by one of its listed majors or by
// reassignment, and of being sent back from it.
struct FormOddsGroupVO {
  std::string SchoolCode;
  std::string GroupCode;  // empty (null) when the plans name no group
  std::int64_t Fctj = 0;
  std::vector<std::int64_t> Indexs;  // its entries
  double LandingProbability = 0;     // its entries' landing plus reassignment
  double ReassignedProbability = 0;
  double RejectedProbability = 0;

  static const record::Description<FormOddsGroupVO>& Describe();
};

struct FormOddsVO {
  std::string FormRule;  // 平行 | 顺序
  std::int64_t Draws = 0;
  double SlideProbability = 0;
  std::int64_t ExpectedEntry = 0;  // indexs of the likeliest landing entry; 0 when none lands
  std::vector<FormOddsEntryVO> Landing;
  std::optional<std::vector<FormOddsGroupVO>> Groups;

  static const record::Description<FormOddsVO>& Describe();
};

}  // namespace modules::forms
