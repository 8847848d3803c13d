/*
 * Builds the two lists the schema check compares a database with. Most tables are derived from the
 * field descriptions of their records, so a new stored member becomes a demand on the database
 * without an edit here; the two school tables and all the indexes are written by hand and must be
 * kept in step with the queries. The calculation table's name is a parameter of both functions,
 * and both need the same name for their lists to agree.
 */
#include "schema/expected_schema.hpp"

#include <type_traits>

#include "db/records.hpp"

#include "modules/accounts/sys_user.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_model_calibration.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_score_rank.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/admissions/zq_volunteer.hpp"
#include "modules/admissions/zq_volunteer_record.hpp"

namespace schema {
namespace {

// Every stored member of a table record: the generic endpoints write them all.
template <typename T>
ExpectedTable TableOf(std::string_view tableName) {
  ExpectedTable table{std::string(tableName), {}, {}};
  for (const auto& f : T::Describe().fields) {
    if (f.column.empty()) continue;
    // Handled before the kind is looked at: an optional column carries the definition to add it
    // with, and its absence never becomes a problem in the report.
    if (f.flags.optionalColumn) {
      table.optionalColumns.push_back({std::string(f.column), db::OptionalColumnDefinition(f)});
      continue;
    }
    // Starts as text with the field's length limits; the numeric and time kinds below change only
    // the use. The limits then stay in place unread, since the check looks at them for text alone.
    ExpectedColumn column{std::string(f.column), ColumnUse::Text, f.maxLength, f.maxBytes};
    switch (f.kind()) {
      case record::Kind::String:
        break;
      case record::Kind::Int:
        column.use = ColumnUse::Integer;
        break;
      case record::Kind::Double:
        column.use = ColumnUse::Number;
        break;
      case record::Kind::Time:
        column.use = ColumnUse::Time;
        break;
      default:
        // Continues the field loop, not the switch, so the push_back below is skipped; the `break`
        // of the other cases reaches it.
        continue;  // JSON-only members have no column
    }
    table.columns.push_back(std::move(column));
  }
  return table;
}

// For records whose table has a fixed name; the calculation table takes the overload above with
// the season's name.
template <typename T>
ExpectedTable TableOf() {
  return TableOf<T>(T::TableName());
}

// Optional covers the whole table only: if it is absent the report lists it as missing, but once
// it exists its columns are checked like those of a required table, and a lacking one is a
// mismatch.
template <typename T>
ExpectedTable OptionalTableOf() {
  auto table = TableOf<T>();
  table.optional = true;
  return table;
}

// The school tables are only read, through joins, and only these columns of them.
ExpectedTable TextColumns(std::string_view name, std::initializer_list<std::string_view> columns) {
  ExpectedTable table{std::string(name), {}, {}};
  // Naming only the column leaves the use at Text and both limits at 0. So each of these columns,
  // `id` included, must have a text type, but may be of any length.
  for (const auto column : columns) table.columns.push_back({std::string(column)});
  return table;
}

}  // namespace

std::vector<ExpectedTable> ExpectedTables(std::string_view calculationTable) {
  namespace zq = modules::admissions;
  return {
      TableOf<modules::accounts::SysUser>(),
      TableOf<zq::ZqSchoolMajor>(),
      TableOf<zq::ZqHistoryMajorEnroll>(),
      TableOf<zq::ZqHistoryScoreControlLine>(),
      TableOf<zq::ZqCalculationMajor>(calculationTable),
      TableOf<zq::ZqUserScore>(),
      TableOf<zq::ZqVolunteer>(),
      TableOf<zq::ZqVolunteerRecord>(),
      OptionalTableOf<zq::ZqProvinceRule>(),
      OptionalTableOf<zq::ZqScoreRank>(),
      OptionalTableOf<zq::ZqModelCalibration>(),
      TextColumns("zq_school", {"id", "school_name", "school_icon", "province", "school_nature",
                                "institution_type"}),
      TextColumns("zq_school_child", {"id", "school_id", "school_name", "school_code"}),
  };
}

// Column order matters, because an existing index counts as a substitute only when its leading
// columns match in this order. For example, (create_by, state, id) stands in for
// idx_user_score_owner_state, while (state, create_by) does not.
std::vector<RecommendedIndex> RecommendedIndexes(std::string_view calculationTable) {
  // The table name is copied because it is known only at run time. Index names, column names and
  // purposes are views that travel on into the report, so they must be literals or something else
  // that outlives it.
  const std::string calc(calculationTable);
  // A table may appear here without being in ExpectedTables, as zq_school_research_teaching does:
  // when the database lacks it, the check passes over its index without a word.
  return {
      {"sys_user", "idx_sys_user_username", {{"username"}}, "管理员按用户名登录"},
      {"sys_user", "idx_sys_user_phone", {{"phone"}}, "学生按手机号登录"},
      {"zq_school_major",
       "idx_school_major_type_category",
       {{"major_type"}, {"category"}},
       "保存成绩时选出候选专业"},
      {"zq_school_major",
       "idx_school_major_province_type",
       {{"exam_province"}, {"major_type"}, {"category"}},
       "按考生省份选出候选专业"},
      {"zq_history_major_enroll",
       "idx_history_type_category_year",
       {{"major_type"}, {"category"}, {"year"}},
       "按类别、科类和年份读取历年录取"},
      {"zq_history_major_enroll",
       "idx_history_school_type_year",
       {{"school_code"}, {"major_type"}, {"category"}, {"year"}},
       "保存成绩、解释和模拟时读取候选专业的历年录取"},
      {"zq_history_major_enroll",
       "idx_history_school_major",
       {{"school_code"}, {"major_name"}, {"major_type"}, {"category"}, {"year"}},
       "推荐列表一页专业的历年录取"},
      {"zq_history_score_control_line",
       "idx_control_line_year_category_batch",
       {{"year"}, {"professional_category"}, {"category"}, {"batch"}},
       "保存成绩时读取当年省控线"},
      {"zq_history_score_control_line",
       "idx_control_line_province_year",
       {{"exam_province"}, {"year"}, {"professional_category"}, {"category"}, {"batch"}},
       "按考生省份读取当年省控线"},
      {"zq_province_rule",
       "idx_province_rule_key",
       {{"province"}, {"year"}, {"major_type"}},
       "读取省份当年的招生规则"},
      {"zq_score_rank",
       "idx_score_rank_key",
       {{"exam_province"}, {"year"}, {"category"}, {"major_type"}, {"score_kind"}, {"score"}},
       "按省份、年份、科类和类别读取一分一段表"},
      {"zq_model_calibration",
       "idx_model_calibration_key",
       {{"exam_province"}, {"model"}, {"band"}, {"year"}},
       "按档位读取模型回测的实际录取比例"},
      {calc,
       "idx_calc_score_rank",
       {{"score_id"},
        {"enroll_probability", true},
        {"school_code"},
        {"major_code"},
        {"enrollment_code"},
        {"id"},
        {"state"}},
       "推荐列表的计数与分页"},
      {"zq_user_score",
       "idx_user_score_owner_state",
       {{"create_by"}, {"state"}},
       "读取学生的当前成绩"},
      {"zq_user_score",
       "idx_user_score_owner_time",
       {{"create_by"}, {"create_time"}},
       "成绩历史列表与保存时清理旧成绩"},
      {"zq_volunteer",
       "idx_volunteer_owner_score",
       {{"create_by"}, {"score_id"}},
       "学生的志愿单列表，保存成绩时保留志愿单所用的成绩"},
      {"zq_volunteer_record",
       "idx_volunteer_record_volunteer",
       {{"volunteer_id"}},
       "读取志愿单的志愿"},
      {"zq_school_child", "idx_school_child_code", {{"school_code"}}, "按院校代码找到院校"},
      {"zq_school_research_teaching",
       "idx_research_teaching_school",
       {{"school_id"}},
       "按院校读取科研教学信息"},
  };
}

}  // namespace schema
