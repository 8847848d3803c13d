/*
 * Loads the school majors that a student's query admits, with one SELECT narrowed by the filters
 * that are filled in. One overload supplies the configured database and hands over to the other,
 * which builds the statement, runs it on the given executor and maps the rows to DTOs. A major
 * whose school code has no school-child row is kept, with a null school name.
 */
#include <string>
#include <vector>

#include "config/connections.hpp"
#include "db/records.hpp"
#include "modules/zq/mapper/zq_school_major_mapper.hpp"

namespace modules::zq::mapper {

namespace {

// The school name comes from one school-child row per code: the one with the lowest id, named
// explicitly so that the statement is valid under ONLY_FULL_GROUP_BY (MySQL 8's default).
constexpr const char* kSelectCandidates =
    "SELECT sm.school_code, sc.school_name, sm.major_code, sm.major_name, sm.major_type, "
    "sm.major_type_child, sm.plan_num, sm.main_subjects, sm.limitation, "
    "sm.chinese_score_limitation, sm.english_score_limitation, sm.cultural_score_limitation, "
    "sm.professional_score_limitation, sm.enrollment_code, sm.tuition, sm.detail, sm.category, "
    "sm.batch, sm.rules_enroll_probability, sm.probability_operator, "
    "sm.private_rules_enroll_probability, sm.private_probability_operator, "
    "sm.rules_enroll_probability_sx, sm.kslx, sm.state "
    "FROM zq_school_major sm "
    "LEFT JOIN (SELECT c.school_id,c.school_name,c.school_code FROM zq_school_child c "
    "JOIN (SELECT MIN(id) AS id FROM zq_school_child GROUP BY school_code) f ON f.id = c.id) sc "
    "ON sc.school_code = sm.school_code "
    "LEFT JOIN zq_school s ON s.id = sc.school_id "
    "WHERE sm.state > 0";

}  // namespace

base::Result<std::vector<dto::SchoolMajorDTO>> ZqSchoolMajorMapper::SelectSchoolMajor(
    dto::SchoolMajorQuery query) const {
  return SelectSchoolMajor(config::DB(), query);
}

base::Result<std::vector<dto::SchoolMajorDTO>> ZqSchoolMajorMapper::SelectSchoolMajor(
    db::Executor& ex, const dto::SchoolMajorQuery& query) const {
  // The base statement already ends in a WHERE clause, so each filter can simply append an AND.
  std::string sql = kSelectCandidates;
  // Placeholders are positional, so text and argument must be added together. With only MajorType
  // and MainSubjects set, the SQL gains two conditions and `args` holds those two values in that
  // order.
  db::Args args;
  if (!query.MajorType.empty()) {
    sql += " AND sm.major_type = ?";
    args.emplace_back(query.MajorType);
  }
  if (!query.Category.empty()) {
    sql += " AND sm.category = ?";
    args.emplace_back(query.Category);
  }
  if (!query.MajorTypeChildren.empty()) {
    sql += " AND sm.major_type_child IN ?";
    // The whole list is bound to one placeholder; the check for an empty list avoids an IN without
    // values.
    args.emplace_back(query.MajorTypeChildren);
  }
  if (!query.MainSubjects.empty()) {
    sql += " AND sm.main_subjects = ?";
    args.emplace_back(query.MainSubjects);
  }
  auto rs = ex.query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<dto::SchoolMajorDTO>(*rs);
}

}  // namespace modules::zq::mapper
