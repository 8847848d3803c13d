/*
 * Checks score-to-rank rows in two steps: CheckScoreRankRow judges a row by itself, and
 * ScoreRankSequence compares it with the previous row of the same table. The sequence keeps one
 * last row per key, so rows of different tables may be interleaved in a file. Its answers depend
 * on the order of the Add calls, which must follow the file.
 */
#include "modules/admissions/score_rank_check.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

namespace modules::admissions {

namespace {

constexpr std::array<std::string_view, 3> kScoreKinds{kScoreKindComposite, kScoreKindCultural,
                                                      kScoreKindProfessional};

// Scores as the file and the export write them: 512, 512.5.
std::string Figure(double value) {
  // Gives the shortest text that reads back as the same double.
  return fmt::format("{}", value);
}

}  // namespace

base::Status CheckScoreRankRow(const ZqScoreRank& row) {
  bool known = false;
  for (const auto kind : kScoreKinds) known = known || row.ScoreKind == kind;
  if (!known)
    return base::Fail("scoreKind: \"" + row.ScoreKind +
                      "\" is not composite, cultural or professional");
  // NaN compares false with everything, so the sign test alone would miss it.
  if (!std::isfinite(row.Score) || row.Score < 0)
    return base::Fail("score: " + Figure(row.Score) + " is below 0");
  if (row.Count < 1)
    return base::Fail(
        fmt::format("count: {} is below 1 (a row lists the students at its score)", row.Count));
  return {};
}

ScoreRankKey KeyOf(const ZqScoreRank& row) {
  // Filled by position: all five parts are strings, so this order must stay that of the struct's
  // members.
  return {row.ExamProvince, row.Year, row.Category, row.MajorType, row.ScoreKind};
}

std::string KeyText(const ScoreRankKey& key) {
  return fmt::format("{} {} {} {} {}", key.province, key.year, key.category, key.majorType,
                     key.scoreKind);
}

std::string ScoreRankSequence::Add(const ZqScoreRank& row, std::size_t line) {
  const ScoreRankKey key = KeyOf(row);
  const auto found = last_.find(key);
  std::string problem;
  if (found == last_.end()) {
    if (row.Cumulative != row.Count)
      problem = fmt::format("cumulative {} is not the count {} of the first row of {}",
                            row.Cumulative, row.Count, KeyText(key));
    // A first row with a problem is recorded as well, so its table still appears in keys().
    last_.emplace(key, Last{row.Score, row.Cumulative, line});
    return problem;
  }
  Last& last = found->second;
  // The negated comparison also catches an equal score, so a score occurs once per table. After
  // score 250 with cumulative 3, a row of score 249 and count 2 must state cumulative 5.
  if (!(row.Score < last.score)) {
    problem = fmt::format("score {} is not below {} of line {} (the scores of {} fall strictly)",
                          Figure(row.Score), Figure(last.score), last.line, KeyText(key));
  } else if (row.Cumulative != last.cumulative + row.Count) {
    problem =
        fmt::format("cumulative {} is not {} (cumulative {} of line {} + count {})", row.Cumulative,
                    last.cumulative + row.Count, last.cumulative, last.line, row.Count);
  }
  // Done for a refused row too: if that row said 6 instead of 5, a following row with count 1 is
  // expected to say 7.
  last = {row.Score, row.Cumulative, line};
  return problem;
}

std::vector<ScoreRankKey> ScoreRankSequence::keys() const {
  std::vector<ScoreRankKey> out;
  out.reserve(last_.size());
  for (const auto& [key, _] : last_) out.push_back(key);
  return out;
}

}  // namespace modules::admissions
