#pragma once
// The school facts the recommended list shows, read for majors that are not stored (the what-if).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"

namespace modules::recommend {

// The chosen school of a code, as the list joins it (empty texts for NULL).
struct SchoolFacts {
  std::string SchoolName;
  std::string SchoolIcon;
  std::string Province;
  std::string SchoolNature;
  std::string InstitutionType;
};

class SchoolFactsMapper {
 public:
  explicit SchoolFactsMapper(db::Database& db) : db_(&db) {}

  // Code -> facts of the school that the code's chosen school-child row names; codes without
  // such a row are absent.
  [[nodiscard]] base::Result<std::map<std::string, SchoolFacts>> FindChosen(
      const std::vector<std::string>& schoolCodes) const;

  // The codes among `schoolCodes` of which any school-child row names a school whose name
  // contains `keyword` (the list's keyword test on school names).
  [[nodiscard]] base::Result<std::set<std::string>> FindCodesWithSchoolNameContaining(
      const std::vector<std::string>& schoolCodes, const std::string& keyword) const;

 private:
  db::Database* db_;
};

}  // namespace modules::recommend
