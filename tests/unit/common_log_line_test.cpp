// What the log shows of a request: masked query strings, the JSON Lines entry, the request id
// on the lines written while a request runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/html_log.hpp"
#include "common/log_context.hpp"
#include "common/log_line.hpp"
#include "common/query_mask.hpp"
#include "record/json_value.hpp"

namespace common {
namespace {

namespace fs = std::filesystem;

// Each query is compared whole after masking, so the order, the separators and the harmless values
// must come through byte for byte. The rows also fix how names are judged: newPassword,
// access_token and X-Sign are masked, while keyword and design stay although they contain "key"
// and "sign". A plain substring search would hide those two.
TEST(QueryMask, CredentialValuesAreMaskedTheRestKeptAsSent) {
  const struct {
    const char* query;
    const char* logged;
  } cases[] = {
      {"", ""},
      {"page=2&size=10", "page=2&size=10"},
      {"password=hunter2", "password=***"},
      {"user=a&newPassword=x%20y&access_token=abc&page=1",
       "user=a&newPassword=***&access_token=***&page=1"},
      {"X-Sign=deadbeef&client_secret=s&api_key=k&sessionId=9",
       "X-Sign=***&client_secret=***&api_key=***&sessionId=***"},
      {"pass%77ord=x", "pass%77ord=***"},  // an escaped name is judged decoded
      {"keyword=art&design=1&token", "keyword=art&design=1&token"},  // no value to hide
      {"a=1&&b", "a=1&&b"},
  };
  // The rows carry no name, so a failure prints the query itself.
  for (const auto& c : cases) {
    EXPECT_EQ(MaskQuery(c.query), c.logged) << c.query;
  }
}

// The line is compared as text rather than parsed, because the order of the keys and the closing
// newline are part of the format.
TEST(JsonLogLine, CarriesTheRequestFactsAsKeys) {
  // The entry below only points at these facts, so they must stay alive until the line is
  // formatted.
  const RequestLogFields request{.method = "GET",
                                 .path = "/api/user/major/list",
                                 .query = "page=1&token=***",
                                 .status = 404,
                                 .latencyMs = 12.3456,
                                 .clientIp = "10.0.0.7",
                                 .userId = "1001"};
  // The latency 12.3456 is expected as 12.345: it is cut to three decimals, since rounding would
  // give 12.346.
  const std::string line = FormatJsonLine(
      "2025-06-01T09:30:00.123+08:00", "WARN",
      LogEntry{Level::Warn, "GET /api/user/major/list?page=1&token=*** 404 \"quoted\"", "rid-1",
               &request});
  // The writer escapes '&' (and '<', '>') so that a line is safe inside HTML too.
  EXPECT_EQ(line, R"({"time":"2025-06-01T09:30:00.123+08:00","level":"WARN",)"
                  R"("message":"GET /api/user/major/list?page=1\u0026token=*** 404 \"quoted\"",)"
                  R"("request_id":"rid-1","method":"GET","path":"/api/user/major/list",)"
                  R"("query":"page=1\u0026token=***","status":404,"latency_ms":12.345,)"
                  R"("client_ip":"10.0.0.7","user_id":"1001"})"
                  "\n");

  // Outside a request only what is known: no empty keys.
  EXPECT_EQ(FormatJsonLine("T", "INFO", LogEntry{Level::Info, "started"}),
            "{\"time\":\"T\",\"level\":\"INFO\",\"message\":\"started\"}\n");
  // Exactly three fraction digits and a numeric offset such as +08:00 are required; a bare "Z" for
  // UTC would not match.
  const std::regex rfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match(LocalTimeRfc3339Millis(), rfc3339)) << LocalTimeRfc3339Millis();
}

// A path with %0a must not write a second, forged line; invalid bytes must not break the file.
TEST(LogLineText, ControlCharactersAndInvalidBytesAreWrittenEscaped) {
  // A newline, tab or carriage return gets its short escape and other control bytes become \x with
  // two hex digits. Bytes that form no whole UTF-8 character are escaped one by one: \xe4\xb8 is
  // the start of a three-byte character, so both bytes are written out. Complete characters stay
  // readable.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"GET /nope 404", "GET /nope 404"},
      {"GET /a\n[2027-01-01 00:00:00.000] [INFO] forged",
       "GET /a\\n[2027-01-01 00:00:00.000] [INFO] forged"},
      {"tab\tcr\r bell\x07 del\x7f", "tab\\tcr\\r bell\\x07 del\\x7f"},
      {"bad \xff\xfe byte", "bad \\xff\\xfe byte"},
      {"cut \xe4\xb8", "cut \\xe4\\xb8"},
      {"中文 and 🎨", "中文 and 🎨"},
  };
  for (const auto& c : cases) EXPECT_EQ(common::EscapeForLogLine(c.in), c.out) << c.in;

  // One entry goes through both formatters, since each has to keep a message on a single line by
  // itself.
  const common::LogEntry entry{common::Level::Warn, "GET /a\n<b>x</b>", "", nullptr};
  const std::string console = common::FormatConsoleLine("2027-01-03 10:00:00.000", "WARN", entry);
  // The one newline allowed is the terminator; a second would be the newline of the message,
  // written raw.
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
  EXPECT_NE(console.find("GET /a\\n<b>x</b>"), std::string::npos) << console;
  const std::string html = common::FormatHtmlEntry("2027-01-03 10:00:00.000", "WARN", entry);
  EXPECT_EQ(std::count(html.begin(), html.end(), '\n'), 1) << html;
  // The HTML form applies both escapes: the newline becomes a visible \n and the markup becomes
  // entities, with neither escaped twice.
  EXPECT_NE(html.find("GET /a\\n&lt;b&gt;x&lt;/b&gt;"), std::string::npos) << html;
}

