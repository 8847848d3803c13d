/*
 * Describes named byte ranges held in memory and hands them out as views without copying.
 */
#pragma once
#include <string_view>
#include <vector>

namespace docs {

struct EmbeddedAsset {
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
  // `end` is one past the last byte. The view owns nothing and is valid only as long as the range.
  [[nodiscard]] std::string_view bytes() const {
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
  }
};

const std::vector<EmbeddedAsset>& EmbeddedAssets();

}  // namespace docs
