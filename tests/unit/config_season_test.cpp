// The season keys: read, checked strictly (the table name reaches SQL) and defaulted to the
// season compiled in; the list's history count follows the season's newest year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config.hpp"
#include "config/season.hpp"
#include "modules/recommend/major_recommender.hpp"

namespace config {
namespace {

// Puts a configuration in place for one test and the previous one back afterwards.
class SeasonScope {
 public:
  explicit SeasonScope(const AppConfigRecord& cfg) : saved_(AppConfig()) { SetAppConfig(cfg); }
  ~SeasonScope() { SetAppConfig(saved_); }
  SeasonScope(const SeasonScope&) = delete;
  SeasonScope& operator=(const SeasonScope&) = delete;

 private:
  AppConfigRecord saved_;
};

TEST(Season, AbsentKeysTakeTheSeasonCompiledIn) {
  auto cfg = ParseConfig("log:\n  level: info\n");
  ASSERT_TRUE(cfg.ok()) << cfg.error().message;
  SeasonScope scope(*cfg);
  EXPECT_EQ(CalculationTable(), "zq_calculation_major_2025_2");
  EXPECT_EQ(ControlLineYear(), "2026");
  EXPECT_EQ(HistoryYears(), (std::vector<std::string>{"2025", "2024"}));
  EXPECT_EQ(modules::recommend::ListHistoryYears(), (std::vector<std::string>{"2025", "2024"}));
  const auto sports = SeasonSportsRule();
  EXPECT_EQ(sports.ExcludedSchools,
            (std::vector<std::string>{"6530", "6085", "6110", "6065", "6050"}));
  EXPECT_EQ(sports.WeighedYear, "2024");
  EXPECT_EQ(sports.IgnoredYear, "2023");
}

// The sports rule's schools and years are the season's: a configured one is what the pass uses.
TEST(Season, TheSportsRuleComesFromTheSeason) {
  auto cfg = ParseConfig(
      "season:\n"
      "  sports_excluded_schools: [\"7001\"]\n"
      "  sports_weighed_year: 2025\n"
      "  sports_ignored_year: 2024\n");
  ASSERT_TRUE(cfg.ok()) << cfg.error().message;
  SeasonScope scope(*cfg);
  const auto sports = SeasonSportsRule();
  EXPECT_EQ(sports.ExcludedSchools, (std::vector<std::string>{"7001"}));
  EXPECT_EQ(sports.WeighedYear, "2025");
  EXPECT_EQ(sports.IgnoredYear, "2024");
  EXPECT_FALSE(ParseConfig("season:\n  sports_weighed_year: \"20x5\"\n").ok());
}

TEST(Season, ConfiguredSeasonIsWhatTheEngineAndListUse) {
  auto cfg = ParseConfig(
      "season:\n"
      "  calculation_table: zq_calculation_major_2026_1\n"
      "  control_line_year: 2027\n"
      "  history_years: [2026, 2025, 2024]\n"
      "recommend:\n"
      "  history_years: 2\n");
  ASSERT_TRUE(cfg.ok()) << cfg.error().message;
  SeasonScope scope(*cfg);
  EXPECT_EQ(CalculationTable(), "zq_calculation_major_2026_1");
  EXPECT_EQ(ControlLineYear(), "2027");
  EXPECT_EQ(HistoryYears(), (std::vector<std::string>{"2026", "2025", "2024"}));
  // The list shows recommend.history_years years back from the season's newest one.
  EXPECT_EQ(modules::recommend::ListHistoryYears(), (std::vector<std::string>{"2026", "2025"}));
}

TEST(Season, ValuesThatCouldChangeSqlOrAreNoYearsAreRefusedByKey) {
  const struct {
    std::string yaml;
    std::string key;
  } cases[] = {
      {"season:\n  calculation_table: \"calc`; DROP TABLE sys_user; --\"\n",
       "season.calculation_table"},
      {"season:\n  calculation_table: \"db.other_table\"\n", "season.calculation_table"},
      {"season:\n  calculation_table: \"../../etc\"\n", "season.calculation_table"},
      {"season:\n  calculation_table: " + std::string(65, 'a') + "\n", "season.calculation_table"},
      {"season:\n  control_line_year: \"2026 OR 1=1\"\n", "season.control_line_year"},
      {"season:\n  control_line_year: 26\n", "season.control_line_year"},
      {"season:\n  history_years: [2025, \"twenty\"]\n", "season.history_years"},
  };
  for (const auto& c : cases) {
    const auto cfg = ParseConfig(c.yaml);
    ASSERT_FALSE(cfg.ok()) << c.yaml;
    EXPECT_NE(cfg.error().message.find(c.key), std::string::npos) << cfg.error().message;
  }
  EXPECT_TRUE(ParseConfig("season:\n  calculation_table: " + std::string(64, 'a') + "\n").ok());
}

}  // namespace
}  // namespace config
