#pragma once
// The candidate query of the engine: the open majors of a category and stream.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/school_major_dto.hpp"

namespace modules::engine {

// One major of one school, as a plan names it.
struct MajorKey {
  std::string SchoolCode;
  std::string MajorCode;
};

class CandidateMapper {
 public:
  // The majors of the major type and category (each only when set) with the school name, among
  // the plans of the score's exam province (exam_province.hpp); no history. Unordered.
  [[nodiscard]] base::Result<std::vector<engine::SchoolMajorDTO>> SelectCandidates(
      db::Executor& ex, const std::string& majorType, const std::string& category,
      const std::string& province) const;
  // The same, narrowed to one school's major (one row per plan of that code pair).
  [[nodiscard]] base::Result<std::vector<engine::SchoolMajorDTO>> SelectCandidatesOfMajor(
      db::Executor& ex, const std::string& majorType, const std::string& category,
      const std::string& province, const MajorKey& major) const;

 private:
  [[nodiscard]] base::Result<std::vector<engine::SchoolMajorDTO>> Select(
      db::Executor& ex, const std::string& majorType, const std::string& category,
      const std::string& province, const MajorKey* only) const;
};

}  // namespace modules::engine
