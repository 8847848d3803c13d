/*
 * Renders one log entry as a line of HTML, JSON or console text, and makes the timestamp for JSON
 * lines. The three Format functions take the time and the level name as finished text, keep no
 * state and end their result with a newline. The HTML and console forms send the message through
 * EscapeForLogLine, while the JSON form leaves escaping to record::AppendJsonString.
 */
#include "common/log_line.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <ctime>

#include "base/html.hpp"
#include "record/json_value.hpp"

namespace common {
namespace {

// Indexed by the numeric value of Level, so the order must follow Debug = 0 to Error = 3.
constexpr std::array<std::string_view, 4> kLevelNames = {"DEBUG", "INFO", "WARN", "ERROR"};

// The comma comes first, so a key can only follow an earlier member; this is why FormatJsonLine
// writes "time" by hand.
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

// The comparison is exact: "JSON" in capitals gives Html.
LogFormat LogFormatOf(std::string_view text) {
  return text == "json" ? LogFormat::Json : LogFormat::Html;
}

std::string_view LevelName(Level level) {
  return kLevelNames[static_cast<std::size_t>(level)];
}

std::string EscapeForLogLine(std::string_view text) {
  // Most lines hold nothing to escape: hand them back untouched.
  const auto plain = [](unsigned char ch) { return ch >= 0x20 && ch != 0x7F && ch < 0x80; };
  // The lambda's parameter is unsigned char because bytes from 0x80 up are negative where char is
  // signed.
  if (std::all_of(text.begin(), text.end(), [&](char ch) { return plain(ch); }))
    return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto ch = static_cast<unsigned char>(text[i]);
    if (plain(ch)) {
      out += static_cast<char>(ch);
      ++i;
      continue;
    }
    // ASCII control characters and DEL: a line feed becomes the two characters \n, 0x1B becomes
    // \x1b.
    if (ch < 0x80) {
      out += ch == '\n'   ? "\\n"
             : ch == '\r' ? "\\r"
             : ch == '\t' ? "\\t"
                          : fmt::format("\\x{:02x}", ch);
      ++i;
      continue;
    }
    // A whole UTF-8 sequence stays; a byte that starts none is escaped.
    const std::size_t length = (ch >> 5) == 0x6    ? 2
                               : (ch >> 4) == 0xE  ? 3
                               : (ch >> 3) == 0x1E ? 4
                                                   : 0;
    // The lead byte gives the length: 0xE4 >> 4 is 0xE, so three bytes. The bound refuses a
    // sequence cut off by the end of the text, before the loop reads past it.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      // Only this byte is consumed, so the next one is judged afresh: 0xC3 followed by 'A' gives
      // \xc3A.
      out += fmt::format("\\x{:02x}", ch);
      ++i;
    }
  }
  return out;
}

std::string FormatHtmlEntry(std::string_view time, std::string_view levelName,
                            const LogEntry& entry) {
  // The request id stands before the level, so the message keeps its place after it.
  const std::string requestId =
      entry.requestId.empty()
          ? std::string()
          : fmt::format("<span class=\"rid\">[{}]</span> ", base::EscapeHtml(entry.requestId));
  // The level name is used twice, as a CSS class and as visible text. The message is escaped for
  // control characters first and for HTML second.
  return fmt::format(
      "<div class=\"log {}\"><span class=\"time\">[{}]</span> {}<span "
      "class=\"level\">[{}]</span> {}</div>\n",
      levelName, time, requestId, levelName, base::EscapeHtml(EscapeForLogLine(entry.message)));
}

std::string FormatJsonLine(std::string_view time, std::string_view levelName,
                           const LogEntry& entry) {
  std::string out = "{\"time\":";
  record::AppendJsonString(out, time);
  AppendText(out, "level", levelName);
  // Written through AppendKey, not AppendText, so the key is there even when the message is empty.
  AppendKey(out, "message");
  record::AppendJsonString(out, entry.message);
  AppendText(out, "request_id", entry.requestId);
  if (const RequestLogFields* r = entry.request) {
    AppendText(out, "method", r->method);
    AppendText(out, "path", r->path);
    AppendText(out, "query", r->query);
    AppendKey(out, "status");
    out += std::to_string(r->status);
    AppendKey(out, "latency_ms");
    // Cuts the latency to three decimals without rounding: 12.3456 becomes 12345.6, then 12345,
    // then 12.345.
    record::AppendJsonNumber(
        out, static_cast<double>(static_cast<long long>(r->latencyMs * 1000)) / 1000);
    AppendText(out, "client_ip", r->clientIp);
    AppendText(out, "user_id", r->userId);
  }
  out += "}\n";
  return out;
}

std::string FormatConsoleLine(std::string_view time, std::string_view levelName,
                              const LogEntry& entry) {
  const std::string requestId =
      entry.requestId.empty() ? std::string() : fmt::format("[{}] ", entry.requestId);
  return fmt::format("[{}] [{}] {}{}\n", time, levelName, requestId,
                     EscapeForLogLine(entry.message));
}

std::string LocalTimeRfc3339Millis() {
  return LocalTimeRfc3339Millis(std::chrono::system_clock::now());
}

std::string LocalTimeRfc3339Millis(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  // tm_gmtoff counts seconds east of UTC. Splitting the magnitude keeps a minus sign out of both
  // parts: -12600 gives -210 minutes, then '-', 210 / 60 = 3 and 210 % 60 = 30, so -03:30.
  const long offsetMinutes = local.tm_gmtoff / 60;
  const char sign = offsetMinutes < 0 ? '-' : '+';
  const long magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  return fmt::format("{}.{:03}{}{:02}:{:02}", date, millis, sign, magnitude / 60, magnitude % 60);
}

}  // namespace common
