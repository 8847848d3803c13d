#pragma once
// Property checks inside fuzz targets: a broken property aborts, which libFuzzer records as a
// crash together with the input that caused it. Each property's text is unique, so it also
// tells where it was checked.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void Require(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %.*s\n", static_cast<int>(property.size()),
               property.data());
  std::abort();
}

}  // namespace fuzz
