#pragma once
// The pieces of a request target the framework needs, parsed and decoded with Boost.URL.
#include <optional>
#include <string>
#include <string_view>

namespace web {

struct TargetParts {
  std::string_view path;   // as sent (still encoded); "/" when the target has none
  std::string_view query;  // as sent, without the '?'
};

// Splits a request target into its path and raw query. An absolute form ("http://host/p?q"),
// as proxies send it, is reduced to its path and query.
TargetParts SplitTarget(std::string_view target);

// Decodes %XX escapes; with `plusAsSpace` (query components) '+' becomes a space.
// nullopt when an escape is malformed.
std::optional<std::string> PercentDecode(std::string_view text, bool plusAsSpace);

// The decoded value of the first `name` pair of a raw query; "" for a bare "name". Pairs with
// a ';' or a malformed escape are skipped, as most servers do. nullopt when absent.
std::optional<std::string> QueryValue(std::string_view rawQuery, std::string_view name);

// An encoded path without its last decoded character: "/a/" -> "/a", and "/a%2F" -> "/a", so
// that an escape is never cut in half.
std::string_view DropLastCharacter(std::string_view encodedPath);

}  // namespace web
