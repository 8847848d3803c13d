/*
 * Passes log entries from the logging threads to a writer in whole batches. push and pushFlush go
 * through append, which blocks while the queue is full; takeAll swaps the batch out, and close
 * wakes both sides. One mutex guards the shared state.
 */
#include "common/log_queue.hpp"

#include <utility>

namespace common {

bool LogQueue::append(QueuedLogEntry entry, std::unique_lock<std::mutex>& lock) {
  if (entries_.size() >= capacity_ && !closed_) {
    ++waitingForRoom_;
    // Waiting releases the mutex, so the writer can get in and make room.
    hasRoom_.wait(lock, [&] { return entries_.size() < capacity_ || closed_; });
    --waitingForRoom_;
  }
  if (closed_) return false;
  entries_.push_back(std::move(entry));
  // Clearing the flag here means a burst wakes the writer once, not once per entry.
  if (writerWaiting_) {
    writerWaiting_ = false;
    hasEntries_.notify_one();
  }
  return true;
}

void LogQueue::push(spdlog::log_clock::time_point time, spdlog::level::level_enum level,
                    std::string payload) {
  std::unique_lock lock(mu_);
  append({time, level, std::move(payload), 0}, lock);
}

std::uint64_t LogQueue::pushFlush() {
  std::unique_lock lock(mu_);
  const std::uint64_t number = flushes_ + 1;
  // Closed: nothing will be written any more, and there is no flush to wait for.
  if (!append({{}, spdlog::level::off, {}, number}, lock)) return 0;
  flushes_ = number;
  return number;
}

bool LogQueue::takeAll(std::vector<QueuedLogEntry>& out) {
  out.clear();
  std::unique_lock lock(mu_);
  while (entries_.empty() && !closed_) {
    writerWaiting_ = true;
    hasEntries_.wait(lock);
  }
  writerWaiting_ = false;
  if (entries_.empty()) return false;
  // The queue receives the caller's emptied vector, so its storage is reused and the lock is held
  // briefly.
  out.swap(entries_);
  if (waitingForRoom_ > 0) hasRoom_.notify_all();
  return true;
}

bool LogQueue::empty() const {
  const std::lock_guard lock(mu_);
  return entries_.empty();
}

void LogQueue::close() {
  {
    const std::lock_guard lock(mu_);
    closed_ = true;
  }
  hasEntries_.notify_all();
  hasRoom_.notify_all();
}

}  // namespace common
