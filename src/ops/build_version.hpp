#pragma once
#include <string_view>

namespace ops {

// The version of this build: `git describe` of the source tree at build time, or the project
// version when the tree was not a git checkout.
std::string_view BuildVersion();

}  // namespace ops
