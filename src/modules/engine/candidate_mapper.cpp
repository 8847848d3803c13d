/*
 * Builds and runs the query that loads the engine's candidate plans. Both public methods go
 * through one private Select, which adds conditions to the SQL text and values to the argument
 * list side by side. The columns selected depend on what the connected table has, so the same code
 * works with tables that lack the newer ones. History and subject requirements are not applied
 * here.
 */
#include "modules/engine/candidate_mapper.hpp"

#include <string>

#include "db/records.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/engine/exam_province.hpp"
#include "modules/engine/school_child_choice.hpp"

namespace modules::engine {

namespace {

// The school name comes from the chosen school-child row of each code (see school_child_choice).
constexpr const char* kSelectItems =
    "SELECT sm.school_code, sc.school_name, sm.major_code, sm.major_name, sm.major_type, "
    "sm.major_type_child, sm.plan_num, sm.main_subjects, sm.limitation, "
    "sm.chinese_score_limitation, sm.english_score_limitation, sm.cultural_score_limitation, "
    "sm.professional_score_limitation, sm.enrollment_code, sm.tuition, sm.detail, sm.category, "
    "sm.batch, sm.rules_enroll_probability, sm.probability_operator, "
    "sm.private_rules_enroll_probability, sm.private_probability_operator, "
    "sm.rules_enroll_probability_sx, sm.kslx, sm.state";

// The newer plan columns the candidates carry, each selected only where the table has it.
constexpr const char* kOptionalItems[] = {"subject_requirement", "group_code"};

// Names the columns and the main table; the alias sc used for the school name must come from the
// join that the caller appends next.
std::string SelectItems(const db::Executor& ex) {
  std::string sql = kSelectItems;
  // Selecting a column the table lacks would fail the whole query, hence the check per column.
  for (const char* column : kOptionalItems)
    if (ex.hasColumn("zq_school_major", column)) sql += std::string(", sm.") + column;
  return sql + " FROM zq_school_major sm";
}

}  // namespace

base::Result<std::vector<engine::SchoolMajorDTO>> CandidateMapper::SelectCandidates(
    db::Executor& ex, const std::string& majorType, const std::string& category,
    const std::string& province) const {
  // A null key means no narrowing to one major.
  return Select(ex, majorType, category, province, nullptr);
}

base::Result<std::vector<engine::SchoolMajorDTO>> CandidateMapper::SelectCandidatesOfMajor(
    db::Executor& ex, const std::string& majorType, const std::string& category,
    const std::string& province, const MajorKey& major) const {
  return Select(ex, majorType, category, province, &major);
}

base::Result<std::vector<engine::SchoolMajorDTO>> CandidateMapper::Select(
    db::Executor& ex, const std::string& majorType, const std::string& category,
    const std::string& province, const MajorKey* only) const {
  // The state condition is always present, so each later filter can simply start with AND.
  std::string sql = SelectItems(ex) + JoinChosenSchoolChild("sm.school_code") +
                    " LEFT JOIN zq_school s ON s.id = sc.school_id WHERE sm.state > 0";
  db::Args args;
  // An empty text means "do not filter", not "match empty". With a major type but no category, one
  // condition and one argument are added here.
  if (!majorType.empty()) {
    sql += " AND sm.major_type = ?";
    args.emplace_back(majorType);
  }
  if (!category.empty()) {
    sql += " AND sm.category = ?";
    args.emplace_back(category);
  }
  // Appends its SQL and values at this point, between the category and the major codes; moving it
  // must move both, since placeholders are matched by position.
  AppendExamProvinceCondition(ex, admissions::ZqSchoolMajor::TableName(), "sm", province, sql,
                              args);
  if (only != nullptr) {
    // Both codes are needed because a major code is looked up within its school.
    sql += " AND sm.school_code = ? AND sm.major_code = ?";
    args.emplace_back(only->SchoolCode);
    args.emplace_back(only->MajorCode);
  }
  auto rs = ex.query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<engine::SchoolMajorDTO>(*rs);
}

}  // namespace modules::engine
