#pragma once
// An entry crosses to the log's writer thread as one string (the payload spdlog carries): the
// request id and the request's facts are known only on the request's thread, so they travel
// with the message.
#include <string>
#include <string_view>

#include "common/log_context.hpp"
#include "common/log_line.hpp"

namespace common {

std::string PackEntry(const LogEntry& entry);

// A packed entry read back; its texts point into the payload.
class UnpackedEntry {
 public:
  UnpackedEntry(Level level, std::string_view payload);
  UnpackedEntry(const UnpackedEntry&) = delete;  // entry() points at request_
  UnpackedEntry& operator=(const UnpackedEntry&) = delete;

  [[nodiscard]] const LogEntry& entry() const { return entry_; }

 private:
  RequestLogFields request_;
  LogEntry entry_;
};

}  // namespace common
