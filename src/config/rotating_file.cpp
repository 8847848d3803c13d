/*
 * Appends text to a file through a raw descriptor and shifts the file into numbered copies when it
 * would outgrow its limit. Opening takes the existing file's size as the starting count, so the
 * limit holds across restarts. The mutex taken in write also covers rotate, which must not be
 * called without it.
 */
#include "config/rotating_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace config {
namespace {

int OpenForAppend(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

std::string Numbered(const std::string& path, int n) {
  return path + "." + std::to_string(n);
}

}  // namespace

base::Result<std::unique_ptr<RotatingFile>> RotatingFile::Open(std::string path,
                                                               std::uint64_t maxBytes, int keep) {
  const int fd = OpenForAppend(path);
  if (fd < 0)
    return base::Fail("open " + path + ": " +
                      std::error_code(errno, std::generic_category()).message());
  struct stat st {};
  const std::uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return std::unique_ptr<RotatingFile>(
      new RotatingFile(std::move(path), fd, size, maxBytes, keep < 1 ? 1 : keep));
}

RotatingFile::RotatingFile(std::string path, int fd, std::uint64_t size, std::uint64_t maxBytes,
                           int keep)
    : path_(std::move(path)), fd_(fd), size_(size), maxBytes_(maxBytes), keep_(keep) {}

RotatingFile::~RotatingFile() {
  if (fd_ >= 0) ::close(fd_);
}

void RotatingFile::write(std::string_view text) {
  const std::lock_guard lock(mu_);
  // With a limit of 100 and 90 bytes present, 10 more still fit, while 20 rotate first. An empty
  // file is not rotated, so a text longer than the limit still goes whole into one file.
  if (maxBytes_ > 0 && size_ > 0 && size_ + text.size() > maxBytes_) rotate();
  if (fd_ < 0) return;
  while (!text.empty()) {
    const ssize_t n = ::write(fd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a log that cannot be written must not stop the statement
    }
    // The system may accept only part of the text; the loop continues with the rest.
    text.remove_prefix(static_cast<std::size_t>(n));
    size_ += static_cast<std::uint64_t>(n);
  }
}

void RotatingFile::rotate() {
  ::close(fd_);
  // rename replaces its target, so the oldest kept file is dropped by the first step.
  for (int n = keep_ - 1; n >= 1; --n)
    std::rename(Numbered(path_, n).c_str(), Numbered(path_, n + 1).c_str());
  // The numbered files moved first, highest number first, so name 1 is free by now. With keep_ 3:
  // 2 becomes 3, 1 becomes 2, then the current file becomes 1.
  std::rename(path_.c_str(), Numbered(path_, 1).c_str());
  fd_ = OpenForAppend(path_);
  size_ = 0;
}

}  // namespace config
