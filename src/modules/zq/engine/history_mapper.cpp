/*
 * Builds one SELECT over the enrolment history from whichever filters the caller fills in, runs it
 * on the caller's executor and returns the rows as entity records, or the query's error.
 */
#include "modules/zq/engine/history_mapper.hpp"

#include <string>

#include "db/records.hpp"

namespace modules::zq::engine {

base::Result<std::vector<entity::ZqHistoryMajorEnroll>> HistoryMapper::SelectUsable(
    db::Executor& ex, const std::vector<std::string>& schoolCodes,
    const std::vector<std::string>& majorNames, const std::string& category,
    const std::string& majorType, const std::vector<std::string>& years) const {
  // SQL text and bound values grow side by side; every condition is optional.
  std::string sql =
      "\n\t\tSELECT hme.*\n\t\tFROM zq_history_major_enroll hme\n\t\tWHERE 1=1 AND "
      "hme.rules_enroll_probability is not null AND hme.admission_line > 0\n\t";
  // Values are bound to the ? marks by position, so a condition and its argument must be added
  // together and in the same order.
  db::Args args;
  if (!majorType.empty()) {
    sql += " AND hme.major_type = ?";
    args.emplace_back(majorType);
  }
  if (!category.empty()) {
    sql += " AND hme.category = ?";
    args.emplace_back(category);
  }
  // An empty list drops the condition instead of binding an empty IN list, so it widens the result
  // to every school.
  if (!schoolCodes.empty()) {
    sql += " AND hme.school_code IN ?";
    args.emplace_back(schoolCodes);
  }
  if (!majorNames.empty()) {
    sql += " AND hme.major_name IN ?";
    args.emplace_back(majorNames);
  }
  if (!years.empty()) {
    sql += " AND hme.year IN ?";
    args.emplace_back(years);
  }
  sql += " ORDER BY hme.year DESC";
  auto rs = ex.query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<entity::ZqHistoryMajorEnroll>(*rs);
}

}  // namespace modules::zq::engine
