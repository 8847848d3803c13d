#include "modules/engine/exam_province.hpp"

#include "config/season.hpp"

namespace modules::engine {

bool ReadsByExamProvince(const db::Executor& ex, std::string_view table) {
  return !config::HomeProvince().empty() && ex.hasColumn(table, kExamProvinceColumn);
}

std::string ExamProvinceOf(std::string_view scoreProvince) {
  return scoreProvince.empty() ? config::HomeProvince() : std::string(scoreProvince);
}

void AppendExamProvinceCondition(const db::Executor& ex, std::string_view table,
                                 std::string_view alias, std::string_view scoreProvince,
                                 std::string& sql, db::Args& args) {
  if (!ReadsByExamProvince(ex, table)) return;
  const std::string column =
      (alias.empty() ? std::string() : std::string(alias) + ".") + std::string(kExamProvinceColumn);
  std::string province = ExamProvinceOf(scoreProvince);
  // The rows that name no province are the home province's: older data and the home
  // province's own imports leave the column empty.
  if (province == config::HomeProvince())
    sql += " AND (" + column + " = ? OR " + column + " IS NULL OR " + column + " = '')";
  else
    sql += " AND " + column + " = ?";
  args.emplace_back(std::move(province));
}

}  // namespace modules::engine
