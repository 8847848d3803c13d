#pragma once
// The application log file behind the process-wide logger: an HTML page (the default) or JSON
// Lines. Usable on its own so that a logger can be opened over any directory (tests do this
// without touching the process one).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "common/log_file_sink.hpp"
#include "common/log_line.hpp"
#include "common/logger.hpp"

namespace common {

// Past `maxBytes` (0: never) the log file is closed and the day's next numbered one opened; of
// the older files of the directory the newest `keep` stay.
struct LogSizeLimit {
  std::uint64_t maxBytes = 0;
  int keep = 0;
};

class HtmlLogger {
  struct Key {
    explicit Key() = default;
  };
  struct Writer;  // the async logger, its queue and thread, the sinks

 public:
  // Creates `dir` with its parents, opens (appending) today's next numbered file (.html, or
  // .jsonl for JSON Lines) and writes the page header. The error is the line to print
  // ("创建日志目录失败: ...").
  static base::Result<std::unique_ptr<HtmlLogger>> Open(const std::string& dir, int level,
                                                        bool console,
                                                        LogFormat format = LogFormat::Html,
                                                        LogSizeLimit size = {});
  HtmlLogger(Key, int fd, std::string path, int level, bool console, LogFormat format,
             LogRotation rotation);
  ~HtmlLogger();
  HtmlLogger(const HtmlLogger&) = delete;
  HtmlLogger& operator=(const HtmlLogger&) = delete;

  // One entry: dropped below the threshold; otherwise queued for the file (in order, written
  // by a background thread as soon as it gets to it; in the file before this returns for a
  // warning or an error), then echoed on the console at once.
  void write(Level level, std::string_view message) { write(LogEntry{level, message}); }
  void write(const LogEntry& entry);
  // Writes out every queued entry now.
  void flush();
  // Writes the queued entries and the footer and closes the file; later entries are dropped.
  void close();

  // The file opened first (rotation opens others after it).
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  // Returns once every entry queued before the call is in the file.
  void flushAndWait();

  const std::string path_;
  const int level_;
  const LogFormat format_;
  std::atomic<bool> closed_ = false;
  std::unique_ptr<Writer> writer_;
};

}  // namespace common
