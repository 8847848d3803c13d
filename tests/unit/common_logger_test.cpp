/*
 * Checks the log from the page file up to the process-wide logger, mostly by reading back whole
 * files. An HtmlLogger opens a numbered file for the day, writes a header, adds the entries that
 * reach its threshold and ends the page with a footer on close. File output may lag behind a
 * write, so the cases flush or close before they read. The later cases cover the configured
 * process logger, which needs its configuration set before InitLogger, then rotation by size and a
 * file that cannot be written.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spdlog/pattern_formatter.h>
#include <unistd.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/html_log.hpp"
#include "common/log_file_sink.hpp"
#include "common/logger.hpp"
#include "config/config.hpp"
#include "record/time.hpp"

namespace common {
namespace {

namespace fs = std::filesystem;

// Has to match the written header byte for byte, blanks and line ends included, because files are
// compared whole. Only the date varies.
std::string ExpectedHeader(const std::string& date) {
  return R"(<!DOCTYPE html>
<html>
<head>
<meta charset="UTF-8">
<title>应用日志</title>
<style>
body { font-family: Consolas, monospace; background: #1e1e1e; color: #d4d4d4; padding: 20px; }
.log { margin: 2px 0; padding: 4px 8px; border-radius: 3px; }
.DEBUG { background: #2d2d2d; color: #9cdcfe; }
.INFO { background: #1e3a1e; color: #4ec9b0; }
.WARN { background: #3a3a1e; color: #dcdcaa; }
.ERROR { background: #3a1e1e; color: #f14c4c; }
.time { color: #808080; }
.level { font-weight: bold; width: 60px; display: inline-block; }
</style>
</head>
<body>
<h2>应用日志 - )" +
         date + R"(</h2>
<div id="logs">
)";
}

// There is no newline after the closing tag, so a page appended to an existing file starts right
// behind it.
constexpr const char* kFooter = "</div>\n</body>\n</html>";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Entries carry the current time; replace it so the lines can be compared whole.
std::string MaskTimes(const std::string& text) {
  static const std::regex stamp(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\])");
  return std::regex_replace(text, stamp, "[T]");
}

// The log directory is a "logs" folder inside a parent that does not exist either, so opening has
// to create both levels. Setup and teardown remove the parent, which gives each case an empty
// start and lets a case put a file in place of "logs".
class HtmlLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("artadvisor-log-" + std::to_string(::getpid())) / "logs";
    fs::remove_all(dir_.parent_path());
    date_ = record::LocalDate();
  }
  void TearDown() override { fs::remove_all(dir_.parent_path()); }

  fs::path dir_;
  std::string date_;
};

// The threshold is warn, so the info entry is dropped; the warning carries each character that
// HTML needs escaped.
TEST_F(HtmlLogFile, WritesHeaderEscapedEntriesAboveTheThresholdAndFooter) {
  auto logger = HtmlLogger::Open(dir_.string(), LevelValue("warn"), false);
  ASSERT_TRUE(logger) << logger.error().message;
  const fs::path expectedPath = dir_ / (date_ + "-1.html");
  EXPECT_EQ((*logger)->path(), expectedPath.string());

  (*logger)->write(Level::Info, "GET /api 200");
  (*logger)->write(Level::Warn, R"(path </script><b x="1"> & more)");
  (*logger)->write(Level::Error, "数据库错误");
  (*logger)->close();
  (*logger)->write(Level::Error, "after close");

  // Comparing the whole file also proves what is absent: neither the info entry nor the one
  // written after close appears, and nothing follows the footer.
  EXPECT_EQ(
      MaskTimes(ReadFile(expectedPath)),
      ExpectedHeader(date_) +
          R"(<div class="log WARN"><span class="time">[T]</span> <span class="level">[WARN]</span> path &lt;/script&gt;&lt;b x=&quot;1&quot;&gt; &amp; more</div>
<div class="log ERROR"><span class="time">[T]</span> <span class="level">[ERROR]</span> 数据库错误</div>
)" + kFooter);
}

// Entries are written in batches by a background thread and, past a size, by the writing
// thread itself: every entry must land once, each thread's in its order, before the footer;
// flush makes them readable without closing.
TEST_F(HtmlLogFile, EntriesFromManyThreadsLandOnceInOrderBeforeTheFooter) {
  auto logger = HtmlLogger::Open(dir_.string(), 0, false);
  ASSERT_TRUE(logger) << logger.error().message;
  const fs::path path = dir_ / (date_ + "-1.html");

  (*logger)->write(Level::Info, "first");
  (*logger)->flush();
  // Readable here only because flush returns after the entry has reached the file.
  EXPECT_NE(ReadFile(path).find("first</div>"), std::string::npos);

  constexpr int kThreads = 4;
  constexpr int kEntries = 3000;  // about 1 MB in all: several size-triggered writes too
  {
    // The vector joins its threads at the end of this block, so all 12000 entries are written
    // before close adds the footer.
    std::vector<std::jthread> writers;
    for (int t = 0; t < kThreads; ++t) {
      writers.emplace_back([&logger, t] {
        for (int i = 0; i < kEntries; ++i)
          (*logger)->write(Level::Info, fmt::format("t{}-{}", t, i));
      });
    }
  }
  (*logger)->close();

  const std::string file = ReadFile(path);
  ASSERT_TRUE(file.ends_with(kFooter));
  // Holds, for each thread, the number its next entry must carry.
  std::vector<int> next(kThreads, 0);
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    constexpr std::string_view kMark = "[INFO]</span> t";
    const auto at = line.find(kMark);
    // Skips the header, the footer and the entry "first", whose text does not begin with "t".
    if (at == std::string::npos) continue;
    const std::string text = line.substr(at + kMark.size());  // "<thread>-<i></div>"
    // One character is enough for the thread because there are fewer than ten. "2-17</div>" gives
    // thread 2, and the text from position 2 on is "17</div>".
    const int t = text[0] - '0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << line;
    // A lost, repeated or swapped entry breaks the count at once; only entries missing at the end
    // of a thread get past this and show in the final comparison.
    ASSERT_EQ(text.substr(2), std::to_string(next[t]) + "</div>") << line;
    ++next[t];
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kEntries));
}

TEST_F(HtmlLogFile, NumbersFilesByTheDaysCountAndAppendsToAnExistingOne) {
  fs::create_directories(dir_);
  // Numbers 1 and 3 present, 2 deleted: two matches give number 3, which already exists.
  std::ofstream(dir_ / (date_ + "-1.html")) << "one";
  std::ofstream(dir_ / (date_ + "-3.html")) << "three" << kFooter;
  std::ofstream(dir_ / "2001-01-01-1.html") << "other day";
  std::ofstream(dir_ / (date_ + "-1.txt")) << "not a page";

  auto logger = HtmlLogger::Open(dir_.string(), 0, false);
  ASSERT_TRUE(logger) << logger.error().message;
  // The other day's page and the .txt file do not count, so the number is 2 + 1 = 3.
  EXPECT_EQ((*logger)->path(), (dir_ / (date_ + "-3.html")).string());
  (*logger)->close();
  // The old content stays, its footer included, and a second complete page follows it.
  EXPECT_EQ(ReadFile(dir_ / (date_ + "-3.html")),
            std::string("three") + kFooter + ExpectedHeader(date_) + kFooter);

  // A trailing slash on the directory makes no double slash in the name, and a directory that does
  // not exist counts as holding no files, which gives number 1.
  EXPECT_EQ(LogFileName(dir_.string() + "/", date_), (dir_ / (date_ + "-3.html")).string());
  EXPECT_EQ(LogFileName((dir_ / "missing").string(), date_),
            (dir_ / "missing" / (date_ + "-1.html")).string());
}

TEST_F(HtmlLogFile, ConsoleEchoIsUnescaped) {
  auto logger = HtmlLogger::Open(dir_.string(), 0, true);
  ASSERT_TRUE(logger);
  ::testing::internal::CaptureStdout();
  (*logger)->write(Level::Info, "a <b>");
  // Read without flush or close: the echo is written during the call, and < and > stay as they
  // are.
  EXPECT_EQ(MaskTimes(::testing::internal::GetCapturedStdout()), "[T] [INFO] a <b>\n");
}

TEST_F(HtmlLogFile, DirectoryThatCannotBeMadeIsReported) {
  auto empty = HtmlLogger::Open("", 0, true);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "创建日志目录失败: mkdir : no such file or directory");

  fs::create_directories(dir_.parent_path());
  // A plain file now has the directory's name, so nothing can be created below it. The error names
  // this path, where creation stopped, and not the "sub" that was asked for.
  std::ofstream(dir_) << "a file where the directory should be";
  auto blocked = HtmlLogger::Open((dir_ / "sub").string(), 0, false);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().message,
            "创建日志目录失败: mkdir " + dir_.string() + ": not a directory");
}

// The process-wide logger opens once per process: each case runs in a child of its own.
TEST_F(HtmlLogFile, ProcessLoggerFollowsTheConfiguration) {
  // Runs in the child process. Exit checks see standard error only, so standard output is
  // redirected there first; otherwise the console echo could not be matched. CloseLogger comes
  // before the exit so that the footer is in the file when the parent reads it.
  const auto initAndLog = [](const std::string& dir) {
    ::dup2(2, 1);
    config::AppConfigRecord cfg;
    cfg.Log = {"warn", dir, true};
    config::SetAppConfig(cfg);
    InitLogger();
    InitLogger();  // a second call does nothing
    Info("dropped {}", 1);
    Warn("kept {}", 2);
    CloseLogger();
    std::exit(0);
  };
  // The pattern covers the whole output: the failure is reported once although InitLogger is
  // called twice, and the later Warn prints nothing.
  EXPECT_EXIT(initAndLog(""), ::testing::ExitedWithCode(0),
              "^创建日志目录失败: mkdir : no such file or directory\n$");
  const std::string path = (dir_ / (date_ + "-1.html")).string();
  // The path is announced once, then only the warning follows, since "warn" in the configuration
  // drops the info line.
  EXPECT_EXIT(initAndLog(dir_.string()), ::testing::ExitedWithCode(0),
              "^日志文件: " + path + "\n\\[[-0-9 :.]+\\] \\[WARN\\] kept 2\n$");
  const std::string file = ReadFile(path);
  EXPECT_EQ(file.find("dropped"), std::string::npos);
  EXPECT_NE(file.find("[WARN]</span> kept 2</div>"), std::string::npos);
  EXPECT_TRUE(file.ends_with(kFooter));
}

// Any other text, upper case included, falls back to 0, the debug level, so an unknown setting
// logs more rather than less.
TEST(LogLevels, OnlyTheLowerCaseNamesCount) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"debug", 0}, {"info", 1}, {"warn", 2}, {"error", 3},
               {"INFO", 0},  {"", 0},     {"fatal", 0}};
  for (const auto& c : cases) EXPECT_EQ(LevelValue(c.text), c.value) << c.text;
}

TEST(ProcessLogLine, HasTheDateTimePrefix) {
  ::testing::internal::CaptureStderr();
  ProcessLog("服务器已退出");
  const std::string line = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(
      std::regex_match(line, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} 服务器已退出\n)")))
      << line;
  // The fatal form ends the process with code 1, so it too runs in a child.
  EXPECT_EXIT(ProcessFatal("启动失败: x"), ::testing::ExitedWithCode(1), "启动失败: x");
}

}  // namespace
}  // namespace common

namespace common {
namespace {

// A log that one client fills (a long path on every request line) stops at its size limit: the
// day's files are numbered on, each closed one is a whole page, and only `keep` old ones stay.
TEST_F(HtmlLogFile, RotatesBySizeKeepingTheDailyNamesAndTheNewestFiles) {
  // Small against the roughly 400 KB written below, so the file has to be changed many times.
  constexpr std::uint64_t kMaxBytes = 8 * 1024;
  // An older day's file is pruned like the others.
  fs::create_directories(dir_);
  std::ofstream(dir_ / "2020-01-01-1.html") << "old";
  auto logger = HtmlLogger::Open(dir_.string(), 0, false, LogFormat::Html, {kMaxBytes, 2});
  ASSERT_TRUE(logger.ok()) << logger.error().message;
  const std::string padding(1000, 'x');
  for (int i = 0; i < 400; ++i) {
    (*logger)->write(Level::Info, "entry " + std::to_string(i) + " " + padding);
    // Ten entries are a little over 10 KB, more than the limit, so flushing this often makes
    // rotation happen in small steps instead of only after large collected writes.
    if (i % 10 == 0) (*logger)->flush();
  }
  (*logger)->close();

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u) << "the current file and two before it";
  std::uint64_t total = 0;
  for (const auto& file : files) {
    SCOPED_TRACE(file.string());
    const std::string text = ReadFile(file);
    total += text.size();
    EXPECT_TRUE(file.filename().string().starts_with(date_ + "-"));
    EXPECT_TRUE(text.starts_with(ExpectedHeader(date_)));
    EXPECT_TRUE(text.ends_with(kFooter)) << "every file, the rotated ones too, is a whole page";
  }
  // A file passes the limit by at most what one write collects (64 KiB).
  EXPECT_LE(total, 3 * (kMaxBytes + 64 * 1024));
  // Numbers only grow, whatever was pruned: the newest file is the highest-numbered one.
  const auto number = [&](const fs::path& p) {
    // Cuts off the date and its hyphen; stoi then stops at the dot, so "12.html" gives 12.
    return std::stoi(p.filename().string().substr(date_.size() + 1));
  };
  // The sorted order is no help here, as names sort as text and "-10" comes before "-9".
  const auto newest =
      *std::max_element(files.begin(), files.end(),
                        [&](const auto& a, const auto& b) { return number(a) < number(b); });
  // Three files remain, so a number above 3 shows that pruning does not make the count start
  // again.
  EXPECT_GT(number(newest), 3);
  EXPECT_NE(ReadFile(newest).find("entry 399 "), std::string::npos);
}

// A full disk is said once on standard error, not once per entry and not silently.
TEST(LogFileSinkWrite, AFailingFileIsReportedOnceOnStandardError) {
  // This Linux device opens normally but refuses every write with "no space left", which imitates
  // a full disk without filling one.
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  LogFileSink sink(fd, [] { return true; });
  sink.set_formatter(std::make_unique<spdlog::pattern_formatter>("%v"));
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; ++i) sink.log(spdlog::details::log_msg("t", spdlog::level::info, "entry"));
  const std::string said = testing::internal::GetCapturedStderr();
  std::size_t lines = 0;
  // Counts the reports by searching on from just behind the start of the last match.
  for (std::size_t at = said.find("应用日志写入失败"); at != std::string::npos;
       at = said.find("应用日志写入失败", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << said;
  EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
}

}  // namespace
}  // namespace common
