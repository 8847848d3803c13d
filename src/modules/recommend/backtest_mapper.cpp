/*
 * Reads the history rows a replay needs with one SELECT built up in pieces, filtered by year,
 * rule, line and exam province.
 */
#include "modules/recommend/backtest_mapper.hpp"

#include "db/records.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/engine/exam_province.hpp"

namespace modules::recommend {

base::Result<std::vector<BacktestLine>> BacktestMapper::LinesOf(
    db::Executor& ex, const std::string& province, const std::vector<std::string>& years) const {
  // IN needs at least one value.
  if (years.empty()) return std::vector<BacktestLine>{};
  const auto table = admissions::ZqHistoryMajorEnroll::TableName();
  std::string sql =
      "SELECT hme.school_code, hme.major_name, hme.batch, hme.year, hme.enrollment_code, "
      "hme.enroll_num, hme.rules_enroll_probability, hme.probability_operator, "
      "hme.admission_line, hme.control_line, hme.category, hme.major_type FROM " +
      db::QuoteIdentifier(table) +
      " hme WHERE hme.rules_enroll_probability IS NOT NULL AND hme.admission_line > 0 AND "
      "hme.year IN ?";
  // The years fill the first placeholder, so they go in first. AppendExamProvinceCondition then
  // extends both the statement and args, and ORDER BY has to follow that condition.
  db::Args args{db::Value(years)};
  engine::AppendExamProvinceCondition(ex, table, "hme", province, sql, args);
  sql += " ORDER BY hme.id";
  auto rs = ex.query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<BacktestLine>(*rs);
}

}  // namespace modules::recommend
