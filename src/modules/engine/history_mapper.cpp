#include "modules/engine/history_mapper.hpp"

#include <string>
#include <string_view>

#include "db/records.hpp"
#include "modules/engine/exam_province.hpp"

namespace modules::engine {

namespace {

constexpr std::string_view kTable = "zq_history_major_enroll";

// The columns of a HistoryLine.
constexpr std::string_view kSelectUsable =
    "\n\t\tSELECT hme.school_code, hme.major_name, hme.batch, hme.year, "
    "hme.enrollment_code, hme.enroll_num, hme.rules_enroll_probability, "
    "hme.probability_operator, hme.admission_line, hme.control_line"
    "\n\t\tFROM zq_history_major_enroll hme";

// A statement over usable rows (a rule and a positive admission line): SQL text and bound
// values grow side by side, and every condition is left out when its value is empty.
class UsableRows {
 public:
  // `index`: the index the server is told to use, or empty. It is named only when the schema
  // catalog has it: on a database without it the statement runs all the same, only slower.
  UsableRows(const db::Executor& ex, std::string_view index) : sql_(kSelectUsable) {
    if (!index.empty() && ex.hasIndex(kTable, index))
      sql_ += " FORCE INDEX (" + std::string(index) + ")";
    sql_ +=
        "\n\t\tWHERE 1=1 AND hme.rules_enroll_probability is not null AND "
        "hme.admission_line > 0\n\t";
  }

  void Equal(std::string_view column, const std::string& value) {
    if (value.empty()) return;
    sql_ += " AND hme." + std::string(column) + " = ?";
    args_.emplace_back(value);
  }
  void AnyOf(std::string_view column, const std::vector<std::string>& values) {
    if (values.empty()) return;
    sql_ += " AND hme." + std::string(column) + " IN ?";
    args_.emplace_back(values);
  }
  // The rows of the score's exam province, where rows have one.
  void OfProvince(const db::Executor& ex, const std::string& province) {
    AppendExamProvinceCondition(ex, kTable, "hme", province, sql_, args_);
  }
  // (school_code, major_name) is one of the pairs; there is at least one.
  void AnyPair(const std::vector<std::pair<std::string, std::string>>& schoolMajors) {
    sql_ += " AND (hme.school_code, hme.major_name) IN (";
    for (std::size_t i = 0; i < schoolMajors.size(); ++i) {
      sql_ += i == 0 ? "(?, ?)" : ", (?, ?)";
      args_.emplace_back(schoolMajors[i].first);
      args_.emplace_back(schoolMajors[i].second);
    }
    sql_ += ")";
  }

  [[nodiscard]] base::Result<std::vector<admissions::HistoryLine>> Run(db::Executor& ex) const {
    auto rs = ex.query(sql_, args_);
    if (!rs) return rs.error();
    return db::ReadRecords<admissions::HistoryLine>(*rs);
  }

 private:
  std::string sql_;
  db::Args args_;
};

}  // namespace

base::Result<std::vector<admissions::HistoryLine>> HistoryMapper::SelectUsable(
    db::Executor& ex, const std::vector<std::string>& schoolCodes,
    const std::vector<std::string>& majorNames, const std::string& category,
    const std::string& majorType, const std::vector<std::string>& years,
    const std::string& province) const {
  // Only the columns the history summary and its matching read are selected. Given school
  // codes, the school index is named: it is the narrow one for any size of table (the names
  // are filtered on the few rows of each school), and naming it spares the server weighing
  // the other indexes range by range on every call.
  UsableRows rows(ex, schoolCodes.empty() ? "" : "idx_history_school_type_year");
  rows.Equal("major_type", majorType);
  rows.Equal("category", category);
  rows.AnyOf("school_code", schoolCodes);
  rows.AnyOf("major_name", majorNames);
  rows.AnyOf("year", years);
  rows.OfProvince(ex, province);
  return rows.Run(ex);
}

base::Result<std::vector<admissions::HistoryLine>> HistoryMapper::SelectUsableOfPairs(
    db::Executor& ex, const std::vector<std::pair<std::string, std::string>>& schoolMajors,
    const std::string& category, const std::string& majorType,
    const std::vector<std::string>& years, const std::string& province) const {
  if (schoolMajors.empty()) return std::vector<admissions::HistoryLine>{};
  UsableRows rows(ex, "idx_history_school_major");
  rows.AnyPair(schoolMajors);
  rows.Equal("major_type", majorType);
  rows.Equal("category", category);
  rows.AnyOf("year", years);
  rows.OfProvince(ex, province);
  return rows.Run(ex);
}

}  // namespace modules::engine
