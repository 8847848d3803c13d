#include "common/logger.hpp"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "base/html.hpp"
#include "common/html_log.hpp"
#include "common/log_context.hpp"
#include "config/config.hpp"
#include "record/time.hpp"

namespace common {

namespace {

constexpr std::array<const char*, 4> kLevelNames = {"DEBUG", "INFO", "WARN", "ERROR"};
constexpr std::array<const char*, 4> kLevelTexts = {"debug", "info", "warn", "error"};

const char* LevelName(Level level) {
  return kLevelNames[static_cast<std::size_t>(level)];
}

// The system's error text in lower case ("no such file or directory").
std::string ErrorText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

// Writes all of `data` with as few write calls as the kernel allows (one for a regular file).
void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // write errors of the log are ignored
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

// mkdir -p with rwxr-xr-x; the error names the directory that could not be made.
base::Status MakeDirectories(const std::string& dir) {
  std::size_t pos = 0;
  for (;;) {
    pos = dir.find('/', pos + 1);
    const std::string prefix = dir.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0755) != 0) {
      const int err = errno;
      struct stat st {};
      const bool isDir = ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      if (!(err == EEXIST && isDir)) {
        return base::Fail("mkdir " + prefix + ": " + ErrorText(err == EEXIST ? ENOTDIR : err));
      }
    }
    if (pos == std::string::npos) return {};
  }
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  std::string out = dir;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out != "/") out.push_back('/');
  return out + name;
}

// ---- the HTML pieces ----

std::string Header(const std::string& date) {
  return "<!DOCTYPE html>\n"
         "<html>\n"
         "<head>\n"
         "<meta charset=\"UTF-8\">\n"
         "<title>应用日志</title>\n"
         "<style>\n"
         "body { font-family: Consolas, monospace; background: #1e1e1e; color: #d4d4d4; "
         "padding: 20px; }\n"
         ".log { margin: 2px 0; padding: 4px 8px; border-radius: 3px; }\n"
         ".DEBUG { background: #2d2d2d; color: #9cdcfe; }\n"
         ".INFO { background: #1e3a1e; color: #4ec9b0; }\n"
         ".WARN { background: #3a3a1e; color: #dcdcaa; }\n"
         ".ERROR { background: #3a1e1e; color: #f14c4c; }\n"
         ".time { color: #808080; }\n"
         ".level { font-weight: bold; width: 60px; display: inline-block; }\n"
         "</style>\n"
         "</head>\n"
         "<body>\n"
         "<h2>应用日志 - " +
         date +
         "</h2>\n"
         "<div id=\"logs\">\n";
}

constexpr std::string_view kFooter = "</div>\n</body>\n</html>";

// date-N.<extension> with N = 1 + the files of that date and extension.
std::string NumberedFileName(const std::string& dir, const std::string& date,
                             std::string_view extension) {
  std::size_t existing = 0;
  glob_t matches{};
  if (::glob(JoinPath(dir, fmt::format("{}*.{}", date, extension)).c_str(), 0, nullptr, &matches) ==
      0) {
    existing = matches.gl_pathc;
  }
  ::globfree(&matches);
  return JoinPath(dir, fmt::format("{}-{}.{}", date, existing + 1, extension));
}

std::unique_ptr<HtmlLogger>& DefaultLogger() {
  static std::unique_ptr<HtmlLogger> logger;
  return logger;
}

}  // namespace

// ---- HtmlLogger ----

// A request writes its log line into memory; the file gets the lines in batches, so that no
// request waits for a write system call (or a slow disk) of its own.
constexpr auto kWriteInterval = std::chrono::milliseconds(20);
// Past this much queued text the entry's writer writes it out itself: memory stays bounded when
// the disk cannot keep up.
constexpr std::size_t kMaxQueuedBytes = 256 * 1024;

HtmlLogger::HtmlLogger(Key, int fd, std::string path, int level, bool console, LogFormat format)
    : fd_(fd),
      path_(std::move(path)),
      level_(level),
      console_(console),
      format_(format),
      writer_([this] { writeLoop(); }) {}

HtmlLogger::~HtmlLogger() {
  stopWriter();
  std::unique_lock lock(mu_);
  writeQueued(lock);
  const std::lock_guard file(fileMu_);
  if (fd_ >= 0) ::close(fd_);
}

void HtmlLogger::writeLoop() {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;  // whoever stops the writer writes what is left
    // The first entry woke us; let the entries of the next moments join its batch.
    wake_.wait_for(lock, kWriteInterval, [this] { return stopping_; });
    writeQueued(lock);
  }
}

void HtmlLogger::writeQueued(std::unique_lock<std::mutex>& lock) {
  if (queued_.empty() || fd_ < 0) return;
  std::string batch;
  batch.swap(queued_);
  const int fd = fd_;
  std::unique_lock file(fileMu_);
  lock.unlock();
  WriteAll(fd, batch);
  file.unlock();  // before mu_ again: mu_ is always taken first
  lock.lock();
}

