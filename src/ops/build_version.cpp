/*
 * Serves the version text that build_version.inc supplies at compile time.
 */
#include "ops/build_version.hpp"

namespace ops {

std::string_view BuildVersion() {
  static constexpr std::string_view kVersion =
#include "build_version.inc"
      ;
  return kVersion;
}

}  // namespace ops
