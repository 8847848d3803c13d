#pragma once
// The application log file behind the process-wide logger: an HTML page (the default) or JSON
// Lines. Usable on its own so that a logger can be opened over any directory (tests do this
// without touching the process one).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.hpp"
#include "common/log_line.hpp"
#include "common/logger.hpp"

namespace common {

class HtmlLogger {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Creates `dir` with its parents, opens (appending) today's next numbered file (.html, or
  // .jsonl for JSON Lines) and writes the page header. The error is the line to print
  // ("创建日志目录失败: ...").
  static base::Result<std::unique_ptr<HtmlLogger>> Open(const std::string& dir, int level,
                                                        bool console,
                                                        LogFormat format = LogFormat::Html);
  HtmlLogger(Key, int fd, std::string path, int level, bool console, LogFormat format);
  ~HtmlLogger();
  HtmlLogger(const HtmlLogger&) = delete;
  HtmlLogger& operator=(const HtmlLogger&) = delete;

  // One entry: dropped below the threshold; otherwise queued for the file (in order, written
  // by a background thread within a few milliseconds; at once for a warning or an error, or
  // when much is queued), then echoed on the console at once.
  void write(Level level, std::string_view message) { write(LogEntry{level, message}); }
  void write(const LogEntry& entry);
  // Writes out every queued entry now.
  void flush();
  // Writes the queued entries and the footer and closes the file; later entries are dropped.
  void close();

  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  void writeLoop();
  // Takes the queued entries and writes them; `lock` holds mu_ and is released while writing.
  void writeQueued(std::unique_lock<std::mutex>& lock);
  void stopWriter();

  std::mutex mu_;      // the queue, fd_ and the console
  std::mutex fileMu_;  // one write to the file at a time, taken while mu_ is held: file order
  std::condition_variable wake_;
  std::string queued_;
  bool stopping_ = false;
  int fd_;
  std::string path_;
  int level_;
  bool console_;
  LogFormat format_;
  std::thread writer_;  // last: starts once the members above exist
};

}  // namespace common
