/*
 * Builds a JSON Lines record by appending to one string in a fixed key order, and supplies the
 * local timestamp text for it. The time opens the object without a comma, so every later key
 * brings its own. Empty optional texts drop out together with their keys.
 */
#include "common/log_line.hpp"

#include <fmt/format.h>

#include <chrono>
#include <ctime>

#include "record/json_value.hpp"

namespace common {
namespace {

void AppendKey(std::string& out, std::string_view key) {
  out += ',';
  record::AppendJsonString(out, key);
  out += ':';
}

void AppendText(std::string& out, std::string_view key, std::string_view value) {
  if (value.empty()) return;
  AppendKey(out, key);
  record::AppendJsonString(out, value);
}

}  // namespace

LogFormat LogFormatOf(std::string_view text) {
  return text == "json" ? LogFormat::Json : LogFormat::Html;
}

std::string FormatJsonLine(std::string_view time, std::string_view levelName,
                           const LogEntry& entry) {
  std::string out = "{\"time\":";
  record::AppendJsonString(out, time);
  AppendText(out, "level", levelName);
  // Written even when empty, unlike the texts that go through AppendText.
  AppendKey(out, "message");
  record::AppendJsonString(out, entry.message);
  AppendText(out, "request_id", entry.requestId);
  if (const RequestLogFields* r = entry.request) {
    AppendText(out, "method", r->method);
    AppendText(out, "path", r->path);
    AppendText(out, "query", r->query);
    AppendKey(out, "status");
    out += std::to_string(r->status);
    // Cut, not rounded, to three decimals: 12.3456 becomes 12345 and then 12.345.
    AppendKey(out, "latency_ms");
    record::AppendJsonNumber(
        out, static_cast<double>(static_cast<long long>(r->latencyMs * 1000)) / 1000);
    AppendText(out, "client_ip", r->clientIp);
    AppendText(out, "user_id", r->userId);
  }
  out += "}\n";
  return out;
}

std::string LocalTimeRfc3339Millis() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  // The sign is split off first so that neither part prints a minus: -12600 seconds gives -210
  // minutes, then "-03:30".
  const long offsetMinutes = local.tm_gmtoff / 60;
  const char sign = offsetMinutes < 0 ? '-' : '+';
  const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  return fmt::format("{}.{:03}{}{:02}:{:02}", date, millis, sign, magnitude / 60, magnitude % 60);
}

}  // namespace common
