#include "config/sql_log.hpp"

#include <fmt/format.h>
#include <spdlog/details/null_mutex.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "config/config.hpp"
#include "config/rotating_file.hpp"
#include "record/time.hpp"

namespace config {
namespace {

constexpr auto kSlowThreshold = std::chrono::seconds(1);

// A record opens with a blank line and the time; the statement logger renders the rest.
std::string RecordStart(const std::string& when) {
  return "\r\n" + when;
}

std::string RecordAfterTime(const db::StatementRecord& rec) {
  const double ms = std::chrono::duration<double, std::milli>(rec.elapsed).count();
  const std::string rows = rec.rows < 0 ? "-" : std::to_string(rec.rows);
  std::string mark;
  if (!rec.error.empty()) {
    mark = " " + rec.error;
  } else if (rec.elapsed >= kSlowThreshold) {
    mark = " SLOW SQL >= 1s";
  }
  return fmt::format("{}\n[{:.3f}ms] [rows:{}] {}\n", mark, ms, rows, rec.sql);
}

// The statement's text after its time is the payload; the record's time is the message's.
class StatementFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    const std::string start = RecordStart(record::LocalDateTimeSlashes(msg.time));
    dest.append(start.data(), start.data() + start.size());
    dest.append(msg.payload.data(), msg.payload.data() + msg.payload.size());
  }
  [[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override {
    return std::make_unique<StatementFormatter>();
  }
};

// The size-rotated file as a sink; RotatingFile serialises the writes of all request threads
// and never splits a record.
class RotatingFileSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
 public:
  explicit RotatingFileSink(std::unique_ptr<RotatingFile> file) : file_(std::move(file)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t text;
    formatter_->format(msg, text);
    file_->write(std::string_view(text.data(), text.size()));
  }
  void flush_() override {}  // every record is written when it is logged

 private:
  std::unique_ptr<RotatingFile> file_;
};

// Where the records go: the file rotated by size, standard output, or both. Written on the
// statement's thread, as the statement ends.
std::shared_ptr<spdlog::logger> OpenLogger() {
  std::vector<spdlog::sink_ptr> sinks;
  bool toStdout = true;
  const auto& log = AppConfig().Log;
  if (!log.Dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(log.Dir, ec);
    if (ec) {
      fmt::print("创建日志目录失败: {}\n", ec.message());
    } else {
      const std::string path = log.Dir + "/sql-" + record::LocalDate() + ".log";
      auto file = RotatingFile::Open(path, log.maxBytes(), log.maxFiles());
      if (file) {
        sinks.push_back(std::make_shared<RotatingFileSink>(std::move(file).value()));
        toStdout = log.Console;
      } else {
        fmt::print("打开SQL日志文件失败: {}\n", file.error().message);
      }
    }
  }
  if (toStdout) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  auto logger = std::make_shared<spdlog::logger>("sql", sinks.begin(), sinks.end());
  logger->set_formatter(std::make_unique<StatementFormatter>());
  logger->set_level(spdlog::level::trace);
  return logger;
}

}  // namespace

std::string FormatStatementRecord(const db::StatementRecord& rec, const std::string& when) {
  return RecordStart(when) + RecordAfterTime(rec);
}

db::StatementLogger MakeStatementLogger() {
  if (!AppConfig().Database.LogMode) return {};
  auto logger = OpenLogger();
  return [logger](const db::StatementRecord& rec) {
    const std::string text = RecordAfterTime(rec);
    logger->log(spdlog::level::info, spdlog::string_view_t(text.data(), text.size()));
  };
}

}  // namespace config