// Leaving a scope brings back the id that was there before it, so the inner scope returns to
// "outer" and only the end of the outer one returns to the empty id.
TEST(RequestIdScope, NamesTheRequestWhileItRunsAndNests) {
  EXPECT_EQ(CurrentRequestId(), "");
  {
    const RequestIdScope outer("outer");
    EXPECT_EQ(CurrentRequestId(), "outer");
    {
      const RequestIdScope inner("inner");
      EXPECT_EQ(CurrentRequestId(), "inner");
    }
    EXPECT_EQ(CurrentRequestId(), "outer");
  }
  EXPECT_EQ(CurrentRequestId(), "");
}

// Gives each case a log directory of its own, named by process id and test name, so that cases
// running in parallel processes do not count or number each other's files. Clearing it before the
// case as well removes what an earlier process with the same id left behind.
class LogFileFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("log-format-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // A file that cannot be opened reads as an empty text, which the comparisons then report.
  static std::string Read(const fs::path& p) {
    std::ifstream in(p);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  fs::path dir_;
};

// Threshold 1 is info, so the debug entry must not reach the file.
TEST_F(LogFileFormats, JsonLinesFileHoldsOneObjectPerEntry) {
  auto logger = HtmlLogger::Open(dir_.string(), 1, false, LogFormat::Json);
  ASSERT_TRUE(logger) << logger.error().message;
  EXPECT_TRUE((*logger)->path().ends_with("-1.jsonl")) << (*logger)->path();
  (*logger)->write(LogEntry{Level::Debug, "below the threshold"});
  (*logger)->write(LogEntry{Level::Error, "数据库错误 <b>", "rid-9"});
  (*logger)->close();

  const std::string text = Read((*logger)->path());
  // One newline means one entry, and also that this format has no header or footer around its
  // lines; either would make the text below unparsable.
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  auto json = record::ParseJson(text);
  ASSERT_TRUE(json.ok()) << text;
  EXPECT_EQ(json->find("level")->asString(), "ERROR");
  EXPECT_EQ(json->find("message")->asString(), "数据库错误 <b>");
  EXPECT_EQ(json->find("request_id")->asString(), "rid-9");
}

// Entries reach the file on the log's own thread: every fact of a request line must arrive
// with its entry (empty ones still left out), and the console line shows the request id.
TEST_F(LogFileFormats, EntriesKeepTheirRequestFactsOnTheWayToTheFile) {
  // Threshold 0 lets the debug entry through, and the echo to the console is on so both outputs
  // can be checked from the same writes.
  auto logger = HtmlLogger::Open(dir_.string(), 0, true, LogFormat::Json);
  ASSERT_TRUE(logger) << logger.error().message;
  const RequestLogFields request{.method = "POST",
                                 .path = "/api/user/score/save-score",
                                 .query = "a=1&b=\"2\"",
                                 .status = 503,
                                 .latencyMs = 2.5,
                                 .clientIp = "::1",
                                 .userId = ""};
  const LogEntry entries[] = {
      {Level::Error, "POST /api/user/score/save-score?a=1 503", "rid-2", &request},
      {Level::Debug, "no request"},
      {Level::Info, "", "rid-3"},
  };
  ::testing::internal::CaptureStdout();
  // The captured output is read before the logger is closed, so the console line has to be written
  // by the write call itself.
  for (const auto& entry : entries) (*logger)->write(entry);
  const std::string console = ::testing::internal::GetCapturedStdout();
  (*logger)->close();

  // The expected text comes from the formatter that the previous cases check literally. What is
  // tested here is that no fact is lost or mixed up between write and file, not the format.
  std::string expected;
  for (const auto& entry : entries) expected += FormatJsonLine("T", LevelName(entry.level), entry);
  static const std::regex time(R"("time":"[^"]*")");
  EXPECT_EQ(std::regex_replace(Read((*logger)->path()), time, R"("time":"T")"), expected);
  static const std::regex stamp(R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\])");
  // Without a request id the brackets are left out altogether, and an empty message still leaves
  // the space that follows the id.
  EXPECT_EQ(std::regex_replace(console, stamp, "[T]"),
            "[T] [ERROR] [rid-2] POST /api/user/score/save-score?a=1 503\n"
            "[T] [DEBUG] no request\n"
            "[T] [INFO] [rid-3] \n");
}

// No format is passed, so this also holds the default to HTML. The id is escaped like the message:
// r<1> must not become a tag.
TEST_F(LogFileFormats, HtmlEntryShowsTheRequestIdBeforeTheLevel) {
  auto logger = HtmlLogger::Open(dir_.string(), 0, false);
  ASSERT_TRUE(logger);
  (*logger)->write(LogEntry{Level::Warn, "GET /x 404", "r<1>"});
  (*logger)->close();
  const std::string html = Read((*logger)->path());
  EXPECT_NE(
      html.find(
          R"(<span class="rid">[r&lt;1&gt;]</span> <span class="level">[WARN]</span> GET /x 404</div>)"),
      std::string::npos)
      << html;
}

}  // namespace
}  // namespace common
