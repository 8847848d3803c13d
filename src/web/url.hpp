#pragma once
// URL pieces the framework needs: percent-decoding of paths and query components.
#include <optional>
#include <string>
#include <string_view>

namespace web {

// Decodes %XX escapes; with `plusAsSpace` (query components) '+' becomes a space.
// nullopt when an escape is malformed.
std::optional<std::string> PercentDecode(std::string_view text, bool plusAsSpace);

// Splits a request target into its path and its raw query (without the '?'). An absolute
// form ("http://host/p?q") is reduced to its path.
void SplitTarget(std::string_view target, std::string_view& path, std::string_view& query);

}  // namespace web
