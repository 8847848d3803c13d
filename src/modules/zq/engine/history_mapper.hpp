#pragma once
// The enrolment history the engine and the recommendation list attach to their rows.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/zq/entity/zq_history_major_enroll.hpp"

namespace modules::zq::engine {

class HistoryMapper {
 public:
  // Usable history rows (a rule and a positive admission line), newest year first, narrowed by
  // each non-empty argument; the lists are bound as IN lists.
  [[nodiscard]] base::Result<std::vector<entity::ZqHistoryMajorEnroll>> SelectUsable(
      db::Executor& ex, const std::vector<std::string>& schoolCodes,
      const std::vector<std::string>& majorNames, const std::string& category,
      const std::string& majorType, const std::vector<std::string>& years) const;
};

}  // namespace modules::zq::engine
