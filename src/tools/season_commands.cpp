/*
 * Creates a new season's calculation table, imports a data set from a CSV file and exports one to
 * a CSV file. Each command checks its arguments first and then goes through WithDatabase, which
 * loads the configuration, opens the pool, passes a SeasonDataService to the command's lambda and
 * closes the pool afterwards. The service does the work on the data; the code here turns words
 * into options, and outcomes into messages and an exit status. RunSeasonCommand relies on its
 * caller having asked IsSeasonCommand first.
 */
#include "tools/season_commands.hpp"

#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "common/logger.hpp"
#include "config/config.hpp"
#include "config/connections.hpp"
#include "config/season.hpp"
#include "modules/admissions/season_data_service.hpp"

namespace tools {

namespace {

using modules::admissions::DataSet;
using modules::admissions::DataSetNamed;
using modules::admissions::ExportOptions;
using modules::admissions::ImportOptions;
using modules::admissions::SeasonDataService;
using modules::admissions::TableOf;

// A file wrong in every row would bury the first problems, which usually explain the rest.
constexpr std::size_t kProblemsShown = 100;

// Used in messages only: DataSetNamed decides which words are accepted, so the two must be kept in
// step.
constexpr const char* kDataSets = "plans, history, control-lines, province-rules and ranks";

int Usage(const std::string& problem) {
  std::cerr << "artadvisor-admin: " << problem << "\n" << SeasonUsage();
  return kExitUsage;
}

int Fail(const std::string& message) {
  std::cerr << "artadvisor-admin: " << message << "\n";
  return kExitFailure;
}

// Gives nullopt for a file that cannot be opened. An empty file gives an empty string: inserting
// no characters marks `text` as failed, not `in`, and only `in` is tested. Binary mode leaves the
// bytes, line ends included, as they are.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  // Moving the stream lets str() hand over its buffer, which spares a second copy of a large file.
  return std::move(text).str();
}

// Runs `work` against the configured database, closing the pool afterwards.
template <typename Work>
int WithDatabase(int argc, char** argv, Work work) {
  // AppConfig is read only after this has loaded the configuration. If the connection fails,
  // `work` is not called.
  config::LoadConfig(argc, argv);
  auto opened = config::OpenDatabase(config::AppConfig().Database);
  if (!opened) return Fail("数据库连接失败:" + opened.error().message);
  std::unique_ptr<db::Database> database = std::move(opened).value();
  // The service is a temporary that lasts until `work` returns, so it is gone before the pool it
  // uses is closed.
  const int status = work(SeasonDataService(*database));
  config::CloseDatabase(database);
  return status;
}

int NewSeason(const std::vector<std::string>& args, int argc, char** argv) {
  // The form is fixed: exactly the command, --table and the name.
  if (args.size() != 3 || args[1] != "--table") return Usage("new-season needs --table NAME");
  const std::string& table = args[2];
  // SQL takes no bound parameter for a table name, so its characters are checked before the
  // service gets it.
  if (!config::IsPlainTableName(table))
    return Usage("\"" + table + "\" is not a table name (1 to 64 letters, digits or _)");
  return WithDatabase(argc, argv, [&](const SeasonDataService& service) {
    if (auto st = service.CreateCalculationTable(table); !st)
      return Fail("creating " + table + " failed: " + st.error().message);
    // The new table is not used yet: CalculationTable still names the configured one, which served
    // as the model, until the configuration is changed.
    std::cout << "created " << table << " like " << config::CalculationTable() << "\n"
              << "set season.calculation_table: " << table
              << " in the configuration to compute new scores into it" << std::endl;
    return 0;
  });
}

int Import(const std::vector<std::string>& args, int argc, char** argv) {
  std::optional<DataSet> set;
  std::string path;
  ImportOptions options;
  // Words without a leading "--" are taken by position, first the data set, then the path, and a
  // third is refused. Options may stand between them: `import --dry-run plans a.csv` reads plans
  // from a.csv.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dry-run") {
      options.dryRun = true;
    } else if (a == "--replace-year") {
      if (i + 1 >= args.size()) return Usage("--replace-year needs a year");
      // The next word is taken whatever it is, and the year check then catches a forgotten value:
      // `--replace-year --dry-run` is refused.
      options.replaceYear = args[++i];
      // An empty value (an unset shell variable) would import without replacing anything.
      if (!config::IsYear(options.replaceYear))
        return Usage("--replace-year needs a four-digit year, not \"" + options.replaceYear +
                     "\"; nothing written");
    } else if (a == "--province") {
      if (i + 1 >= args.size()) return Usage("--province needs a province");
      options.province = args[++i];
      // As with --replace-year: an empty value must not mean "every province".
      if (options.province.empty())
        return Usage("--province needs a province, not \"\"; nothing written");
    } else if (a.starts_with("--")) {
      return Usage("unknown argument " + a);
    } else if (!set) {
      set = DataSetNamed(a);
      if (!set) return Usage(std::string("import knows ") + kDataSets + ", not " + a);
    } else if (path.empty()) {
      path = a;
    } else {
      return Usage("unexpected argument " + a);
    }
  }
  if (!set || path.empty()) return Usage("import needs a data set and a CSV file");
  // Read before connecting, so a wrong path fails without touching the database.
  const auto text = ReadFile(path);
  if (!text) return Fail("cannot read " + path);
  // Notes go to standard error, apart from the result line, and are flushed one by one so that
  // they show while the import runs.
  options.progress = [](const std::string& note) {
    std::cerr << "artadvisor-admin: " << note << std::endl;
  };

  return WithDatabase(argc, argv, [&](const SeasonDataService& service) {
    // There are two ways to fail: an error means the import could not be carried out, while
    // problems are faults found in the file. Either way the command returns a failure status.
    auto outcome = service.Import(*set, *text, options);
    if (!outcome) return Fail("importing " + path + " failed: " + outcome.error().message);
    if (!outcome->problems.empty()) {
      const auto& problems = outcome->problems;
      // With 130 problems the first 100 are printed, then "... and 30 more"; the closing line
      // gives the full 130.
      for (std::size_t i = 0; i < problems.size() && i < kProblemsShown; ++i)
        std::cerr << path << ": " << problems[i] << "\n";
      if (problems.size() > kProblemsShown)
        std::cerr << path << ": ... and " << problems.size() - kProblemsShown << " more\n";
      return Fail(std::to_string(outcome->problems.size()) + " problem(s) in " + path +
                  "; nothing written");
    }
    const std::string table(TableOf(*set));
    // A dry run reports the same counts as a real import, worded as what would happen.
    std::cout << (options.dryRun ? "dry run: " : "") << outcome->rows << " rows "
              << (options.dryRun ? "would be imported into " : "imported into ") << table;
    // Ranks replace stored tables by key even without --replace-year, so the replaced count is
    // printed in either case; the other sets print it only with that option.
    if (*set == DataSet::Ranks) {
      // Each table of the file replaces the one stored under its key.
      std::cout << " (" << outcome->tables << " table(s), replacing " << outcome->replaced
                << " stored rows";
      if (!options.replaceYear.empty()) {
        std::cout << " of " << options.replaceYear;
        if (!options.province.empty()) std::cout << " of " << options.province;
        std::cout << " and of the tables it holds";
      }
      std::cout << ")";
    } else if (!options.replaceYear.empty()) {
      std::cout << ", replacing " << outcome->replaced << " rows of " << options.replaceYear;
      if (!options.province.empty()) std::cout << " of " << options.province;
    }
    std::cout << (options.dryRun ? "; nothing written" : "") << std::endl;
    return 0;
  });
}

