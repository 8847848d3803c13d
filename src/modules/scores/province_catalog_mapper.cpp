#include "modules/scores/province_catalog_mapper.hpp"

#include <string_view>

#include "config/season.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/engine/exam_province.hpp"

namespace modules::scores {

namespace {

// The distinct (exam_province, column) pairs of a table with a non-empty value, appended to
// `out`; nothing when its rows are not told apart by province. The column and table come from
// code, never from a request.
base::Status AppendFacts(db::Executor& ex, std::string_view table, std::string_view column,
                         std::vector<ProvinceFact>& out) {
  if (!engine::ReadsByExamProvince(ex, table)) return {};
  const std::string value = db::QuoteIdentifier(column);
  auto rs =
      ex.query("SELECT DISTINCT exam_province, " + value + " FROM " + db::QuoteIdentifier(table) +
               " WHERE " + value + " IS NOT NULL AND " + value + " <> ''");
  if (!rs) return rs.error();
  const std::string home = config::HomeProvince();
  for (const auto& row : rs->rows) {
    const std::string province = row[0].value_or("");
    out.push_back({province.empty() ? home : province, row[1].value_or("")});
  }
  return {};
}

}  // namespace

base::Result<std::vector<ProvinceFact>> ProvinceCatalogMapper::PlanCategories(
    db::Executor& ex) const {
  std::vector<ProvinceFact> facts;
  if (auto st = AppendFacts(ex, admissions::ZqSchoolMajor::TableName(), "major_type", facts); !st)
    return st.error();
  return facts;
}

base::Result<std::vector<ProvinceFact>> ProvinceCatalogMapper::DataYears(db::Executor& ex) const {
  std::vector<ProvinceFact> facts;
  if (auto st = AppendFacts(ex, admissions::ZqHistoryMajorEnroll::TableName(), "year", facts); !st)
    return st.error();
  if (auto st = AppendFacts(ex, admissions::ZqHistoryScoreControlLine::TableName(), "year", facts);
      !st)
    return st.error();
  return facts;
}

}  // namespace modules::scores
