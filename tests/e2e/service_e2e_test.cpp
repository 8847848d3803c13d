// The built server over HTTP: framework 404s and redirects, the request log, CORS, the
// documentation behind basic authentication, graceful shutdown on SIGTERM/SIGINT, start-up
// failures and the SQL log file.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "record/json_value.hpp"
#include "support/http_client.hpp"
#include "support/service_process.hpp"

namespace {

using test_support::HeaderList;
using test_support::ServiceProcess;

constexpr const char* kOrigin = "http://app.example";
// Compared with whole bodies, so the service must add no trailing newline. IdleKeepAliveConnection
// also uses this text to recognise the end of its answer.
constexpr const char* kNotFoundBody = "404 page not found";
// Checked with ends_with: a graceful end leaves these bytes last in the HTML log, without even a
// newline after them, while a fatal start-up failure leaves them out.
constexpr const char* kHtmlFooter = "</div>\n</body>\n</html>";

// Built once, on the first call. Both checks below walk this one list, so a header that is
// expected with an Origin is also one whose absence is checked without it.
const std::vector<std::pair<std::string, std::string>>& CorsHeaders() {
  static const auto headers = test_support::ExpectedCorsHeaders(kOrigin);
  return headers;
}

// A missing header is compared as a placeholder, so the check fails with the header's name and the
// loop goes on to the others.
void ExpectCorsHeaders(const test_support::HttpResponse& res) {
  for (const auto& [name, value] : CorsHeaders()) {
    EXPECT_EQ(res.header(name).value_or("<absent>"), value) << name;
  }
}

// Only the names matter here: a listed header fails the check whatever value it has.
void ExpectNoCorsHeaders(const test_support::HttpResponse& res) {
  for (const auto& header : CorsHeaders()) EXPECT_FALSE(res.header(header.first)) << header.first;
}

// Splits on newlines only. A last line without a newline is still returned, a trailing newline
// adds no empty line, and empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The messages of the HTML log's entries, in file order (still HTML-escaped).
std::vector<std::string> LogMessages(const std::string& html) {
  static const std::string kLevelOpen = "<span class=\"level\">";
  static const std::string kEntryEnd = "</div>";
  std::vector<std::string> messages;
  for (const auto& line : Lines(html)) {
    const auto level = line.find(kLevelOpen);
    // Keeps only lines that begin a log entry and have a level; the page's head, styles and footer
    // drop out here.
    if (line.rfind("<div class=\"log ", 0) != 0 || level == std::string::npos) continue;
    // The search starts at the level's opening tag, so it finds the tag that closes the level and
    // not one that closes an earlier span of the same line.
    const auto start = line.find("</span> ", level);
    // An entry must close on the line it opened on. A message that runs over several lines is
    // therefore skipped whole, not returned cut short.
    if (start == std::string::npos || !line.ends_with(kEntryEnd)) continue;
    // The 8 is the length of the closing span tag with its space, and the entry's end tag takes 6
    // more. With start at 40 in a line of 100 characters, the message begins at 48 and is 100 - 6
    // - 40 - 8 = 46 characters long.
    messages.push_back(line.substr(start + 8, line.size() - kEntryEnd.size() - start - 8));
  }
  return messages;
}

// Index of the first standard-error line "YYYY/MM/DD HH:MM:SS <text>...", or nullopt.
std::optional<std::size_t> ProcessLogLine(const std::string& stderrText, const std::string& text) {
  static const std::regex kPrefix(R"([0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} )");
  const auto lines = Lines(stderrText);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The prefix is 20 characters: 10 for the date, a space, 8 for the time and a space. The size
    // test comes first because compare throws when its position lies beyond the end of the line.
    // `text` need only match the beginning of what follows, so callers can leave off variable
    // endings such as an error's details.
    if (line.size() > 20 && std::regex_match(line.substr(0, 20), kPrefix) &&
        line.compare(20, text.size(), text) == 0) {
      return i;
    }
  }
  return std::nullopt;
}