int Export(const std::vector<std::string>& args, int argc, char** argv) {
  std::optional<DataSet> set;
  std::string path;
  ExportOptions options;
  // Takes words by position as Import does: data set, then path.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--chinese-header") {
      options.labels = true;
    } else if (a.starts_with("--")) {
      return Usage("unknown argument " + a);
    } else if (!set) {
      set = DataSetNamed(a);
      if (!set) return Usage(std::string("export knows ") + kDataSets + ", not " + a);
    } else if (path.empty()) {
      path = a;
    } else {
      return Usage("unexpected argument " + a);
    }
  }
  // A file, not standard output: the connection lines are written there.
  if (!set || path.empty()) return Usage("export needs a data set and a CSV file");
  return WithDatabase(argc, argv, [&](const SeasonDataService& service) {
    // The whole export is built in memory before the file is opened, so a failed read leaves an
    // existing file of that name untouched.
    auto csv = service.Export(*set, options);
    if (!csv)
      return Fail("reading " + std::string(TableOf(*set)) + " failed: " + csv.error().message);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << *csv;
    // Closing writes out what is still buffered, and a full disk may show only then. The test
    // after it therefore covers opening, writing and closing at once.
    out.close();
    if (!out) return Fail("cannot write " + path);
    std::cout << "exported " << TableOf(*set) << " to " << path << std::endl;
    return 0;
  });
}

}  // namespace

// A name added here needs its own branch in RunSeasonCommand, where whatever is not new-season or
// import runs as an export.
bool IsSeasonCommand(const std::string& name) {
  return name == "new-season" || name == "import" || name == "export";
}

// `args` must hold at least the command name, as the first element is read unchecked.
int RunSeasonCommand(const std::vector<std::string>& args, int argc, char** argv) {
  if (args[0] == "new-season") return NewSeason(args, argc, argv);
  if (args[0] == "import") return Import(args, argc, argv);
  return Export(args, argc, argv);
}

const char* SeasonUsage() {
  return "       artadvisor-admin [-c config.yaml] new-season --table NAME\n"
         "       artadvisor-admin [-c config.yaml] import DATA FILE.csv [--dry-run]\n"
         "                        [--replace-year YEAR] [--province NAME]\n"
         "       artadvisor-admin [-c config.yaml] export DATA FILE.csv [--chinese-header]\n"
         "       DATA is plans, history, control-lines, province-rules or ranks (the optional\n"
         "       zq_province_rule and zq_score_rank tables: schema upgrade creates them); a\n"
         "       header names columns by JSON key, column name or Chinese label\n"
         "       (--chinese-header writes the labels);\n"
         "       --province: every row is of that exam province, and only its rows are replaced;\n"
         "       ranks: per table (province, year, category, majorType, scoreKind) the scores\n"
         "       fall strictly and cumulative adds up count; each table of the file replaces\n"
         "       the stored table of its key\n";
}

}  // namespace tools
