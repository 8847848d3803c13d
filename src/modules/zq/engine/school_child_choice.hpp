#pragma once
// A school code may have several school-child rows. Candidate selection and the recommended
// list both take the one with the lowest id, so a major is listed once and shows the school it
// was selected with. The row is named by joining on MIN(id) per code, which keeps the choice
// deterministic and the statement valid under ONLY_FULL_GROUP_BY (MySQL 8's default).
#include <string>
#include <string_view>

namespace modules::zq::engine {

// "(<the chosen row of each code>)": a derived table of school_id, school_name and school_code.
inline std::string ChosenSchoolChildRows() {
  return "(SELECT c.school_id, c.school_name, c.school_code FROM zq_school_child c"
         " JOIN (SELECT MIN(id) AS id FROM zq_school_child GROUP BY school_code) f"
         " ON f.id = c.id)";
}

// " LEFT JOIN (<the chosen row of each code>) sc ON sc.school_code = <codeColumn>"; the alias
// is always sc and it carries school_id, school_name and school_code.
inline std::string JoinChosenSchoolChild(std::string_view codeColumn) {
  return " LEFT JOIN " + ChosenSchoolChildRows() +
         " sc ON sc.school_code = " + std::string(codeColumn);
}

}  // namespace modules::zq::engine
