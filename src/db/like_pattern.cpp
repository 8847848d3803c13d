/*
 * Turns typed text into a substring pattern for LIKE.
 */
#include "db/like_pattern.hpp"

namespace db {

std::string LikeContainsPattern(std::string_view text) {
  std::string out = "%";
  for (const char c : text) {
    // "50%" becomes "%50\%%"; empty text gives "%%".
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

}  // namespace db
