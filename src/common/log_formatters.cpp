#include "common/log_formatters.hpp"

#include <spdlog/details/log_msg.h>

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
    const UnpackedEntry unpacked(LevelOf(msg.level),
                                 std::string_view(msg.payload.data(), msg.payload.size()));
    const LogEntry& entry = unpacked.entry();
    const std::string_view name = LevelName(entry.level);
    std::string text;
    switch (form_) {
      case EntryForm::Html:
        text = FormatHtmlEntry(record::LocalDateTimeMillis(msg.time), name, entry);
        break;
      case EntryForm::Json:
        text = FormatJsonLine(LocalTimeRfc3339Millis(msg.time), name, entry);
        break;
      case EntryForm::Console:
        text = FormatConsoleLine(record::LocalDateTimeMillis(msg.time), name, entry);
        break;
    }
    dest.append(text.data(), text.data() + text.size());
  }

  [[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override {
    return std::make_unique<EntryFormatter>(form_);
  }

 private:
  const EntryForm form_;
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
  return spdlog::level::info;
}

}  // namespace common
