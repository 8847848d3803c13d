#pragma once
// Values worked out once per distinct text: a pass meets the same few batches and expressions
// on thousands of candidates, and looking a text up costs less than parsing it again. A memo
// lives as long as the pass that fills it, so what it remembers can never go stale.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace modules::engine {

template <typename Value>
class TextMemo {
 public:
  TextMemo() = default;
  // The index views the entries' own texts: a copy would view the original's.
  TextMemo(const TextMemo&) = delete;
  TextMemo& operator=(const TextMemo&) = delete;

  // The value `make(text)` gave the first time `text` was asked for; `make` runs once per
  // distinct text. The reference stays valid as long as the memo.
  template <typename Make>
  const Value& Get(std::string_view text, Make&& make) {
    if (const Entry* found = Find(text)) return found->value;
    Entry& added = entries_.emplace_back(Entry{std::string(text), std::forward<Make>(make)(text)});
    if (!index_.empty() || entries_.size() > kScanned) {
      if (index_.empty())
        for (const Entry& e : entries_) index_.emplace(e.text, &e);
      else
        index_.emplace(added.text, &added);
    }
    return added.value;
  }

  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  // A pass usually sees a handful of texts: comparing with each (lengths first) is cheaper than
  // hashing. Past this many, a hash index takes over, so that a pass with many distinct texts
  // stays linear in its candidates.
  static constexpr std::size_t kScanned = 8;

  struct Entry {
    std::string text;
    Value value;
  };

  [[nodiscard]] const Entry* Find(std::string_view text) const {
    if (index_.empty()) {
      for (const Entry& e : entries_)
        if (e.text == text) return &e;
      return nullptr;
    }
    const auto it = index_.find(text);
    return it == index_.end() ? nullptr : it->second;
  }

  // A deque keeps its elements in place as it grows: the references handed out and the index's
  // keys (views of the entries' texts) stay valid.
  std::deque<Entry> entries_;
  std::unordered_map<std::string_view, const Entry*> index_;
};

}  // namespace modules::engine
