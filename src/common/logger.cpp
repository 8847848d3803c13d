#include "common/logger.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "common/html_log.hpp"
#include "common/log_context.hpp"
#include "common/log_files.hpp"
#include "config/config.hpp"
#include "record/time.hpp"

namespace common {

namespace {

constexpr std::array<const char*, 4> kLevelTexts = {"debug", "info", "warn", "error"};

std::unique_ptr<HtmlLogger>& DefaultLogger() {
  static std::unique_ptr<HtmlLogger> logger;
  return logger;
}

}  // namespace

void InitLogger() {
  static std::once_flag once;
  std::call_once(once, [] {
    const config::LogConfig& cfg = config::AppConfig().Log;
    auto opened = HtmlLogger::Open(cfg.Dir, LevelValue(cfg.Level), cfg.Console,
                                   LogFormatOf(cfg.Format), {cfg.maxBytes(), cfg.maxFiles()});
    if (!opened) {
      fmt::print("{}\n", opened.error().message);
      std::fflush(stdout);
      return;
    }
    DefaultLogger() = std::move(*opened);
    fmt::print("日志文件: {}\n", DefaultLogger()->path());
    std::fflush(stdout);
  });
}

// The logger object stays alive after closing so that a late entry is dropped, not a crash.
void CloseLogger() {
  if (DefaultLogger()) DefaultLogger()->close();
}

void WriteLog(Level level, std::string message) {
  if (const auto& logger = DefaultLogger())
    logger->write(LogEntry{level, message, CurrentRequestId()});
}

void WriteRequestLog(Level level, std::string message, const RequestLogFields& fields) {
  if (const auto& logger = DefaultLogger())
    logger->write(LogEntry{level, message, CurrentRequestId(), &fields});
}

int LevelValue(const std::string& text) {
  for (std::size_t i = 0; i < kLevelTexts.size(); ++i)
    if (text == kLevelTexts[i]) return static_cast<int>(i);
  return 0;
}

std::string LogFileName(const std::string& dir, const std::string& date) {
  return NumberedFileName(dir, date, "html");
}

// ---- the process log on standard error ----

void ProcessLog(std::string_view text) {
  std::string line = record::LocalDateTimeSlashes();
  line.push_back(' ');
  line.append(text);
  if (line.back() != '\n') line.push_back('\n');
  std::fflush(stdout);  // keep the order of lines when both streams go to one place
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ProcessFatal(std::string_view text) {
  ProcessLog(text);
  if (const auto& logger = DefaultLogger()) logger->flush();
  // Like a fatal log call elsewhere: end at once, without running static destructors while
  // other threads (the server, the worker pool) may still use the objects they would destroy.
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace common