void HtmlLogger::stopWriter() {
  {
    const std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
}

void HtmlLogger::flush() {
  std::unique_lock lock(mu_);
  writeQueued(lock);
}

base::Result<std::unique_ptr<HtmlLogger>> HtmlLogger::Open(const std::string& dir, int level,
                                                           bool console, LogFormat format) {
  if (auto made = MakeDirectories(dir); !made) {
    return base::Fail("创建日志目录失败: " + made.error().message);
  }
  const std::string date = record::LocalDate();
  const bool html = format == LogFormat::Html;
  std::string path = html ? LogFileName(dir, date) : NumberedFileName(dir, date, "jsonl");
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return base::Fail("创建日志文件失败: open " + path + ": " + ErrorText(errno));
  if (html) WriteAll(fd, Header(date));
  return std::make_unique<HtmlLogger>(Key{}, fd, std::move(path), level, console, format);
}

void HtmlLogger::write(const LogEntry& entry) {
  if (static_cast<int>(entry.level) < level_) return;
  std::unique_lock lock(mu_);
  if (fd_ < 0) return;
  const std::string timestamp = record::LocalDateTimeMillis();
  const char* name = LevelName(entry.level);
  const bool wasIdle = queued_.empty();
  if (format_ == LogFormat::Json) {
    queued_ += FormatJsonLine(LocalTimeRfc3339Millis(), name, entry);
  } else {
    // The request id stands before the level, so the message keeps its place after it.
    const std::string requestId =
        entry.requestId.empty()
            ? std::string()
            : fmt::format("<span class=\"rid\">[{}]</span> ", base::EscapeHtml(entry.requestId));
    fmt::format_to(std::back_inserter(queued_),
                   "<div class=\"log {}\"><span class=\"time\">[{}]</span> {}<span "
                   "class=\"level\">[{}]</span> {}</div>\n",
                   name, timestamp, requestId, name, base::EscapeHtml(entry.message));
  }
  // Warnings and errors go out at once (with what was queued before them): they are rare, and
  // wanted in the file when something has just gone wrong.
  if (queued_.size() >= kMaxQueuedBytes || entry.level >= Level::Warn) {
    writeQueued(lock);
  } else if (wasIdle) {
    wake_.notify_one();
  }
  if (console_) {
    const std::string requestId =
        entry.requestId.empty() ? std::string() : fmt::format("[{}] ", entry.requestId);
    const std::string line =
        fmt::format("[{}] [{}] {}{}\n", timestamp, name, requestId, entry.message);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
}

void HtmlLogger::close() {
  stopWriter();
  std::unique_lock lock(mu_);
  writeQueued(lock);
  if (fd_ < 0) return;
  const std::lock_guard file(fileMu_);  // a batch still being written goes first
  if (format_ == LogFormat::Html) WriteAll(fd_, kFooter);
  ::close(fd_);
  fd_ = -1;
}

// ---- the process-wide logger ----

void InitLogger() {
  static std::once_flag once;
  std::call_once(once, [] {
    const config::LogConfig& cfg = config::AppConfig().Log;
    auto opened =
        HtmlLogger::Open(cfg.Dir, LevelValue(cfg.Level), cfg.Console, LogFormatOf(cfg.Format));
    if (!opened) {
      fmt::print("{}\n", opened.error().message);
      std::fflush(stdout);
      return;
    }
    DefaultLogger() = std::move(*opened);
    fmt::print("日志文件: {}\n", DefaultLogger()->path());
    std::fflush(stdout);
  });
}

// The logger object stays alive after closing so that a late entry is dropped, not a crash.
void CloseLogger() {
  if (DefaultLogger()) DefaultLogger()->close();
}

void WriteLog(Level level, std::string message) {
  if (const auto& logger = DefaultLogger())
    logger->write(LogEntry{level, message, CurrentRequestId()});
}

void WriteRequestLog(Level level, std::string message, const RequestLogFields& fields) {
  if (const auto& logger = DefaultLogger())
    logger->write(LogEntry{level, message, CurrentRequestId(), &fields});
}

int LevelValue(const std::string& text) {
  for (std::size_t i = 0; i < kLevelTexts.size(); ++i)
    if (text == kLevelTexts[i]) return static_cast<int>(i);
  return 0;
}

std::string LogFileName(const std::string& dir, const std::string& date) {
  return NumberedFileName(dir, date, "html");
}

// ---- the process log on standard error ----

void ProcessLog(std::string_view text) {
  std::string line = record::LocalDateTimeSlashes();
  line.push_back(' ');
  line.append(text);
  if (line.back() != '\n') line.push_back('\n');
  std::fflush(stdout);  // keep the order of lines when both streams go to one place
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void ProcessFatal(std::string_view text) {
  ProcessLog(text);
  if (const auto& logger = DefaultLogger()) logger->flush();
  // Like a fatal log call elsewhere: end at once, without running static destructors while
  // other threads (the server, the worker pool) may still use the objects they would destroy.
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace common
