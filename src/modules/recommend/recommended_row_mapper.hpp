#pragma once
// The stored calculation rows of one recommended major, for its explanation.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_calculation_major.hpp"

namespace modules::recommend {

class RecommendedRowMapper {
 public:
  explicit RecommendedRowMapper(db::Database& db) : db_(&db) {}

  // The listed rows (state > 0) of the score for this school and major code, narrowed to one
  // enrolment code when it is not empty; ordered by enrolment code, then id.
  [[nodiscard]] base::Result<std::vector<admissions::ZqCalculationMajor>> FindOfMajor(
      const std::string& tableName, const std::string& scoreID, const std::string& schoolCode,
      const std::string& majorCode, const std::string& enrollmentCode) const;

 private:
  db::Database* db_;
};

}  // namespace modules::recommend
