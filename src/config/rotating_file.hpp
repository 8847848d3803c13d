#pragma once
// An append-only file that rotates by size: when a write would take it past the limit, the file
// becomes <path>.1, an older <path>.1 becomes <path>.2 and so on, keeping at most `keep` of them.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace config {

class RotatingFile {
 public:
  // Opens (appending) `path`; `maxBytes` 0 never rotates.
  static base::Result<std::unique_ptr<RotatingFile>> Open(std::string path, std::uint64_t maxBytes,
                                                          int keep);
  ~RotatingFile();
  RotatingFile(const RotatingFile&) = delete;
  RotatingFile& operator=(const RotatingFile&) = delete;

  // Appends `text` whole to one file (a record is never split over two). Thread-safe.
  void write(std::string_view text);

 private:
  RotatingFile(std::string path, int fd, std::uint64_t size, std::uint64_t maxBytes, int keep);
  void rotate();

  std::mutex mu_;
  const std::string path_;
  int fd_;
  std::uint64_t size_;
  const std::uint64_t maxBytes_;
  const int keep_;
};

}  // namespace config
