// The SQL statement log as it reaches its daily file and the console: one record per
// statement, marked when it failed or was slow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "config/config.hpp"
#include "config/sql_log.hpp"
#include "record/time.hpp"

namespace config {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sends statement records through the logger built from the configuration and checks that the
// daily file and standard output receive the same text. The configuration is shared by the
// process, so the test saves it, points the log at a folder of its own and restores it afterwards.
// SetAppConfig has to come before MakeStatementLogger, and the capture before the first record.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Turns each stamp, such as 2025/06/01 09:30:00, into T, so the expected text does not depend on
// when the test runs.
std::string MaskTimes(const std::string& text) {
  static const std::regex stamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})");
  return std::regex_replace(text, stamp, "T");
}

TEST(SqlLog, RecordsReachTheDailyFileAndTheConsoleInTheirForm) {
  const fs::path dir = fs::temp_directory_path() / ("sql-log-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const AppConfigRecord saved = AppConfig();
  AppConfigRecord cfg;
  cfg.Log = {"info", dir.string(), true};
  cfg.Database.LogMode = true;
  SetAppConfig(cfg);

  // Durations print as milliseconds with three decimals (1500us is 1.500ms), a row count of -1
  // prints as a dash, and 1200ms passes the one-second mark for slow statements.
  const struct {
    db::StatementRecord record;
    const char* logged;
  } cases[] = {
      {{1500us, 3, "SELECT 1", ""}, "\r\nT\n[1.500ms] [rows:3] SELECT 1\n"},
      {{250us, -1, "SELECT * FROM nowhere", "Error 1146 (42S02): Table doesn't exist"},
       "\r\nT Error 1146 (42S02): Table doesn't exist\n[0.250ms] [rows:-] SELECT * FROM nowhere\n"},
      {{1200ms, 0, "UPDATE t SET a = '{}'", ""},
       "\r\nT SLOW SQL >= 1s\n[1200.000ms] [rows:0] UPDATE t SET a = '{}'\n"},
  };
  std::string expected;
  ::testing::internal::CaptureStdout();
  {
    // The inner scope destroys the logger before its output is read.
    const db::StatementLogger log = MakeStatementLogger();
    ASSERT_TRUE(log);
    for (const auto& c : cases) {
      log(c.record);
      expected += c.logged;
    }
  }
  const std::string console = ::testing::internal::GetCapturedStdout();
  SetAppConfig(saved);

  EXPECT_EQ(MaskTimes(Read(dir / ("sql-" + record::LocalDate() + ".log"))), expected);
  EXPECT_EQ(MaskTimes(console), expected);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace config
