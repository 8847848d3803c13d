// A plan's subject requirement against the subjects a student holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/engine/subject_requirement.hpp"

namespace {

using modules::engine::MissingSubjects;
using modules::engine::SubjectsHeld;
using Subjects = std::vector<std::string>;

TEST(SubjectRequirement, NamesEveryPartTheSubjectsDoNotMeet) {
  // The first argument counts as a subject of its own: 物理类 is what lets the requirement 物理 be met
  // here, since 物理 is not in the list passed with it.
  const auto physics = SubjectsHeld("物理类", {"化学", "思想政治"});
  const auto history = SubjectsHeld("历史类", {"地理", "政治"});
  struct Case {
    const char* requirement;
    const Subjects& held;
    // Unmet parts in the order the requirement gives them; empty when all are met. A part joined
    // by 或 is met by either subject and, when unmet, is named whole: 化学或生物 is one element, not
    // two.
    Subjects missing;
  } const cases[] = {
      {"", physics, {}},
      {"不限", history, {}},
      {"物理", physics, {}},
      {"物理", history, {"物理"}},
      {"物理+化学", physics, {}},
      {"物理+化学", history, {"物理", "化学"}},
      {"化学或生物", physics, {}},
      {"化学或生物", history, {"化学或生物"}},
      {"思想政治", history, {}},  // 思想政治 and 政治 are one subject
      {"物理 + 生物或地理", physics, {"生物或地理"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requirement);
    EXPECT_EQ(MissingSubjects(c.requirement, c.held), c.missing);
  }
}

TEST(SubjectRequirement, OldTracksAndThreePlusThreeHoldOnlyTheChosenSubjects) {
  // 理科 is not expanded into subjects, so an empty choice stays empty; 综合 adds nothing to the three
  // chosen.
  EXPECT_EQ(SubjectsHeld("理科", {}), Subjects{});
  EXPECT_EQ(SubjectsHeld("综合", {"物理", "化学", "生物"}), (Subjects{"物理", "化学", "生物"}));
}

}  // namespace
