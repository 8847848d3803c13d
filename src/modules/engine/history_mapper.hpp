#pragma once
// The enrolment history the engine and the recommendation list attach to their rows.
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/history_line.hpp"

namespace modules::engine {

class HistoryMapper {
 public:
  // Usable history rows (a rule and a positive admission line; the columns the summary reads)
  // of the score's exam province (exam_province.hpp), narrowed by each non-empty argument; the
  // lists are bound as IN lists. No order is asked for: callers index the rows by school,
  // major, batch and year.
  [[nodiscard]] base::Result<std::vector<admissions::HistoryLine>> SelectUsable(
      db::Executor& ex, const std::vector<std::string>& schoolCodes,
      const std::vector<std::string>& majorNames, const std::string& category,
      const std::string& majorType, const std::vector<std::string>& years,
      const std::string& province) const;

  // The same rows for just the given (school code, major name) pairs, each pair looked up
  // through the (school, major) index: what a page of a few rows needs.
  [[nodiscard]] base::Result<std::vector<admissions::HistoryLine>> SelectUsableOfPairs(
      db::Executor& ex, const std::vector<std::pair<std::string, std::string>>& schoolMajors,
      const std::string& category, const std::string& majorType,
      const std::vector<std::string>& years, const std::string& province) const;
};

}  // namespace modules::engine
