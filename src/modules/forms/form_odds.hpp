#pragma once
// The odds of a whole form: where a student ends up when the province files the form, drawn many
// times from the chances of its entries. Each draw is one possible year: every entry's line moves
// with one common shift of the year (a hard year is hard everywhere) plus the entry's own
// movement, so the entries' outcomes are not independent. Entry i takes the student in a draw when
//   √ρ·Z0 + √(1−ρ)·Zi < Φ⁻¹(p_i / 100),     Z0, Zi ~ N(0, 1),
// which keeps each entry's own chance at its stored probability p_i.
//
// 平行 (parallel) filing: the student is sent to the first choice, in the form's order, that takes
// them. A choice is an entry, or on a form of 院校专业组 a group: the student enters the first
// group one of whose majors takes them and gets the first such major of the group. A group's
// line is the lowest of its majors' lines, so a student whom only a major of the group they did
// not list would take still enters the group: accepting reassignment (服从调剂) they are placed
// there ("reassigned"); refusing it they are sent back (退档, "rejected") and, as parallel filing
// sends a student to one choice only, admitted nowhere.
//
// 顺序 (sequential) filing: a school first admits the students who put it first and reaches
// later-choice students only with the seats left over, so for them its line stands higher. A
// choice after the first therefore takes the student only when the draw clears its line by
// kSequentialMargin more (in the draw's units: one standard deviation of a line's movement).
#include <cstdint>
#include <string_view>
#include <vector>

namespace modules::forms {

// The share of a line's movement that is the year's common shift (ρ).
inline constexpr double kCommonShiftShare = 0.5;
// Draws per answer: the sampling error of a landing figure stays below half a point.
inline constexpr int kOddsDraws = 10000;
// How much further a later choice of a sequential form must be cleared.
inline constexpr double kSequentialMargin = 1.0;

enum class FilingRule { Parallel, Sequential };

// One choice of the form, its chances as stored probabilities (0–100; an entry whose chance is
// no assessment counts as 0: it never takes the student).
struct OddsChoice {
  std::vector<double> Listed;  // the majors on the form, in their order (one for an entry)
  // A group's majors the form does not list, through which the group still takes the student.
  std::vector<double> Unlisted{};
  bool Reassignment = false;  // 服从调剂
};

struct OddsOutcome {
  int Draws = 0;
  std::vector<std::vector<double>> Landing;  // per choice, per listed major: share of the draws
  std::vector<double> Reassigned;            // per choice: placed by reassignment
  std::vector<double> Rejected;              // per choice: entered, then sent back
  double Slide = 0;                          // admitted nowhere (rejections included)
};

// Simulates `draws` years of filing `choices` under `rule`; the same seed gives the same outcome.
OddsOutcome SimulateFiling(const std::vector<OddsChoice>& choices, FilingRule rule,
                           std::uint64_t seed, int draws = kOddsDraws);

// The seed of a form: a fixed hash (FNV-1a, 64 bits) of its id, the same on every build.
std::uint64_t OddsSeedOf(std::string_view formID);

// Φ⁻¹(p) for 0 < p < 1 (−∞ at 0, +∞ at 1), to double precision.
double NormalQuantile(double p);

}  // namespace modules::forms