// Files in `dir` whose names match `pattern`.
std::vector<std::string> FilesMatching(const std::filesystem::path& dir,
                                       const std::string& pattern) {
  const std::regex re(pattern);
  std::vector<std::string> names;
  // With an error code, a directory that cannot be opened gives an empty iteration instead of an
  // exception, and the caller sees an empty list.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // The whole name has to match, so a pattern for the dated SQL log does not pick up a name with
    // something added before or after. The order of the result is whatever the directory iteration
    // gives.
    if (std::regex_match(name, re)) names.push_back(name);
  }
  return names;
}

// A keep-alive connection that has had one answer and then sits idle: a graceful shutdown
// must close it rather than wait for it.
class IdleKeepAliveConnection {
 public:
  // Does the full exchange before returning: connect, send one request, read its answer to the
  // end. Once constructed, the object stands for a connection with nothing in flight, which is the
  // state the shutdown test needs.
  explicit IdleKeepAliveConnection(int port)
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Bounds each recv at ten seconds. A service that never answers then ends in an exception from
    // the read loop and does not hang the test run.
    timeval tv{.tv_sec = 10, .tv_usec = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      fail("cannot connect");
    }
    // HTTP/1.1 keeps a connection open unless one side says otherwise, so leaving out a Connection
    // header is what makes this one keep-alive.
    const std::string request = "GET /api/nope HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
      fail("cannot send");
    }
    std::string answer;
    char buf[4096];
    // The answer may arrive in pieces, for example the header first and the body later, so the
    // test is on everything gathered so far. It relies on the body being the last thing sent.
    while (!answer.ends_with(kNotFoundBody)) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      // Zero means the server closed the connection, a negative value a timeout or an error.
      // Either way the connection is no use as an idle one.
      if (n <= 0) fail("no keep-alive answer: " + answer);
      answer.append(buf, static_cast<std::size_t>(n));
    }
  }
  ~IdleKeepAliveConnection() { ::close(fd_); }
  // A copy would hold the same descriptor, and the second destructor would close a number that may
  // by then belong to something else.
  IdleKeepAliveConnection(const IdleKeepAliveConnection&) = delete;
  IdleKeepAliveConnection& operator=(const IdleKeepAliveConnection&) = delete;

 private:
  // The destructor does not run for a throwing constructor.
  [[noreturn]] void fail(const std::string& what) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error(what);
  }

  int fd_;
};

// Holds a listening socket on all interfaces, so that the service cannot bind that port.
class PortHolder {
 public:
  // The port in the address stays 0, so bind lets the kernel pick a free one, and getsockname then
  // reads back which it was. The calls are chained with ||, so each runs only if those before it
  // succeeded.
  PortHolder() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // Read and written by getsockname: it must hold the buffer's size before the call.
    socklen_t len = sizeof addr;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      throw std::runtime_error("cannot hold a port");
    }
    // The kernel reports the port in network byte order; port() gives it in host order, as
    // ServiceProcess is given it.
    port_ = ntohs(addr.sin_port);
  }
  ~PortHolder() { ::close(fd_); }
  PortHolder(const PortHolder&) = delete;
  PortHolder& operator=(const PortHolder&) = delete;
  [[nodiscard]] int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// ---------------------------------------------------------------------------------------------

