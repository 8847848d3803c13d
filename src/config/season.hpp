#pragma once
// The admissions season in effect: the configured values, or the season compiled in when a key
// is absent. The table name ends up in SQL as a quoted identifier, so it is checked strictly
// when the configuration is read, never trusted as it comes.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "config/config.hpp"

namespace config {

inline constexpr std::string_view kDefaultCalculationTable = "zq_calculation_major_2025_2";
inline constexpr std::string_view kDefaultControlLineYear = "2026";

// Letters, digits and underscores, 1 to 64 of them: a name MariaDB takes unquoted, that quoting
// cannot change and that is never a path.
bool IsPlainTableName(std::string_view name);
// Four digits.
bool IsYear(std::string_view text);

// Every season value well formed; the message names the key.
base::Status CheckSeason(const SeasonConfig& season);

// The sports (体育类) rule of the season.
struct SportsRule {
  std::vector<std::string> ExcludedSchools;  // school codes whose sports plans get 0
  std::string WeighedYear;                   // its line differences are weighed by the rule
  std::string IgnoredYear;                   // left out of the average
};

// The effective season of AppConfig().
std::string CalculationTable();
std::string ControlLineYear();
std::vector<std::string> HistoryYears();  // newest first, never empty
SportsRule SeasonSportsRule();            // each part absent or empty: the season compiled in
// season.home_province; empty when provinces are off.
const std::string& HomeProvince();

}  // namespace config
