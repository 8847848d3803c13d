/*
 * Parses numbers strictly: empty text, leading spaces or trailing characters fail, but "12x" still
 * leaves 12 in `out`, so callers must check the result first.
 */
#include "db/records.hpp"

#include <charconv>

namespace db::detail {

bool ParseInt(const std::string& text, std::int64_t& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && !text.empty();
}

bool ParseDouble(const std::string& text, double& out) {
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, out);
  return r.ec == std::errc() && r.ptr == end && !text.empty();
}

}  // namespace db::detail
