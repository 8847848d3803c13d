#pragma once
// Writes the calculation rows of a saved score.
#include <cstddef>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "record/time.hpp"

namespace modules::engine {

class CalculationRowWriter {
 public:
  static constexpr std::size_t kBatchSize = 100;

  // One calculation row per candidate, in order, all with one create time and fresh UUIDs,
  // 100 rows per INSERT into `tableName` (the record's own table when empty), on the caller's
  // transaction.
  base::Status Write(db::Executor& tx, const std::string& tableName,
                     const std::vector<engine::SchoolMajorDTO>& candidates,
                     const std::string& scoreID) const;

  // The calculation record of one candidate (no id yet).
  static admissions::ZqCalculationMajor ToCalculationMajor(const engine::SchoolMajorDTO& major,
                                                           const std::string& scoreID,
                                                           const record::Time& createTime);
  // "语文成绩不低于90.0分,文化成绩不低于400.0分": the minimums above 0, comma-joined.
  static std::string OtherScoreLimitationText(const engine::SchoolMajorDTO& major);

 private:
  static std::vector<admissions::ZqCalculationMajor> ToCalculationMajors(
      const std::vector<engine::SchoolMajorDTO>& candidates, const std::string& scoreID);
};

}  // namespace modules::engine
