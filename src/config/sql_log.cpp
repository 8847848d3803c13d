#include "config/sql_log.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>

#include "config/config.hpp"
#include "record/time.hpp"

namespace config {
namespace {

constexpr auto kSlowThreshold = std::chrono::seconds(1);

// Where the records go: a file, standard output, or both. Shared by all request threads.
class SqlLogSink {
 public:
  SqlLogSink(int fd, bool toStdout) : fd_(fd), toStdout_(toStdout) {}
  ~SqlLogSink() {
    if (fd_ >= 0) ::close(fd_);
  }
  SqlLogSink(const SqlLogSink&) = delete;
  SqlLogSink& operator=(const SqlLogSink&) = delete;

  void write(const std::string& text) {
    const std::lock_guard lock(mu_);
    if (fd_ >= 0) {
      [[maybe_unused]] auto n = ::write(fd_, text.data(), text.size());
    }
    if (toStdout_) {
      std::fwrite(text.data(), 1, text.size(), stdout);
      std::fflush(stdout);
    }
  }

 private:
  std::mutex mu_;
  int fd_;
  bool toStdout_;
};

std::shared_ptr<SqlLogSink> OpenSink() {
  const auto& log = AppConfig().Log;
  if (log.Dir.empty()) return std::make_shared<SqlLogSink>(-1, true);
  std::error_code ec;
  std::filesystem::create_directories(log.Dir, ec);
  if (ec) {
    fmt::print("创建日志目录失败: {}\n", ec.message());
    return std::make_shared<SqlLogSink>(-1, true);
  }
  const std::string path = log.Dir + "/sql-" + record::LocalDate() + ".log";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    fmt::print("打开SQL日志文件失败: open {}: {}\n", path,
               std::error_code(errno, std::generic_category()).message());
    return std::make_shared<SqlLogSink>(-1, true);
  }
  return std::make_shared<SqlLogSink>(fd, log.Console);
}

}  // namespace

std::string FormatStatementRecord(const db::StatementRecord& rec, const std::string& when) {
  const double ms = std::chrono::duration<double, std::milli>(rec.elapsed).count();
  const std::string rows = rec.rows < 0 ? "-" : std::to_string(rec.rows);
  std::string mark;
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
  return [sink](const db::StatementRecord& rec) {
    sink->write(FormatStatementRecord(rec, record::LocalDateTimeSlashes()));
  };
}

}  // namespace config
