#pragma once
// A school code may have several school-child rows. Candidate selection and the recommended
// list both take the one with the smallest id, so a major is listed once and shows the school
// it was selected with. A correlated MIN keeps the choice deterministic and valid under
// ONLY_FULL_GROUP_BY.
#include <string>
#include <string_view>

namespace modules::zq::engine {

// " LEFT JOIN zq_school_child sc ON <the chosen row for codeColumn>"; the alias is always sc.
inline std::string JoinChosenSchoolChild(std::string_view codeColumn) {
  return " LEFT JOIN zq_school_child sc ON sc.id = (SELECT MIN(sc1.id) FROM zq_school_child sc1"
         " WHERE sc1.school_code = " +
         std::string(codeColumn) + ")";
}

}  // namespace modules::zq::engine
