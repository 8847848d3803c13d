#pragma once
// HTML escaping, for the log file and the redirect page.
#include <string>
#include <string_view>

namespace base {

// Replaces & < > and the double quote with character references: safe in element text and in
// double-quoted attribute values.
inline std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(ch);
    }
  }
  return out;
}

}  // namespace base
