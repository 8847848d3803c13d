#pragma once
// A school code may have several school-child rows. Candidate selection and the recommended
// list both take the one with the lowest id, so a major is listed once and shows the school it
// was selected with. The row is named by joining on MIN(id) per code, which keeps the choice
// deterministic and the statement valid under ONLY_FULL_GROUP_BY (MySQL 8's default).
#include <string>
#include <string_view>

namespace modules::engine {

// " LEFT JOIN (<the lowest id of the code> JOIN <that row> sc) ON <code> = <codeColumn>"; the
// alias sc is the chosen row itself and carries school_id, school_name and school_code. The
// grouped table is joined on its grouping column, so the server computes it per code through
// the code index (a lateral derived table) instead of grouping the whole table per statement.
inline std::string JoinChosenSchoolChild(std::string_view codeColumn) {
  return " LEFT JOIN ((SELECT school_code, MIN(id) AS id FROM zq_school_child"
         " GROUP BY school_code) sc_first JOIN zq_school_child sc ON sc.id = sc_first.id)"
         " ON sc_first.school_code = " +
         std::string(codeColumn);
}

// The same choice looked up row by row: " LEFT JOIN zq_school_child sc ON sc.id = (<the lowest
// id of codeColumn's code>)". For statements that read a few rows in index order (one page of
// a list) this costs one index lookup per row read instead of grouping the school-child table.
inline std::string JoinChosenSchoolChildPerRow(std::string_view codeColumn) {
  return " LEFT JOIN zq_school_child sc ON sc.id = (SELECT MIN(sc_min.id) FROM zq_school_child"
         " sc_min WHERE sc_min.school_code = " +
         std::string(codeColumn) + ")";
}

// "(<the chosen row of each code>)": a derived table of school_id, school_name and school_code.
inline std::string ChosenSchoolChildRows() {
  return "(SELECT c.school_id, c.school_name, c.school_code FROM zq_school_child c"
         " JOIN (SELECT MIN(id) AS id FROM zq_school_child GROUP BY school_code) f"
         " ON f.id = c.id)";
}

}  // namespace modules::engine
