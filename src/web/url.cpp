#include "web/url.hpp"

// Boost.URL is a compiled library; this is the one translation unit that builds it.
#include <boost/url/src.hpp>

namespace web {

namespace urls = boost::urls;

TargetParts SplitTarget(std::string_view target) {
  // Proxies send "scheme://authority/path". Only that form is parsed as an absolute URI: Boost.URL
  // 1.81 asserts on one without authority and with an empty path ("a:?q").
  const auto colon = target.find(':');
  const bool absoluteForm =
      colon != std::string_view::npos && target.substr(colon + 1).starts_with("//");
  if (!target.starts_with('/') && absoluteForm) {
    if (const auto url = urls::parse_absolute_uri(target)) {
      const std::string_view path = url->encoded_path();
      return {path.empty() ? std::string_view("/") : path, url->encoded_query()};
    }
  }
  const auto q = target.find('?');
  const std::string_view path = target.substr(0, q);
  return {path.empty() ? std::string_view("/") : path,
          q == std::string_view::npos ? std::string_view() : target.substr(q + 1)};
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusAsSpace) {
  const auto encoded = urls::make_pct_string_view(text);
  if (!encoded) return std::nullopt;
  urls::encoding_opts options;
  options.space_as_plus = plusAsSpace;
  return encoded->decode(options);
}

std::optional<std::string> QueryValue(std::string_view rawQuery, std::string_view name) {
  while (!rawQuery.empty()) {
    const auto amp = rawQuery.find('&');
    const std::string_view pair = rawQuery.substr(0, amp);
    rawQuery = amp == std::string_view::npos ? std::string_view() : rawQuery.substr(amp + 1);
    if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
    const auto eq = pair.find('=');
    const auto key = PercentDecode(pair.substr(0, eq), true);
    if (!key || *key != name) continue;
    if (eq == std::string_view::npos) return std::string();
    if (auto value = PercentDecode(pair.substr(eq + 1), true)) return value;
  }
  return std::nullopt;
}

std::string_view DropLastCharacter(std::string_view encodedPath) {
  if (encodedPath.empty()) return encodedPath;
  // In a well-formed path a '%' three from the end can only begin the final escape.
  const bool endsWithEscape = urls::make_pct_string_view(encodedPath).has_value() &&
                              encodedPath.size() >= 3 && encodedPath[encodedPath.size() - 3] == '%';
  return encodedPath.substr(0, encodedPath.size() - (endsWithEscape ? 3 : 1));
}

}  // namespace web
