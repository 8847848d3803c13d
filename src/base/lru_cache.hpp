#pragma once
// A bounded map shared between threads: the least recently used entry goes first when it is
// full. For values that are cheap to copy out (a lookup returns a copy, not a reference that
// another thread could invalidate).
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace base {

template <typename Key, typename Value>
class LruCache {
 public:
  explicit LruCache(std::size_t capacity) : capacity_(capacity) {}

  [[nodiscard]] std::optional<Value> Find(const Key& key) {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    order_.splice(order_.begin(), order_, it->second.position);
    return it->second.value;
  }

  void Put(const Key& key, Value value) {
    if (capacity_ == 0) return;
    const std::lock_guard lock(mutex_);
    if (const auto it = entries_.find(key); it != entries_.end()) {
      it->second.value = std::move(value);
      order_.splice(order_.begin(), order_, it->second.position);
      return;
    }
    if (entries_.size() >= capacity_) {
      entries_.erase(order_.back());
      order_.pop_back();
    }
    order_.push_front(key);
    entries_.emplace(key, Entry{std::move(value), order_.begin()});
  }

  void Erase(const Key& key) {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    order_.erase(it->second.position);
    entries_.erase(it);
  }

 private:
  using Order = std::list<Key>;  // most recently used first
  struct Entry {
    Value value;
    typename Order::iterator position;
  };

  std::mutex mutex_;
  const std::size_t capacity_;
  Order order_;
  std::unordered_map<Key, Entry> entries_;
};

}  // namespace base
