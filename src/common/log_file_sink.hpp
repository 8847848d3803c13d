#pragma once
// The application log's file as a sink of its async logger. Entries are formatted on the log's
// writer thread and collected; the collected text goes to the file in one write once nothing
// more is queued (or much has been collected), and at every flush. Callers that must find their
// entries in the file wait for a flush by its number.
#include <spdlog/sinks/base_sink.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace common {

// How a full file is replaced by the next one.
struct LogRotation {
  std::uint64_t maxBytes = 0;     // a file past this size is closed and the next opened; 0: never
  std::function<int()> openNext;  // opens the next file with its header written; -1 on failure
  std::string trailer;            // written to a file before it is closed
};

class LogFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Takes over `fd`; `queueEmpty` tells whether entries wait behind the one being written.
  LogFileSink(int fd, std::function<bool()> queueEmpty, LogRotation rotation = {});
  ~LogFileSink() override;
  LogFileSink(const LogFileSink&) = delete;
  LogFileSink& operator=(const LogFileSink&) = delete;

  // Returns once `count` flushes have reached the file (flushes count from 1 in queue order).
  void awaitFlush(std::uint64_t count);
  // Writes what was collected and `trailer`, and closes the file; later entries are dropped.
  void close(std::string_view trailer);

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override;
  void flush_() override;

 private:
  void writeCollected();
  void rotate();
  // Writes to the file; the first failure of a run of them (a full disk) is said once on
  // standard error.
  void write(std::string_view data);

  int fd_;
  const std::function<bool()> queueEmpty_;
  const LogRotation rotation_;
  std::uint64_t size_ = 0;
  bool failing_ = false;
  spdlog::memory_buf_t collected_;
  std::mutex flushedMu_;
  std::condition_variable flushedChanged_;
  std::uint64_t flushed_ = 0;
};

}  // namespace common
