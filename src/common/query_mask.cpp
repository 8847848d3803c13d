#include "common/query_mask.hpp"

#include <array>
#include <vector>

#include "web/url.hpp"

namespace common {
namespace {

// Parts that mark a name as a credential wherever they appear in it.
constexpr std::array<std::string_view, 10> kSecretParts = {
    "password",  "passwd",     "pwd",    "token",   "secret",
    "signature", "credential", "apikey", "session", "privatekey"};
// Words that are credentials only as a whole name or a '-'/'_'-separated part of one ("X-Sign",
// "api_key"); inside other words they mean other things ("design", "keyword").
constexpr std::array<std::string_view, 4> kSecretNames = {"sign", "key", "auth", "authorization"};

}  // namespace

bool IsSecretParameter(std::string_view name) {
  std::string folded;
  std::vector<std::string> segments(1);
  for (const char c : name) {
    if (c == '-' || c == '_' || c == '.') {
      segments.emplace_back();
      continue;
    }
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    folded.push_back(lower);
    segments.back().push_back(lower);
  }
  for (const auto part : kSecretParts)
    if (folded.find(part) != std::string::npos) return true;
  for (const auto& segment : segments)
    for (const auto whole : kSecretNames)
      if (segment == whole) return true;
  return false;
}

std::string MaskQuery(std::string_view rawQuery) {
  std::string out;
  out.reserve(rawQuery.size());
  while (!rawQuery.empty()) {
    const auto amp = rawQuery.find('&');
    const std::string_view pair = rawQuery.substr(0, amp);
    rawQuery = amp == std::string_view::npos ? std::string_view() : rawQuery.substr(amp + 1);
    const auto eq = pair.find('=');
    const std::string_view name = pair.substr(0, eq);
    if (eq != std::string_view::npos &&
        IsSecretParameter(web::PercentDecode(name, true).value_or(std::string(name)))) {
      out.append(name).append("=***");
    } else {
      out.append(pair);
    }
    if (amp != std::string_view::npos) out.push_back('&');
  }
  return out;
}

}  // namespace common
