/*
 * Packs a log entry into one byte string and reads it back. The payload holds no field names or
 * type marks, so PackEntry and the UnpackedEntry constructor must handle the same fields with the
 * same types in the same order. Numbers are stored in the machine's own byte order, which suits a
 * payload that stays inside the process.
 */
#include "common/log_payload.hpp"

#include <cstdint>
#include <cstring>

namespace common {
namespace {

// Each value as its bytes; texts after their length.
template <typename T>
void AppendValue(std::string& out, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

// "abc" takes 4 + 3 = 7 bytes; an empty text takes 4.
void AppendText(std::string& out, std::string_view text) {
  AppendValue(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Reads what the functions above wrote, in the same order; a short payload reads as empty
// values (it cannot happen: every payload comes from PackEntry).
class Reader {
 public:
  explicit Reader(std::string_view payload) : rest_(payload) {}

  template <typename T>
  T value() {
    T v{};
    if (rest_.size() < sizeof(T)) return v;
    // Copied, not read through a cast pointer, because a value after a text may lie at an
    // unaligned address.
    std::memcpy(&v, rest_.data(), sizeof(T));
    rest_.remove_prefix(sizeof(T));
    return v;
  }
  std::string_view text() {
    const auto size = value<std::uint32_t>();
    // substr stops at the end of the payload, so the step below uses t.size(), not the stored
    // size.
    const std::string_view t = rest_.substr(0, size);
    rest_.remove_prefix(t.size());
    return t;
  }

 private:
  std::string_view rest_;
};

}  // namespace

std::string PackEntry(const LogEntry& entry) {
  std::string out;
  const RequestLogFields* r = entry.request;
  AppendText(out, entry.requestId);
  AppendText(out, entry.message);
  AppendValue(out, r != nullptr);
  if (r != nullptr) {
    AppendText(out, r->method);
    AppendText(out, r->path);
    AppendText(out, r->query);
    AppendValue(out, r->status);
    AppendValue(out, r->latencyMs);
    AppendText(out, r->clientIp);
    AppendText(out, r->userId);
  }
  return out;
}

UnpackedEntry::UnpackedEntry(Level level, std::string_view payload) : entry_(level, {}) {
  Reader in(payload);
  entry_.requestId = in.text();
  entry_.message = in.text();
  // Without request facts entry_.request keeps the null pointer set by the constructor.
  if (!in.value<bool>()) return;
  request_.method = in.text();
  request_.path = in.text();
  request_.query = in.text();
  request_.status = in.value<int>();
  request_.latencyMs = in.value<double>();
  request_.clientIp = in.text();
  request_.userId = in.text();
  entry_.request = &request_;
}

}  // namespace common
