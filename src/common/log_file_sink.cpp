#include "common/log_file_sink.hpp"

#include <unistd.h>

#include <utility>

#include "common/log_files.hpp"

namespace common {
namespace {

// Past this much collected text it is written even while entries are still queued: the
// writer thread is then behind, and the file should not be far behind it.
constexpr std::size_t kMaxCollectedBytes = 64 * 1024;

}  // namespace

LogFileSink::LogFileSink(int fd, std::function<bool()> queueEmpty)
    : fd_(fd), queueEmpty_(std::move(queueEmpty)) {}

LogFileSink::~LogFileSink() {
  writeCollected();
  if (fd_ >= 0) ::close(fd_);
}

void LogFileSink::awaitFlush(std::uint64_t count) {
  std::unique_lock lock(flushedMu_);
  flushedChanged_.wait(lock, [&] { return flushed_ >= count; });
}

void LogFileSink::close(std::string_view trailer) {
  const std::lock_guard lock(mutex_);
  if (fd_ < 0) return;
  writeCollected();
  WriteAll(fd_, trailer);
  ::close(fd_);
  fd_ = -1;
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& msg) {
  if (fd_ < 0) return;
  formatter_->format(msg, collected_);
  if (collected_.size() >= kMaxCollectedBytes || queueEmpty_()) writeCollected();
}

void LogFileSink::flush_() {
  writeCollected();
  {
    const std::lock_guard lock(flushedMu_);
    ++flushed_;
  }
  flushedChanged_.notify_all();
}

void LogFileSink::writeCollected() {
  if (fd_ >= 0 && collected_.size() > 0)
    WriteAll(fd_, std::string_view(collected_.data(), collected_.size()));
  collected_.clear();
}

}  // namespace common
