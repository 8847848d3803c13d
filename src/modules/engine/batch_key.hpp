#pragma once
// One meaning for a batch: two batch texts name the same batch when they are equal after every
// "批" is removed from both (本科批 is 本科, 提前批 is 提前). Plans, history, control lines and
// every filter compare batches through this key.
#include <string>
#include <string_view>

namespace modules::engine {

inline constexpr std::string_view kBatchWord = "批";

inline std::string BatchKey(std::string_view batch) {
  std::string key(batch);
  for (auto at = key.find(kBatchWord); at != std::string::npos; at = key.find(kBatchWord, at))
    key.erase(at, kBatchWord.size());
  return key;
}

}  // namespace modules::engine
