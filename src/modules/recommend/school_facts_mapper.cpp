/*
 * Looks up schools by code with two independent queries. The facts come from the one chosen
 * school-child row of a code, while the keyword test considers every school-child row, so a code
 * can match through a school other than the one whose facts are shown.
 */
#include "modules/recommend/school_facts_mapper.hpp"

#include "modules/engine/school_child_choice.hpp"
#include "modules/recommend/recommend_params.hpp"

namespace modules::recommend {

namespace {

std::string TextOf(const std::optional<std::string>& cell) {
  return cell.value_or(std::string());
}

}  // namespace

base::Result<std::map<std::string, SchoolFacts>> SchoolFactsMapper::FindChosen(
    const std::vector<std::string>& schoolCodes) const {
  std::map<std::string, SchoolFacts> facts;
  // Returns before the query, so IN never receives an empty list.
  if (schoolCodes.empty()) return facts;
  // With the LEFT JOIN, a chosen row whose school is missing still gives an entry, its five texts
  // empty.
  const std::string sql =
      "SELECT sc.school_code, s.school_name, s.school_icon, s.province, s.school_nature, "
      "s.institution_type FROM " +
      engine::ChosenSchoolChildRows() +
      " sc LEFT JOIN zq_school s ON s.id = sc.school_id WHERE sc.school_code IN ?";
  auto rs = db_->query(sql, {schoolCodes});
  if (!rs) return rs.error();
  for (const auto& row : rs->rows) {
    if (row.size() != 6 || !row[0]) continue;
    // Should a code come twice, the later row replaces the earlier.
    facts.insert_or_assign(*row[0], SchoolFacts{TextOf(row[1]), TextOf(row[2]), TextOf(row[3]),
                                                TextOf(row[4]), TextOf(row[5])});
  }
  return facts;
}

base::Result<std::set<std::string>> SchoolFactsMapper::FindCodesWithSchoolNameContaining(
    const std::vector<std::string>& schoolCodes, const std::string& keyword) const {
  std::set<std::string> codes;
  // An empty keyword yields no codes, whereas its LIKE pattern would match every named school.
  if (schoolCodes.empty() || keyword.empty()) return codes;
  auto rs = db_->query(
      "SELECT DISTINCT sc2.school_code FROM zq_school_child sc2"
      " JOIN zq_school s2 ON s2.id = sc2.school_id"
      " WHERE s2.school_name LIKE ? ESCAPE '\\\\' AND sc2.school_code IN ?",
      {LikeContainsPattern(keyword), schoolCodes});
  if (!rs) return rs.error();
  for (const auto& row : rs->rows)
    if (!row.empty() && row[0]) codes.insert(*row[0]);
  return codes;
}

}  // namespace modules::recommend
