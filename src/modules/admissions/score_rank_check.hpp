#pragma once
// What a score-to-rank table (zq_score_rank) must be before it is stored: each row a known kind
// of score with at least one student, and each table (one province, year, track, art category
// and kind) a run of strictly falling scores whose cumulative counts add up row by row, as the
// engine reads ranks from them.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/result.hpp"
#include "modules/admissions/zq_score_rank.hpp"

namespace modules::admissions {

inline constexpr std::string_view kMissingRankTable =
    "数据库缺少可选表 zq_score_rank，请先运行 artadvisor-admin schema upgrade";

// The first problem of the row on its own ("scoreKind: ..." or "count: ..."); success when none.
base::Status CheckScoreRankRow(const ZqScoreRank& row);

// The table a row belongs to.
struct ScoreRankKey {
  std::string province, year, category, majorType, scoreKind;
  auto operator<=>(const ScoreRankKey&) const = default;
};
ScoreRankKey KeyOf(const ZqScoreRank& row);
// "北京 2025 文科 美术类 cultural".
std::string KeyText(const ScoreRankKey& key);

// Follows the rows of a file in file order, each table on its own, and names what breaks its
// order: a score not below the one before it in its table, a cumulative that is not the one
// before plus the row's count (the first row's: its count). The next row is checked against
// the row as written, so that one wrong row is one problem.
class ScoreRankSequence {
 public:
  // The problem of the row at `line`, empty when none.
  std::string Add(const ZqScoreRank& row, std::size_t line);
  // The tables the rows named, in key order.
  [[nodiscard]] std::vector<ScoreRankKey> keys() const;

 private:
  struct Last {
    double score = 0;
    std::int64_t cumulative = 0;
    std::size_t line = 0;
  };
  std::map<ScoreRankKey, Last> last_;
};

}  // namespace modules::admissions
