/*
 * Turns a packed log entry into text for a spdlog sink. For each message the formatter unpacks the
 * payload, renders it in the form chosen at construction and appends the result to the sink's
 * buffer. The level travels beside the payload as spdlog's own, so SpdlogLevel maps it one way and
 * LevelOf maps it back. Between messages a formatter remembers just the text of the last second it
 * rendered through timeText.
 */
#include "common/log_formatters.hpp"

#include <spdlog/details/log_msg.h>

#include <chrono>
#include <string>
#include <string_view>

#include "common/log_line.hpp"
#include "common/log_payload.hpp"
#include "record/time.hpp"

namespace common {
namespace {

Level LevelOf(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::info:
      return Level::Info;
    case spdlog::level::warn:
      return Level::Warn;
    case spdlog::level::err:
    case spdlog::level::critical:
      return Level::Error;
    default:
      return Level::Debug;
  }
}

class EntryFormatter final : public spdlog::formatter {
 public:
  explicit EntryFormatter(EntryForm form) : form_(form) {}

  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    // The entry's texts are views into msg.payload and entry refers into unpacked, so both must
    // stay alive until the text is built.
    const UnpackedEntry unpacked(LevelOf(msg.level),
                                 std::string_view(msg.payload.data(), msg.payload.size()));
    const LogEntry& entry = unpacked.entry();
    const std::string_view name = LevelName(entry.level);
    std::string text;
    switch (form_) {
      case EntryForm::Html:
        text = FormatHtmlEntry(timeText(msg.time), name, entry);
        break;
      case EntryForm::Json:
        text = FormatJsonLine(LocalTimeRfc3339Millis(msg.time), name, entry);
        break;
      case EntryForm::Console:
        text = FormatConsoleLine(timeText(msg.time), name, entry);
        break;
    }
    dest.append(text.data(), text.data() + text.size());
  }

  [[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override {
    // The clone gets the form but starts with an empty time cache, so two sinks share no mutable
    // state.
    return std::make_unique<EntryFormatter>(form_);
  }

 private:
  // "2025-06-01 09:30:00.123": the local time of a second is worked out once (localtime_r reads
  // the zone rules each time), the milliseconds written per entry. A formatter serves one sink,
  // under its lock.
  std::string timeText(spdlog::log_clock::time_point at) {
    // Rounding down, not towards zero, keeps at - second between 0 and 999 ms, which the three
    // digits below rely on.
    const auto second = std::chrono::floor<std::chrono::seconds>(at);
    // The empty check covers the first call: cachedSecond_ starts at the epoch and would match an
    // entry of that second.
    if (second != cachedSecond_ || cachedPrefix_.empty()) {
      std::string full = record::LocalDateTimeMillis(second);
      cachedPrefix_ = full.substr(0, full.size() - 3);  // up to the point
      cachedSecond_ = second;
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(at - second).count();
    std::string out = cachedPrefix_;
    // Fixed width by hand: 45 ms gives '0', '4', '5'.
    out += static_cast<char>('0' + millis / 100);
    out += static_cast<char>('0' + millis / 10 % 10);
    out += static_cast<char>('0' + millis % 10);
    return out;
  }

  const EntryForm form_;
  std::chrono::time_point<spdlog::log_clock, std::chrono::seconds> cachedSecond_{};
  std::string cachedPrefix_;
};

}  // namespace

std::unique_ptr<spdlog::formatter> MakeEntryFormatter(EntryForm form) {
  return std::make_unique<EntryFormatter>(form);
}

spdlog::level::level_enum SpdlogLevel(Level level) {
  switch (level) {
    case Level::Debug:
      return spdlog::level::debug;
    case Level::Info:
      return spdlog::level::info;
    case Level::Warn:
      return spdlog::level::warn;
    case Level::Error:
      return spdlog::level::err;
  }
  // Reached only by a value outside the four enumerators.
  return spdlog::level::info;
}

}  // namespace common
