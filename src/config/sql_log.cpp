/*
 * Builds the callback that records SQL statements, formatting each as text for a rotating file,
 * standard output or both. The configuration is read once, when the callback is made, so it must
 * be loaded before that. A log directory or file that cannot be opened diverts the records to
 * standard output instead of failing.
 */
#include "config/sql_log.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>

#include "config/config.hpp"
#include "config/rotating_file.hpp"
#include "record/time.hpp"

namespace config {
namespace {

constexpr auto kSlowThreshold = std::chrono::seconds(1);

constexpr std::int64_t kDefaultMaxSizeMB = 100;
constexpr std::int64_t kDefaultMaxFiles = 5;

// Where the records go: a file rotated by size, standard output, or both. Shared by all request
// threads.
class SqlLogSink {
 public:
  SqlLogSink(std::unique_ptr<RotatingFile> file, bool toStdout)
      : file_(std::move(file)), toStdout_(toStdout) {}

  void write(const std::string& text) {
    // The file does its own locking; mu_ only keeps records on standard output from interleaving.
    if (file_) file_->write(text);
    if (toStdout_) {
      const std::lock_guard lock(mu_);
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    }
  }

 private:
  std::mutex mu_;
  std::unique_ptr<RotatingFile> file_;
  bool toStdout_;
};

std::shared_ptr<SqlLogSink> OpenSink() {
  const auto& log = AppConfig().Log;
  // Without a directory the records go to standard output, whatever Console says.
  if (log.Dir.empty()) return std::make_shared<SqlLogSink>(nullptr, true);
  std::error_code ec;
  std::filesystem::create_directories(log.Dir, ec);
  if (ec) {
    fmt::print("创建日志目录失败: {}\n", ec.message());
    return std::make_shared<SqlLogSink>(nullptr, true);
  }
  // The date is taken once, at opening, so a process running past midnight keeps the same file
  // name.
  const std::string path = log.Dir + "/sql-" + record::LocalDate() + ".log";
  const std::int64_t maxMB = log.MaxSizeMB > 0 ? log.MaxSizeMB : kDefaultMaxSizeMB;
  const std::int64_t keep = log.MaxFiles > 0 ? log.MaxFiles : kDefaultMaxFiles;
  // Megabytes become bytes in 64-bit arithmetic: the default 100 gives 104857600.
  auto file = RotatingFile::Open(path, static_cast<std::uint64_t>(maxMB) * 1024 * 1024,
                                 static_cast<int>(keep));
  if (!file) {
    fmt::print("打开SQL日志文件失败: {}\n", file.error().message);
    return std::make_shared<SqlLogSink>(nullptr, true);
  }
  return std::make_shared<SqlLogSink>(std::move(file).value(), log.Console);
}

}  // namespace

std::string FormatStatementRecord(const db::StatementRecord& rec, const std::string& when) {
  const double ms = std::chrono::duration<double, std::milli>(rec.elapsed).count();
  const std::string rows = rec.rows < 0 ? "-" : std::to_string(rec.rows);
  std::string mark;
  // An error takes the place of the slow mark, so a failed statement that was also slow shows only
  // its error. A successful one of 1.5 s gets the mark and prints as 1500.000ms.
  if (!rec.error.empty()) {
    mark = " " + rec.error;
  } else if (rec.elapsed >= kSlowThreshold) {
    mark = " SLOW SQL >= 1s";
  }
  return fmt::format("\r\n{}{}\n[{:.3f}ms] [rows:{}] {}\n", when, mark, ms, rows, rec.sql);
}

db::StatementLogger MakeStatementLogger() {
  if (!AppConfig().Database.LogMode) return {};
  auto sink = OpenSink();
  // The callback holds the sink by shared pointer, so its copies write to the same sink, which
  // closes its file when the last copy goes.
  return [sink](const db::StatementRecord& rec) {
    sink->write(FormatStatementRecord(rec, record::LocalDateTimeSlashes()));
  };
}

}  // namespace config
