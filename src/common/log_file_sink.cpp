#include "common/log_file_sink.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "common/log_files.hpp"
#include "common/logger.hpp"

namespace common {
namespace {

// Past this much collected text it is written even while entries are still queued: the
// writer thread is then behind, and the file should not be far behind it.
constexpr std::size_t kMaxCollectedBytes = 64 * 1024;
// After writing everything queued the thread rests this long before it takes the next entry.
// Waiting on the empty queue instead would have every request that logs wake it (a futex call
// and a context switch per line, a fifth of a 404's cost on one core); resting, it finds the
// lines of that moment queued together, and those who queue them wake nobody.
constexpr std::chrono::microseconds kGatherPause{1000};

std::uint64_t SizeOf(int fd) {
  struct stat st {};
  return fd >= 0 && ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

}  // namespace

LogFileSink::LogFileSink(int fd, std::function<bool()> queueEmpty, LogRotation rotation)
    : fd_(fd),
      queueEmpty_(std::move(queueEmpty)),
      rotation_(std::move(rotation)),
      size_(SizeOf(fd)) {}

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
  write(trailer);
  ::close(fd_);
  fd_ = -1;
}

void LogFileSink::sink_it_(const spdlog::details::log_msg& msg) {
  if (fd_ < 0) return;
  formatter_->format(msg, collected_);
  if (collected_.size() >= kMaxCollectedBytes) return writeCollected();
  if (queueEmpty_()) {
    writeCollected();
    std::this_thread::sleep_for(kGatherPause);
  }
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
  if (fd_ >= 0 && collected_.size() > 0) {
    if (rotation_.maxBytes > 0 && rotation_.openNext &&
        size_ + collected_.size() > rotation_.maxBytes)
      rotate();
    write(std::string_view(collected_.data(), collected_.size()));
  }
  collected_.clear();
}

void LogFileSink::rotate() {
  const int next = rotation_.openNext();
  if (next < 0) return;  // keep writing where we are rather than lose the entries
  write(rotation_.trailer);
  ::close(fd_);
  fd_ = next;
  size_ = SizeOf(fd_);
}

void LogFileSink::write(std::string_view data) {
  if (fd_ < 0 || data.empty()) return;
  const int err = WriteAll(fd_, data);
  if (err == 0) {
    size_ += data.size();
    failing_ = false;
    return;
  }
  if (failing_) return;
  failing_ = true;
  ProcessLog(std::string("应用日志写入失败，之后的日志可能丢失: ") + std::strerror(err));
}

}  // namespace common
