#include "modules/forms/form_plan_mapper.hpp"

#include <set>
#include <string>

#include "db/value.hpp"
#include "modules/engine/exam_province.hpp"

namespace modules::forms {

namespace {

constexpr std::string_view kPlans = "zq_school_major";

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
  engine::AppendExamProvinceCondition(ex, kPlans, "p", scope.Province, sql, args);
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
