/*
 * Checks the season settings and answers what is in effect for each of them. CheckSeason works on
 * a record passed to it and stops at the first bad value, while the getters read AppConfig() on
 * every call and put the compiled-in value in place of an empty one. The getters check nothing
 * themselves, so a record has to pass CheckSeason before they are relied on.
 */
#include "config/season.hpp"

#include <algorithm>

namespace config {

namespace {

const std::vector<std::string>& DefaultHistoryYears() {
  static const std::vector<std::string> years{"2025", "2024"};
  return years;
}

const std::vector<std::string>& DefaultSportsExcludedSchools() {
  static const std::vector<std::string> codes{"6530", "6085", "6110", "6065", "6050"};
  return codes;
}
constexpr std::string_view kDefaultSportsWeighedYear = "2024";
constexpr std::string_view kDefaultSportsIgnoredYear = "2023";

// Compares plain ASCII ranges, so the locale has no say and bytes of UTF-8 text, negative where
// char is signed, simply fail.
bool IsIdentifierChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_';
}

}  // namespace

bool IsPlainTableName(std::string_view name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), IsIdentifierChar);
}

bool IsYear(std::string_view text) {
  return text.size() == 4 &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

base::Status CheckSeason(const SeasonConfig& season) {
  if (!season.CalculationTable.empty() && !IsPlainTableName(season.CalculationTable))
    return base::Fail("season.calculation_table: \"" + season.CalculationTable +
                      "\" is not a table name (1 to 64 letters, digits or _)");
  if (!season.ControlLineYear.empty() && !IsYear(season.ControlLineYear))
    return base::Fail("season.control_line_year: \"" + season.ControlLineYear +
                      "\" is not a four-digit year");
  // An empty list passes and later means the defaults, but an empty entry inside a list fails,
  // since IsYear wants exactly four characters.
  for (const auto& year : season.HistoryYears)
    if (!IsYear(year))
      return base::Fail("season.history_years: \"" + year + "\" is not a four-digit year");
  for (const auto& [key, year] : {std::pair{"sports_weighed_year", &season.SportsWeighedYear},
                                  std::pair{"sports_ignored_year", &season.SportsIgnoredYear}})
    if (!year->empty() && !IsYear(*year))
      return base::Fail(std::string("season.") + key + ": \"" + *year +
                        "\" is not a four-digit year");
  // As long as the exam-province column it is compared with.
  const auto characters = std::count_if(season.HomeProvince.begin(), season.HomeProvince.end(),
                                        [](char ch) { return (ch & 0xC0) != 0x80; });
  // The count skips UTF-8 continuation bytes (10xxxxxx), so it is in characters: "广东" is 6 bytes
  // but counts as 2.
  if (characters > 64) return base::Fail("season.home_province: longer than 64 characters");
  return {};
}

std::string CalculationTable() {
  const auto& configured = AppConfig().Season.CalculationTable;
  return configured.empty() ? std::string(kDefaultCalculationTable) : configured;
}

std::string ControlLineYear() {
  const auto& configured = AppConfig().Season.ControlLineYear;
  return configured.empty() ? std::string(kDefaultControlLineYear) : configured;
}

// A configured list replaces the default whole and keeps its order: with only "2023" set, the
// result is just that year.
std::vector<std::string> HistoryYears() {
  const auto& configured = AppConfig().Season.HistoryYears;
  return configured.empty() ? DefaultHistoryYears() : configured;
}

// Empty is a meaningful setting here, so no default replaces it.
const std::string& HomeProvince() {
  return AppConfig().Season.HomeProvince;
}

// Each part falls back by itself: setting only the weighed year to "2022" keeps the five default
// schools and the ignored year "2023".
SportsRule SeasonSportsRule() {
  const auto& season = AppConfig().Season;
  return {season.SportsExcludedSchools.empty() ? DefaultSportsExcludedSchools()
                                               : season.SportsExcludedSchools,
          season.SportsWeighedYear.empty() ? std::string(kDefaultSportsWeighedYear)
                                           : season.SportsWeighedYear,
          season.SportsIgnoredYear.empty() ? std::string(kDefaultSportsIgnoredYear)
                                           : season.SportsIgnoredYear};
}

}  // namespace config
