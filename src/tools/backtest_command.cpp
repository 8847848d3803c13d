/*
 * Parses the backtest options, has BacktestService replay the chosen year, prints how each model
 * did and stores the result. The arguments are checked in full before the configuration is loaded
 * or a connection opened, so a usage error touches no database. Run's report feeds both the
 * printing and Store, in that order, and a run that replayed no major ends before Store. Once the
 * database is open, the returns inside the lambda only set the status, so the pool is closed
 * before the command returns it.
 */
#include "tools/backtest_command.hpp"

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "config/config.hpp"
#include "config/connections.hpp"
#include "config/season.hpp"
#include "modules/recommend/backtest_service.hpp"
#include "tools/season_commands.hpp"

namespace tools {

namespace {

namespace rec = modules::recommend;

int Usage(const std::string& problem) {
  std::cerr << "artadvisor-admin: " << problem << "\n" << BacktestUsage();
  return kExitUsage;
}

// Hands back the failure status so that a caller can report and leave in one return statement; the
// message goes to standard error, apart from the results.
int Fail(const std::string& message) {
  std::cerr << "artadvisor-admin: " << message << "\n";
  return kExitFailure;
}

// The flags stand in the order line, rank: "line" gives {true, false}. Another word, the empty one
// included, gives nullopt, which the caller turns into a usage error.
std::optional<rec::BacktestModels> ModelsNamed(std::string_view name) {
  if (name == "both") return rec::BacktestModels{true, true};
  if (name == "line") return rec::BacktestModels{true, false};
  if (name == "rank") return rec::BacktestModels{false, true};
  return std::nullopt;
}

// "no_history 2, no_control_line 1", or "none".
std::string Reasons(const std::map<std::string, std::int64_t>& counts) {
  std::string out;
  // The separator depends on whether anything was written yet, so the first entry gets none and
  // there is no trailing comma.
  for (const auto& [reason, count] : counts)
    out += fmt::format("{}{} {}", out.empty() ? "" : ", ", reason, count);
  return out.empty() ? "none" : out;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

void PrintModel(const rec::ModelOutcome& model) {
  std::int64_t skipped = 0;
  for (const auto& [reason, count] : model.Skipped) skipped += count;
  std::cout << fmt::format("model {}: {} majors, {} students; {} majors skipped ({})\n",
                           model.Model, model.Majors, model.Students, skipped,
                           Reasons(model.Skipped));
  // With no students there is nothing to average, so the score, the bands and the line error are
  // all left out.
  if (model.Students == 0) {
    std::cout << "  no student assessed: no Brier score, calibration or line rank error\n";
    return;
  }
  std::cout << fmt::format("  Brier score {:.4f}\n", model.Brier)
            << "  band    predicted  admitted  students\n";
  for (const auto& band : model.Bands) {
    // An empty band keeps its row but shows dashes, since 0.0% would read as a measured share.
    if (band.Count == 0) {
      std::cout << fmt::format("  {}  {:>9}  {:>8}  {:>8}\n", band.Band, "-", "-", 0);
      continue;
    }
    // PredictedMean is already in percent while ObservedRate is a fraction: 0.25 prints as 25.0%.
    // The widths 8 and 7 plus the percent sign match the 9 and 8 of the dashes above.
    std::cout << fmt::format("  {}  {:>8.1f}%  {:>7.1f}%  {:>8}\n", band.Band, band.PredictedMean,
                             band.ObservedRate * 100, band.Count);
  }
  std::cout << fmt::format("  line rank mean absolute error {:.1f} ({} majors)\n",
                           model.LineRankError, model.Majors);
}

}  // namespace

bool IsBacktestCommand(const std::string& name) {
  return name == "backtest";
}

int RunBacktestCommand(const std::vector<std::string>& args, int argc, char** argv) {
  rec::BacktestOptions options;
  bool hasProvince = false;
  bool hasYear = false;
  // Index 0 is the command name. Each option takes the word after it, and a repeated option keeps
  // its last value.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a != "--province" && a != "--year" && a != "--model") return Usage("unknown argument " + a);
    if (i + 1 >= args.size()) return Usage(a + " needs a value");
    const std::string& value = args[++i];
    if (a == "--province") {
      options.Province = value;
      hasProvince = true;
    } else if (a == "--year") {
      options.Year = value;
      hasYear = true;
    } else {
      const auto models = ModelsNamed(value);
      if (!models) return Usage("--model is line, rank or both, not \"" + value + "\"");
      options.Models = *models;
    }
  }
  if (!hasProvince || options.Province.empty()) return Usage("backtest needs --province NAME");
  if (!hasYear || !config::IsYear(options.Year))
    return Usage("backtest needs --year and a four-digit year, not \"" + options.Year + "\"");

  config::LoadConfig(argc, argv);
  auto opened = config::OpenDatabase(config::AppConfig().Database);
  if (!opened) return Fail("数据库连接失败:" + opened.error().message);
  std::unique_ptr<db::Database> database = std::move(opened).value();
  // Started after connecting, so the run time covers the replay, the printing and the storing but
  // not the connection.
  const auto start = std::chrono::steady_clock::now();
  const rec::BacktestService service(*database);
  // Called on the spot: an early return in here ends the run but still reaches CloseDatabase
  // below.
  const int status = [&] {
    auto report = service.Run(options);
    if (!report) return Fail("backtest failed: " + report.error().message);
    std::cout << fmt::format(
        "backtest of {} {}: {} majors with a line, {} replayed, {} students ({} ranks around each "
        "line); learnt from {}\n",
        report->Province, report->Year, report->MajorsWithLine, report->MajorsReplayed,
        report->Students, rec::kRankGrid.size(), Joined(report->PriorYears));
    std::cout << fmt::format("not replayed: {}\n", Reasons(report->NotReplayed));
    // Leaving here skips Store, which replaces rows, so the bands an earlier run stored for this
    // province and year stay.
    if (report->MajorsReplayed == 0)
      return Fail("no major of " + report->Year +
                  " could be replayed (import the year's rank tables with import ranks); "
                  "nothing stored");
    for (const auto& model : report->Models) PrintModel(model);
    // The models are printed first, so a failed store still leaves the figures on the screen, with
    // a failure status.
    auto stored = service.Store(*report);
    if (!stored) return Fail(stored.error().message);
    std::cout << fmt::format("stored {} rows in zq_model_calibration, replacing {} of {} {}\n",
                             stored->Written, stored->Replaced, report->Province, report->Year);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << fmt::format("run time {:.2f} s", took.count()) << std::endl;
    return 0;
  }();
  config::CloseDatabase(database);
  return status;
}

const char* BacktestUsage() {
  return "       artadvisor-admin [-c config.yaml] backtest --province NAME --year YEAR\n"
         "                        [--model line|rank|both]\n"
         "       replays YEAR of the exam province as if it were the admission year: students\n"
         "       at 0.4 to 2 times each major's line rank, predicted from the years before it\n"
         "       only, against that year's real lines; prints per model (default both) the\n"
         "       Brier score, each band's predicted and admitted share and the line rank error,\n"
         "       and stores the bands in zq_model_calibration (replacing that province, year\n"
         "       and model)\n";
}

}  // namespace tools
