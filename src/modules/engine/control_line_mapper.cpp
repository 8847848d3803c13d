/*
 * Reads the control lines of one year, professional category and stream with a single
 * parameterised query on the caller's executor, handing a failed query's error back as it is.
 */
#include "modules/engine/control_line_mapper.hpp"

#include "db/records.hpp"
#include "modules/engine/exam_province.hpp"

namespace modules::engine {

using admissions::ZqHistoryScoreControlLine;

base::Result<std::vector<ZqHistoryScoreControlLine>> ControlLineMapper::SelectByYearAndCategory(
    db::Executor& ex, const std::string& year, const std::string& professionalCategory,
    const std::string& category, const std::string& province) const {
  std::string sql = "SELECT * FROM " + db::QuoteIdentifier(ZqHistoryScoreControlLine::TableName()) +
                    " WHERE year = ? AND professional_category = ? AND category = ?";
  db::Args args{year, professionalCategory, category};
  // Must run before ORDER BY is added, since it may extend the WHERE clause, and after the three
  // values above, since placeholders bind by position.
  AppendExamProvinceCondition(ex, ZqHistoryScoreControlLine::TableName(), "", province, sql, args);
  sql += " ORDER BY batch desc";
  auto rs = ex.query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<ZqHistoryScoreControlLine>(*rs);
}

}  // namespace modules::engine
