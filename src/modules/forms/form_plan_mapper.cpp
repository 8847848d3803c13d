#include "modules/forms/form_plan_mapper.hpp"

#include <set>
#include <string>

#include "config/season.hpp"
#include "db/value.hpp"

namespace modules::forms {

namespace {

constexpr std::string_view kPlans = "zq_school_major";

// The condition that keeps the scope's province: a plan belongs to its exam_province, an empty
// one to the home province. Nothing when provinces are off or the plans have no province.
void AppendProvinceCondition(const db::Executor& ex, const PlanScope& scope, std::string& sql,
                             db::Args& args) {
  const std::string& home = config::HomeProvince();
  if (home.empty() || !ex.hasColumn(kPlans, "exam_province")) return;
  const std::string& province = scope.Province.empty() ? home : scope.Province;
  sql += province == home ? " AND (p.exam_province = ? OR p.exam_province IS NULL OR "
                            "p.exam_province = '')"
                          : " AND p.exam_province = ?";
  args.emplace_back(province);
}

}  // namespace

bool FormPlanMapper::HasGroupCodes(const db::Executor& ex) {
  return ex.hasColumn(kPlans, "group_code");
}

base::Result<std::map<PlanKey, PlanFacts>> FormPlanMapper::FactsOf(
    db::Executor& ex, const PlanScope& scope, const std::vector<std::string>& schoolCodes) const {
  std::map<PlanKey, PlanFacts> out;
  const bool groups = HasGroupCodes(ex);
  const bool subjects = ex.hasColumn(kPlans, "subject_requirement");
  const std::set<std::string> schools(schoolCodes.begin(), schoolCodes.end());
  if ((!groups && !subjects) || schools.empty()) return out;

  std::string sql = "SELECT p.school_code, p.major_code, p.enrollment_code, ";
  sql += groups ? "p.group_code" : "NULL";
  sql += subjects ? ", p.subject_requirement" : ", NULL";
  // A plan switched off since keeps its facts: the entries made from it still belong to its group.
  sql += " FROM zq_school_major p WHERE 1 = 1";
  db::Args args;
  // The engine's own narrowing of the candidates, so the plans met here are the ones it read.
  if (!scope.MajorType.empty()) {
    sql += " AND p.major_type = ?";
    args.emplace_back(scope.MajorType);
  }
  if (!scope.Category.empty()) {
    sql += " AND p.category = ?";
    args.emplace_back(scope.Category);
  }
  AppendProvinceCondition(ex, scope, sql, args);
  sql += " AND p.school_code IN (";
  for (const auto& code : schools) {
    sql += code == *schools.begin() ? "?" : ", ?";
    args.emplace_back(code);
  }
  sql += ") ORDER BY p.id";
  auto rs = ex.query(sql, args);
  if (!rs) return rs.error();
  const auto text = [](const auto& cell) { return cell ? *cell : std::string(); };
  for (const auto& row : rs->rows)
    out.try_emplace({text(row[0]), text(row[1]), text(row[2])},
                    PlanFacts{text(row[3]), text(row[4])});
  return out;
}

}  // namespace modules::forms
