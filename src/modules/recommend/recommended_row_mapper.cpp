/*
 * Reads one score's listed rows for a school and major code from a table named by the caller. The
 * table name is quoted into the SQL, since a placeholder can only stand for a value; the codes are
 * bound.
 */
#include "modules/recommend/recommended_row_mapper.hpp"

#include "db/records.hpp"

namespace modules::recommend {

base::Result<std::vector<admissions::ZqCalculationMajor>> RecommendedRowMapper::FindOfMajor(
    const std::string& tableName, const std::string& scoreID, const std::string& schoolCode,
    const std::string& majorCode, const std::string& enrollmentCode) const {
  if (tableName.empty()) return base::Fail("CalculationTableName is empty");
  std::string sql = "SELECT * FROM " + db::QuoteIdentifier(tableName) +
                    " WHERE score_id = ? AND school_code = ? AND major_code = ? AND state > 0";
  db::Args args{scoreID, schoolCode, majorCode};
  // Condition and argument are added together, keeping placeholders and values in step.
  if (!enrollmentCode.empty()) {
    sql += " AND enrollment_code = ?";
    args.emplace_back(enrollmentCode);
  }
  // The id settles the order of rows sharing an enrolment code.
  sql += " ORDER BY enrollment_code, id";
  auto rs = db_->query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<admissions::ZqCalculationMajor>(*rs);
}

}  // namespace modules::recommend
