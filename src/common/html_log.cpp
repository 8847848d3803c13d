#include "common/html_log.hpp"

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <exception>
#include <thread>
#include <utility>
#include <vector>

#include "common/log_file_sink.hpp"
#include "common/log_files.hpp"
#include "common/log_formatters.hpp"
#include "common/log_payload.hpp"
#include "common/log_queue.hpp"
#include "record/time.hpp"

namespace common {
namespace {

// Entries waiting for the writer thread. When it falls this far behind (a slow disk), a new
// entry waits for a free place: memory stays bounded.
constexpr std::size_t kQueuedEntries = 1024;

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

}  // namespace

// The queue, the thread that empties it into the file sink, and the console. At the end the
// thread writes what is still queued, then the sink closes the file.
struct HtmlLogger::Writer {
  Writer(int fd, bool console, LogFormat format, LogRotation rotation)
      : queue(kQueuedEntries),
        file(std::make_shared<LogFileSink>(
            fd, [this] { return remainingInBatch == 0 && queue.empty(); }, std::move(rotation))) {
    file->set_formatter(
        MakeEntryFormatter(format == LogFormat::Json ? EntryForm::Json : EntryForm::Html));
    if (console) {
      echo = std::make_shared<spdlog::sinks::stdout_sink_mt>();
      echo->set_formatter(MakeEntryFormatter(EntryForm::Console));
    }
    thread = std::thread([this] { run(); });
  }
  ~Writer() {
    queue.close();
    thread.join();
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void run() {
    std::vector<QueuedLogEntry> batch;
    while (queue.takeAll(batch)) {
      remainingInBatch = batch.size();
      for (auto& entry : batch) {
        --remainingInBatch;
        try {
          if (entry.flush != 0) {
            file->flush();
          } else {
            file->log(
                spdlog::details::log_msg(entry.time, {}, kLoggerName, entry.level, entry.payload));
          }
        } catch (const std::exception& e) {
          // A formatter or the file failing must not end the thread that every caller waits on.
          ProcessLog(std::string("应用日志写入失败: ") + e.what());
        }
      }
    }
  }

  static constexpr std::string_view kLoggerName = "artadvisor";
  LogQueue queue;
  std::size_t remainingInBatch = 0;  // the writer thread's own
  std::shared_ptr<LogFileSink> file;
  std::shared_ptr<spdlog::sinks::sink> echo;  // the console, written on the caller's thread
  std::thread thread;
};

HtmlLogger::HtmlLogger(Key, int fd, std::string path, int level, bool console, LogFormat format,
                       LogRotation rotation)
    : path_(std::move(path)),
      level_(level),
      format_(format),
      writer_(std::make_unique<Writer>(fd, console, format, std::move(rotation))) {}

HtmlLogger::~HtmlLogger() = default;

base::Result<std::unique_ptr<HtmlLogger>> HtmlLogger::Open(const std::string& dir, int level,
                                                           bool console, LogFormat format,
                                                           LogSizeLimit size) {
  if (auto made = MakeLogDirectories(dir); !made) {
    return base::Fail("创建日志目录失败: " + made.error().message);
  }
  const bool html = format == LogFormat::Html;
  const std::string_view extension = html ? "html" : "jsonl";
  // Today's next file, its header written: at start-up and whenever the current one is full.
  auto open = [dir, html, extension](bool rotating) -> base::Result<std::pair<int, std::string>> {
    const std::string date = record::LocalDate();
    std::string path = rotating ? NextNumberedFileName(dir, date, extension)
                                : NumberedFileName(dir, date, extension);
    auto fd = OpenForAppend(path);
    if (!fd) return fd.error();
    if (html) WriteAll(*fd, Header(date));
    return std::pair{*fd, std::move(path)};
  };
  auto first = open(false);
  if (!first) return base::Fail("创建日志文件失败: " + first.error().message);
  LogRotation rotation{size.maxBytes,
                       [dir, extension, keep = size.keep, open] {
                         auto next = open(true);
                         if (!next) return -1;
                         // The new file and `keep` before it.
                         PruneNumberedFiles(dir, extension, keep + 1);
                         return next->first;
                       },
                       std::string(html ? kFooter : std::string_view())};
  return std::make_unique<HtmlLogger>(Key{}, first->first, std::move(first->second), level, console,
                                      format, std::move(rotation));
}

void HtmlLogger::write(const LogEntry& entry) {
  if (static_cast<int>(entry.level) < level_ || closed_) return;
  const auto level = SpdlogLevel(entry.level);
  std::string payload = PackEntry(entry);
  // The file entry and the console line show the same moment: when the entry was made.
  const auto now = spdlog::log_clock::now();
  writer_->queue.push(now, level, writer_->echo ? payload : std::move(payload));
  // Warnings and errors are in the file (with what was queued before them) when this returns:
  // they are rare, and wanted there when something has just gone wrong. The request line of a
  // client error (a 404, a refused login) is not: a stream of them is ordinary traffic, and
  // waiting for the file would hold the I/O thread that answered it for every one.
  const bool clientError =
      entry.request != nullptr && entry.request->status >= 400 && entry.request->status < 500;
  if (entry.level >= Level::Warn && !clientError) flushAndWait();
  if (writer_->echo) {
    writer_->echo->log(spdlog::details::log_msg(now, {}, Writer::kLoggerName, level, payload));
  }
}

void HtmlLogger::flush() {
  if (!closed_) flushAndWait();
}

void HtmlLogger::close() {
  if (closed_.exchange(true)) return;
  flushAndWait();
  writer_->file->close(format_ == LogFormat::Html ? kFooter : std::string_view());
}

void HtmlLogger::flushAndWait() {
  if (const std::uint64_t number = writer_->queue.pushFlush(); number != 0)
    writer_->file->awaitFlush(number);
}

}  // namespace common
