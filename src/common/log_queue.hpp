#pragma once
// The entries waiting for the log's writer thread. Whoever logs appends under a short lock and
// wakes nobody unless the writer sleeps on an empty queue; the writer takes everything queued at
// once. A queue handing entries over one by one (the writer waking one waiting caller per entry)
// made the writer spend most of its time waking callers as soon as a burst filled the queue,
// which then stayed full: every request waited for the log.
#include <spdlog/common.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace common {

struct QueuedLogEntry {
  spdlog::log_clock::time_point time;
  spdlog::level::level_enum level = spdlog::level::info;
  std::string payload;
  std::uint64_t flush = 0;  // not 0: no entry, but the flush of that number
};

class LogQueue {
 public:
  // Past `capacity` entries (a slow disk) a new one waits for a free place: memory stays bounded.
  explicit LogQueue(std::size_t capacity) : capacity_(capacity) {}

  void push(spdlog::log_clock::time_point time, spdlog::level::level_enum level,
            std::string payload);
  // Queues a flush behind everything queued so far; its number counts from 1 in queue order.
  std::uint64_t pushFlush();

  // Moves everything queued into `out` (emptied first), waiting while nothing is; false once
  // the queue is closed and empty.
  bool takeAll(std::vector<QueuedLogEntry>& out);
  [[nodiscard]] bool empty() const;
  // Lets the writer drain what is queued and stop; later entries are dropped.
  void close();

 private:
  // False when the queue was closed (before or while waiting for room): the entry is dropped.
  bool append(QueuedLogEntry entry, std::unique_lock<std::mutex>& lock);

  const std::size_t capacity_;
  mutable std::mutex mu_;
  std::condition_variable hasEntries_;
  std::condition_variable hasRoom_;
  std::vector<QueuedLogEntry> entries_;
  std::uint64_t flushes_ = 0;
  std::size_t waitingForRoom_ = 0;
  bool writerWaiting_ = false;
  bool closed_ = false;
};

}  // namespace common