TEST(ServiceE2E, UnmatchedRequestsGetThePlainTextNotFoundAndAreLogged) {
  ServiceProcess service;
  struct Case {
    std::string method, path;
  };
  // An unknown path outside /api with a method the web app does not answer (its GET is the
  // app's page), one under /api (no guard sees it), and a registered path with the wrong method
  // (there is no 405).
  const std::vector<Case> cases = {
      {"POST", "/nope"}, {"GET", "/api/nope"}, {"PUT", "/api/sys/auth/login"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    const auto res = service.call(c.method, c.path);
    EXPECT_EQ(res.status, 404);
    EXPECT_EQ(res.body, kNotFoundBody);
    EXPECT_EQ(res.header("Content-Type").value_or("").rfind("text/plain", 0), 0u);
  }

  // The requests run one after another, so waiting for the last one's line is enough for all
  // three. A case added at the end of the table has to be named here instead.
  ASSERT_TRUE(service.waitForLog("PUT /api/sys/auth/login 404 "));
  // "%s %s %d %v %s": method, path, status, duration (1.2345ms, 850µs), client IP (the dual-stack
  // listener sees an IPv4-mapped peer; the log shows its dotted form).
  const std::regex line(R"((GET|PUT|POST) (\S+) 404 [0-9.]+(ns|µs|ms|s) 127\.0\.0\.1)");
  std::vector<std::string> logged;
  for (const auto& message : LogMessages(service.htmlLog())) {
    std::smatch m;
    // The whole message must match, which leaves out start-up messages and any other status. A
    // message for GET on /api/nope with a 404 is reduced to "GET /api/nope". Comparing the full
    // list afterwards also catches a request logged twice or out of order.
    if (std::regex_match(message, m, line)) logged.push_back(m[1].str() + " " + m[2].str());
  }
  EXPECT_EQ(logged,
            (std::vector<std::string>{"POST /nope", "GET /api/nope", "PUT /api/sys/auth/login"}));
}

TEST(ServiceE2E, TrailingSlashIsRedirectedBeforeAnyMiddleware) {
  ServiceProcess service;
  struct Case {
    std::string method, path;
    int status;
    std::string location;
  };
  // The GET gets 301, but the POST gets 307, which obliges the client to repeat the same method
  // and body at the new location; after a 301 many clients would switch to GET.
  const std::vector<Case> cases = {
      {"POST", "/api/sys/auth/login/", 307, "/api/sys/auth/login"},
      {"GET", "/api/sys/auth/info/", 301, "/api/sys/auth/info"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    // The Origin is sent on purpose. Without it the CORS headers would be missing anyway, and
    // their absence would not show that the redirect came before the middleware.
    const auto res = service.call(c.method, c.path, {{"Origin", kOrigin}});
    EXPECT_EQ(res.status, c.status);
    EXPECT_EQ(res.header("Location").value_or("<absent>"), c.location);
    ExpectNoCorsHeaders(res);
  }

  // Entries are written before their answers go out, so once a later request shows up in the
  // log, a line for the redirects would be there too.
  service.get("/api/after-redirects");
  ASSERT_TRUE(service.waitForLog("GET /api/after-redirects 404 "));
  for (const auto& message : LogMessages(service.htmlLog())) {
    // Both redirected paths contain this prefix, so one search covers both cases.
    EXPECT_EQ(message.find("/api/sys/auth/"), std::string::npos) << message;
  }
}

TEST(ServiceE2E, CorsHeadersFollowTheOriginAndOptionsIsAnswered204) {
  ServiceProcess service;
  struct Case {
    std::string path;
    bool withOrigin;
  };
  // A registered API route, an unknown path and the documentation behind basic authentication:
  // the preflight is answered before any guard.
  const std::vector<Case> preflights = {{"/api/sys/auth/login", true},
                                        {"/some/unknown/path", true},
                                        {"/swagger/index.html", true},
                                        {"/api/zq/anything", false}};
  for (const auto& c : preflights) {
    SCOPED_TRACE("OPTIONS " + c.path);
    const HeaderList headers =
        c.withOrigin ? HeaderList{{"Origin", kOrigin}, {"Access-Control-Request-Method", "POST"}}
                     : HeaderList{};
    const auto res = service.call("OPTIONS", c.path, headers);
    EXPECT_EQ(res.status, 204);
    EXPECT_EQ(res.body, "");
    if (c.withOrigin) {
      ExpectCorsHeaders(res);
    } else {
      ExpectNoCorsHeaders(res);
    }
    EXPECT_TRUE(service.waitForLog("OPTIONS " + c.path + " 204 "));
  }

  {
    SCOPED_TRACE("GET 404 with Origin");
    // The headers are not limited to preflights or to successful answers: an error answer carries
    // them too when the request names an Origin.
    const auto res = service.get("/api/nope", {{"Origin", kOrigin}});
    EXPECT_EQ(res.status, 404);
    ExpectCorsHeaders(res);
  }
  {
    SCOPED_TRACE("GET 404 without Origin");
    const auto res = service.get("/api/nope");
    EXPECT_EQ(res.status, 404);
    ExpectNoCorsHeaders(res);
  }
}

TEST(ServiceE2E, DocumentationNeedsBasicAuthentication) {
  ServiceProcess service(
      {.overrides = {{"swagger.user", "e2e-docs"}, {"swagger.password", "e2e-docs-pass"}}});
  const std::string good = test_support::BasicAuthorization("e2e-docs", "e2e-docs-pass");

  struct Case {
    std::string name, path;
    HeaderList headers;
  };
  // The rows that send a header get one part wrong and keep the rest plausible: the password, the
  // user, or the scheme, where the right password is sent as a Bearer token.
  const std::vector<Case> refused = {
      {"no credentials", "/swagger/index.html", {}},
      {"wrong password",
       "/swagger/index.html",
       {{"Authorization", test_support::BasicAuthorization("e2e-docs", "wrong")}}},
      {"wrong user",
       "/swagger/doc.json",
       {{"Authorization", test_support::BasicAuthorization("someone", "e2e-docs-pass")}}},
      {"not basic", "/swagger/doc.json", {{"Authorization", "Bearer e2e-docs-pass"}}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto res = service.get(c.path, c.headers);
    EXPECT_EQ(res.status, 401);
    // This challenge is what makes a browser ask for a user name and password, so the status alone
    // is not enough.
    EXPECT_EQ(res.header("WWW-Authenticate").value_or(""),
              "Basic realm=\"Authorization Required\"");
  }

  const auto page = service.get("/swagger/index.html", {{"Authorization", good}});
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type").value_or("").rfind("text/html", 0), 0u);
  EXPECT_NE(page.body.find("swagger-ui"), std::string::npos);

  const auto doc = service.get("/swagger/doc.json", {{"Authorization", good}});
  ASSERT_EQ(doc.status, 200);
  const auto parsed = record::ParseJson(doc.body);
  ASSERT_TRUE(parsed.ok()) << doc.body.substr(0, 200);
  const record::JsonValue& json = parsed.value();
  // Follows the keys one level at a time from the document's root and gives nullptr at the first
  // one missing. The pointer leads into `parsed`, so it is valid only as long as that lives.
  const auto at = [&](std::initializer_list<std::string_view> path) -> const record::JsonValue* {
    const record::JsonValue* v = &json;
    for (auto key : path) {
      if (v = v->find(key); v == nullptr) return nullptr;
    }
    return v;
  };
  // The two placeholders differ so that a failed comparison tells a missing key from a value of
  // another type.
  const auto text = [&](std::initializer_list<std::string_view> path) -> std::string {
    const record::JsonValue* v = at(path);
    if (v == nullptr) return "<absent>";
    return v->isString() ? v->asString() : "<not a string>";
  };
  EXPECT_EQ(text({"swagger"}), "2.0");
  EXPECT_EQ(text({"basePath"}), "/api");
  EXPECT_EQ(text({"info", "title"}), "艺考志愿管理系统 API");
  EXPECT_EQ(text({"info", "description"}), "提供用户认证、院校专业、历年招生、计算专业的管理接口");
  EXPECT_EQ(text({"securityDefinitions", "Bearer", "type"}), "apiKey");
  EXPECT_EQ(text({"securityDefinitions", "Bearer", "name"}), "Authorization");
  EXPECT_EQ(text({"securityDefinitions", "Bearer", "in"}), "header");
  // Built from the route table: a registered route is described under its path below /api.
  const record::JsonValue* tags = at({"paths", "/sys/auth/login", "post", "tags"});
  // The tests run left to right, so the pointer is checked before its type and the type before its
  // contents. It must be an ASSERT, since the next line reads the first element.
  ASSERT_TRUE(tags != nullptr && tags->isArray() && !tags->asArray().empty()) << doc.body;
  EXPECT_EQ(tags->asArray()[0].isString() ? tags->asArray()[0].asString() : "", "认证");
}

// The parameter is the number of the signal sent to the service.
class ServiceShutdownE2E : public ::testing::TestWithParam<int> {};

TEST_P(ServiceShutdownE2E, SignalShutsDownGracefully) {
  ServiceProcess service;
  // Needs a name: a temporary would be closed at the end of this statement. As a local it stays
  // open on the client's side until the test ends, so the service has to close it itself to exit.
  const IdleKeepAliveConnection idle(service.port());
  ASSERT_TRUE(service.waitForLog("GET /api/nope 404 "));

  EXPECT_TRUE(service.stop(GetParam()).exitedWith(0)) << service.stderrText();

  const std::string err = service.stderrText();
  const auto stopping = ProcessLogLine(err, "正在关闭服务器...");
  const auto exited = ProcessLogLine(err, "服务器已退出");
  ASSERT_TRUE(stopping && exited) << err;
  // Compares line positions, not timestamps, which have a resolution of one second and would often
  // be equal.
  EXPECT_LT(*stopping, *exited);

  const std::string out = service.stdoutText();
  EXPECT_NE(out.find("数据库连接已关闭\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Redis连接已关闭\n"), std::string::npos) << out;

  const std::string html = service.htmlLog();
  EXPECT_TRUE(html.ends_with(kHtmlFooter))
      << html.substr(html.size() > 200 ? html.size() - 200 : 0);
  const auto messages = LogMessages(html);
  // Guards the index below: size() is unsigned, so with fewer than two messages size() - 2 would
  // wrap round to a huge number.
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[messages.size() - 2], "正在关闭服务器...");
  EXPECT_EQ(messages.back(), "========== 应用关闭 ==========");
}

INSTANTIATE_TEST_SUITE_P(Signals, ServiceShutdownE2E, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                           // GoogleTest appends this to the test's name, which may hold only
                           // letters, digits and underscores.
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// One row of the start-up failure table. Rows name only the fields they need and the rest take the
// defaults given here. Designated initialisers must follow the order of declaration, so moving a
// field means changing the rows too.
struct StartupFailure {
  std::string name{};
  std::vector<std::pair<std::string, std::string>> overrides{};
  std::optional<std::string> configArgument{};
  bool occupyPort = false;
  std::string fatalLine{};        // the process-log line, by its beginning
  std::string stdoutText{};       // printed before the failure (empty: not checked)
  bool startLinesLogged = false;  // "服务器启动: ..." reached standard error before the failure
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StartupFailure& c, std::ostream* out) {
  *out << c.name;
}

class ServiceStartupFailureE2E : public ::testing::TestWithParam<StartupFailure> {};

TEST_P(ServiceStartupFailureE2E, EndsWithStatus1AndItsFatalLine) {
  const StartupFailure& c = GetParam();
  // Declared before the service so that the port is already taken when the process starts, and is
  // released only after the service object is destroyed.
  std::optional<PortHolder> holder;
  if (c.occupyPort) holder.emplace();
  // The process is expected to end before it is ready, so the test must not wait for it to listen.
  ServiceProcess service({.overrides = c.overrides,
                          .port = holder ? holder->port() : 0,
                          .configArgument = c.configArgument,
                          .waitUntilListening = false});

  const auto status = service.waitForExit(std::chrono::seconds(15));
  // Must be an ASSERT, because the next line dereferences the status.
  ASSERT_TRUE(status) << "still running; stderr:\n" << service.stderrText();
  EXPECT_TRUE(status->exitedWith(1)) << *status;

  const std::string err = service.stderrText();
  EXPECT_TRUE(ProcessLogLine(err, c.fatalLine)) << err;
  EXPECT_EQ(ProcessLogLine(err, "服务器启动: ").has_value(), c.startLinesLogged) << err;
  if (!c.stdoutText.empty()) {
    EXPECT_NE(service.stdoutText().find(c.stdoutText), std::string::npos) << service.stdoutText();
  }
  // A fatal end writes no footer.
  EXPECT_FALSE(service.htmlLog().ends_with(kHtmlFooter));
}

// The rows also pin the order of start-up. The database is connected before Redis fails, Redis is
// connected before the empty Swagger user or the taken port ends the run, and only the taken port
// comes after the start line. Each name becomes part of a test name, so it must be unique and free
// of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ServiceStartupFailureE2E,
    ::testing::Values(StartupFailure{.name = "RedisUnreachable",
                                     .overrides = {{"redis.addr", "127.0.0.1:1"}},
                                     .fatalLine = "Redis连接失败:",
                                     .stdoutText = "数据库连接成功\n"},
                      StartupFailure{.name = "DatabaseUnreachable",
                                     .overrides = {{"database.port", "1"}},
                                     .fatalLine = "数据库连接失败:"},
                      StartupFailure{.name = "PortTaken",
                                     .occupyPort = true,
                                     .fatalLine = "启动失败: ",
                                     .stdoutText = "Redis连接成功\n",
                                     .startLinesLogged = true},
                      StartupFailure{.name = "EmptySwaggerUser",
                                     .overrides = {{"swagger.user", "''"}},
                                     .fatalLine = "启动失败: ",
                                     .stdoutText = "Redis连接成功\n"},
                      // A file named with -c that cannot be read ends start-up at once.
                      StartupFailure{
                          .name = "MissingConfigFile",
                          .configArgument = "missing.yaml",
                          .fatalLine = "读取配置文件失败: open missing.yaml:",
                          .stdoutText = "正在加载配置文件: missing.yaml\n读取配置文件失败: "}),
    [](const auto& info) { return info.param.name; });

// The parameter is the value given to database.log_mode.
class ServiceSqlLogE2E : public ::testing::TestWithParam<bool> {};

TEST_P(ServiceSqlLogE2E, SqlLogFileFollowsLogMode) {
  const bool logMode = GetParam();
  ServiceProcess service({.overrides = {{"database.log_mode", logMode ? "true" : "false"}}});
  ASSERT_EQ(service.get("/api/nope").status, 404);
  // The service has ended before its directory is read, so no log file can still appear.
  ASSERT_TRUE(service.stop().exitedWith(0)) << service.stderrText();

  const auto html = FilesMatching(service.logDir(), R"([0-9]{4}-[0-9]{2}-[0-9]{2}-1\.html)");
  ASSERT_EQ(html.size(), 1u);
  const auto sql = FilesMatching(service.logDir(), R"(sql-[0-9]{4}-[0-9]{2}-[0-9]{2}\.log)");
  if (!logMode) {
    // With the mode off the file must not exist at all; an empty one would fail too.
    EXPECT_TRUE(sql.empty());
    return;
  }
  ASSERT_EQ(sql.size(), 1u);
  // Both files are named with the start-up date.
  EXPECT_EQ(sql[0].substr(4, 10), html[0].substr(0, 10));
}

INSTANTIATE_TEST_SUITE_P(LogMode, ServiceSqlLogE2E, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

}  // namespace

namespace {

// The embedded web app: its page at "/" and at any app path, asked again every time; its
// content-hashed assets kept for good; a stale asset name is a 404, not the page.
TEST(ServiceE2E, WebAppIsServedAtRootWithItsCaching) {
  ServiceProcess service;
  const auto root = service.get("/");
  ASSERT_EQ(root.status, 200);
  EXPECT_EQ(root.header("Content-Type").value_or(""), "text/html; charset=utf-8");
  EXPECT_EQ(root.header("Cache-Control").value_or(""), "no-cache");
  // The raw string needs its own delimiter: the pattern contains a closing parenthesis followed by
  // a quote, which would end a plain raw string early. The group captures the path without the
  // quotes.
  const std::regex script(R"re(src="(/assets/[^"]+\.js)")re");
  std::smatch m;
  // `m` refers to characters inside root.body, so `root` has to live until the asset has been
  // requested.
  ASSERT_TRUE(std::regex_search(root.body, m, script)) << root.body;

  const auto deep = service.get("/forms/123");
  EXPECT_EQ(deep.status, 200);
  // The same page comes back for a path only the web app knows, so a reload or a saved link deep
  // in the app works.
  EXPECT_EQ(deep.body, root.body);

  const auto asset = service.get(m[1].str());
  EXPECT_EQ(asset.status, 200);
  EXPECT_EQ(asset.header("Content-Type").value_or(""), "application/javascript; charset=utf-8");
  // 31536000 seconds are 365 days. That long a life fits only names that change with their
  // content; the page that lists them is sent with no-cache above.
  EXPECT_EQ(asset.header("Cache-Control").value_or(""), "public, max-age=31536000, immutable");

  EXPECT_EQ(service.get("/assets/index-stale.js").status, 404);
  // Unknown paths below /api keep the plain 404, unlike /forms/123, so an API client never gets
  // the app's HTML page for a mistyped route.
  EXPECT_EQ(service.get("/api/nope").body, kNotFoundBody);
}

}  // namespace
