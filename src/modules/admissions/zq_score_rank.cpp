/*
 * Maps the score rank struct to its table, pairing members with a column name, a camelCase name
 * and, where given, a default and a label.
 */
#include "modules/admissions/zq_score_rank.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

// The description is a function-local static: the first call builds it, even when several threads
// arrive together, and later calls return a reference to the same object.
const record::Description<ZqScoreRank>& ZqScoreRank::Describe() {
  using R = ZqScoreRank;
  using F = record::Field<R>;
  // The three numeric columns carry a default of zero; the text columns carry none.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqScoreRank",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"ExamProvince", "exam_province", "examProvince", &R::ExamProvince, {}, "省份"},
          F{"Year", "year", "year", &R::Year, {}, "年份"},
          F{"Category", "category", "category", &R::Category, {}, "科类(文科/理科/物理类/历史类/综合)"},
          F{"MajorType", "major_type", "majorType", &R::MajorType, {}, "专业类别"},
          F{"ScoreKind", "score_kind", "scoreKind", &R::ScoreKind, {}, "分数种类(composite/cultural/professional)"},
          F{"Score", "score", "score", &R::Score, double{0}, "分数"},
          F{"Count", "count", "count", &R::Count, std::int64_t{0}, "本段人数"},
          F{"Cumulative", "cumulative", "cumulative", &R::Cumulative, std::int64_t{0}, "累计人数(该分数及以上)"},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
