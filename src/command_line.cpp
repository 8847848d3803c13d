/*
 * Reads the process arguments and answers those that need no server. The scan goes through the
 * list in order and only notes a configuration check, which starts once the last argument has been
 * accepted, so an unknown one later on the line still ends with status 2. The check has two
 * stages, first the file and then, unless that shows an error, the database it names; both decide
 * the exit status.
 */
#include "command_line.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "config/config.hpp"
#include "config/connections.hpp"
#include "config/season.hpp"
#include "db/database.hpp"
#include "ops/build_version.hpp"
#include "schema/schema_check.hpp"

namespace app {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: artadvisor [-c FILE] [--check-config | --version | --help]

Serves the artadvisor HTTP API until SIGINT or SIGTERM.

Options:
  -c FILE, -config FILE  configuration file; without it GO_ENV (default "dev") picks
                         config.<env>.yaml, config/config.<env>.yaml or ../config/config.<env>.yaml
  --check-config         load and validate the configuration, print every problem (unknown keys
                         with the nearest known key, values of the wrong type, settings out of
                         range); when the database it names answers, check its tables, columns
                         and recommended indexes too; then exit: 0 when there is no problem
                         (missing indexes are only warned of), 1 otherwise
  --version              print the version and exit
  -h, --help             print this help and exit
)";

// With a configuration that decodes, the database it names is checked too, when it answers:
// false when its schema does not fit the service.
bool CheckDatabaseSchema(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  auto cfg = config::ParseConfig(text.str());
  if (!cfg) return true;  // reported above
  // Has to come before OpenDatabase, whose settings are read back through AppConfig().
  config::SetAppConfig(std::move(cfg).value());
  auto opened = config::OpenDatabase(config::AppConfig().Database);
  // An unreachable database does not count against the configuration: the exit status then rests
  // on the file check alone.
  if (!opened) {
    fmt::print("数据库不可达，未检查数据库结构: {}\n", opened.error().message);
    return true;
  }
  std::unique_ptr<db::Database> database = std::move(opened).value();
  auto report = schema::InspectDatabase(*database, *database, config::CalculationTable());
  database->close();
  if (!report) {
    fmt::print("数据库结构检查失败: {}\n", report.error().message);
    return false;
  }
  for (const auto& line : schema::ReportLines(*report)) fmt::print("{}\n", line);
  return report->fits();
}

int CheckConfig(int argc, const char* const* argv) {
  const std::string path = config::ChooseConfigPath(argc, argv);
  fmt::print("正在检查配置文件: {}\n", path);
  const auto problems = config::CheckConfigFile(path);
  for (const auto& problem : problems) fmt::print("{}\n", config::Describe(problem));
  const bool errors = std::any_of(problems.begin(), problems.end(), [](const auto& p) {
    return p.severity == config::ConfigProblem::Severity::Error;
  });
  if (problems.empty()) {
    fmt::print("配置检查通过\n");
  } else {
    fmt::print("配置检查未通过: {} 个问题\n", problems.size());
  }
  // With an error in the file the database is not opened and schemaFits is true untested; the
  // status is 1 anyway, as problems is not empty. A file with only milder problems does get its
  // database inspected, and still exits with 1.
  const bool schemaFits = errors || CheckDatabaseSchema(path);
  return problems.empty() && schemaFits ? 0 : 1;
}

}  // namespace

std::optional<int> RunCommandLine(int argc, const char* const* argv) {
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      fmt::print("{}", kUsage);
      return 0;
    }
    if (arg == "--version") {
      fmt::print("artadvisor {}\n", ops::BuildVersion());
      return 0;
    }
    if (arg == "--check-config") {
      check = true;
    } else if ((arg == "-c" || arg == "-config") && i + 1 < argc) {
      // Steps over the value so that it is not judged as an argument. A trailing -c has no value,
      // fails the bound above and is refused as unknown.
      ++i;
    } else {
      fmt::print(stderr, "artadvisor: unknown argument \"{}\"\n\n{}", arg, kUsage);
      return 2;
    }
  }
  if (check) return CheckConfig(argc, argv);
  return std::nullopt;
}

}  // namespace app
