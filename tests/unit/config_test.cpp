/*
 * Checks how a configuration file is chosen, loaded and decoded. ChooseConfigPath takes a path
 * from the command line or else searches by GO_ENV; LoadConfig reads that file and replaces the
 * process-wide record, and ParseConfig decodes text without touching any file. Working directory,
 * environment and record are shared by the whole process, so the fixture restores the first two
 * and the tests that set the record clear it themselves.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "config/config.hpp"

namespace config {
namespace {

namespace fs = std::filesystem;

// Runs each case in its own directory tree <tmp>/root/work (the working directory) beside
// <tmp>/root/config, with GO_ENV under the test's control; restores both afterwards.
class ConfigFileChoice : public ::testing::Test {
 protected:
  // Saves the old state before changing it. The directory and variable must be in place before a
  // test body runs, since the search uses relative paths.
  void SetUp() override {
    oldCwd_ = fs::current_path();
    // Copied into a string because the pointer from getenv may not survive the unsetenv below.
    if (const char* env = std::getenv("GO_ENV")) oldEnv_ = env;
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    root_ = fs::temp_directory_path() / ("artadvisor-config-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, as a stray file would
    // change the search result.
    fs::remove_all(root_);
    fs::create_directories(root_ / "work" / "config");
    fs::create_directories(root_ / "config");
    fs::current_path(root_ / "work");
    ::unsetenv("GO_ENV");
  }
  // Leaves the tree before deleting it, so the process is not left in a directory that no longer
  // exists.
  void TearDown() override {
    fs::current_path(oldCwd_);
    fs::remove_all(root_);
    // An unset variable and one set to an empty text are different states, and each is put back as
    // it was.
    if (oldEnv_) {
      ::setenv("GO_ENV", oldEnv_->c_str(), 1);
    } else {
      ::unsetenv("GO_ENV");
    }
  }
  // Creates a file relative to the working directory.
  static void Touch(const std::string& path, const std::string& text = "") {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call reads it. It creates no directories; the ones used here come from SetUp.
    std::ofstream(path) << text;
  }
  // Takes the arguments without the program name and puts one in front, as in a real argv. The
  // list is passed by value, so the caller's copy stays unchanged.
  static std::string Choose(std::vector<const char*> args) {
    args.insert(args.begin(), "artadvisor");
    return ChooseConfigPath(static_cast<int>(args.size()), args.data());
  }

  fs::path oldCwd_;
  std::optional<std::string> oldEnv_;
  fs::path root_;
};

TEST_F(ConfigFileChoice, CommandLinePathWinsAndIsUsedUnchanged) {
  // This file would be found by the search, so the results below show that the search was not
  // used. The paths given do not exist and are returned all the same.
  Touch("config.dev.yaml");
  EXPECT_EQ(Choose({"-c", "conf/prod.yaml"}), "conf/prod.yaml");
  // The unknown -x is skipped, and of -config and -c the earlier one wins.
  EXPECT_EQ(Choose({"-x", "-config", "other.yaml", "-c", "third.yaml"}), "other.yaml");
}

TEST_F(ConfigFileChoice, OtherArgumentFormsFallBackToTheSearch) {
  Touch("config.dev.yaml");
  // A flag without a value, an empty value, a joined value, a double dash and a capital letter are
  // all passed over without an error.
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{{"-c"},
                                                                             {"--c", "x.yaml"},
                                                                             {"-c=x.yaml"},
                                                                             {"-C", "x.yaml"},
                                                                             {"--config", "x.yaml"},
                                                                             {"-c", ""}}) {
    EXPECT_EQ(Choose(args), "config.dev.yaml") << args.front();
  }
}

// Files are created from the lowest priority to the highest, so each new one takes over from those
// already there. The order of preference is the working directory, then config below it, then
// config beside it.
TEST_F(ConfigFileChoice, SearchesTheThreeCandidatesInOrder) {
  EXPECT_EQ(Choose({}), "config/config.dev.yaml");  // nothing exists: the default all the same

  ::setenv("GO_ENV", "prod", 1);
  // GO_ENV replaces the dev part of the name, and the default for a missing file follows it.
  EXPECT_EQ(Choose({}), "config/config.prod.yaml");
  Touch("../config/config.prod.yaml");
  EXPECT_EQ(Choose({}), "../config/config.prod.yaml");
  Touch("config/config.prod.yaml");
  EXPECT_EQ(Choose({}), "config/config.prod.yaml");
  Touch("config.prod.yaml");
  EXPECT_EQ(Choose({}), "config.prod.yaml");

  ::setenv("GO_ENV", "", 1);
  // An empty GO_ENV counts as unset: the name goes back to dev, and the prod files still present
  // are ignored.
  EXPECT_EQ(Choose({}), "config/config.dev.yaml");
}

TEST_F(ConfigFileChoice, MissingFileLeavesTheRecordZeroAndGoesOn) {
  AppConfigRecord before;
  // Port 1 is a marker that no default would produce, so finding it afterwards proves the record
  // was left alone.
  before.Server.Port = 1;
  SetAppConfig(before);  // LoadConfig only replaces the record when a file was decoded
  ::testing::internal::CaptureStdout();
  const char* argv[] = {"artadvisor"};
  LoadConfig(1, argv);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "正在加载配置文件: config/config.dev.yaml\n"
            "读取配置文件失败: open config/config.dev.yaml: no such file or directory, "
            "使用默认配置\n");
  EXPECT_EQ(AppConfig().Server.Port, 1);
  // Puts back a zero record, since the fixture does not restore it and later tests would see the
  // marker.
  SetAppConfig({});
}

TEST_F(ConfigFileChoice, LoadsTheChosenFile) {
  Touch("config.dev.yaml", "server:\n  port: 9090\nlog:\n  level: warn\n");
  ::testing::internal::CaptureStdout();
  const char* argv[] = {"artadvisor"};
  LoadConfig(1, argv);
  // The exact match also shows that a successful load prints nothing after the loading line.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "正在加载配置文件: config.dev.yaml\n");
  EXPECT_EQ(AppConfig().Server.Port, 9090);
  EXPECT_EQ(AppConfig().Log.Level, "warn");
  SetAppConfig({});
}

// A missing file is tolerated, but one that exists and cannot be decoded ends the process with
// code 1. The check runs in a child process, so the test program itself goes on.
TEST_F(ConfigFileChoice, UndecodableFileStopsTheProcess) {
  Touch("config.dev.yaml", "server:\n  port: [8080\n");
  const char* argv[] = {"artadvisor"};
  // Standard output goes to standard error inside the child so the message can be matched.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        LoadConfig(1, argv);
      },
      ::testing::ExitedWithCode(1), "解析配置文件失败: yaml-cpp: error at line");
}

// Gives each key a value other than its zero, so a key that is not decoded fails its own check.
// Both flow and block YAML styles are used.
TEST(ParseConfig, DecodesEveryKey) {
  auto cfg = ParseConfig(R"(
log: {level: info, dir: logs, console: true}
server:
  port: 8081
  trusted_proxies: ["10.0.0.0/8", 127.0.0.1]
security: {enable: true, header_key: X-Sign, secret_key: s3, admins: [admin, root]}
rate_limit:
  enable: true
  default: {interval: 60, max_requests: 100}
  rules:
    /api/login: {interval: 60, max_requests: 5}
    /api/user/: {interval: 1, max_requests: 2}
swagger: {user: doc, password: pw}
database:
  driver: mysql
  host: 127.0.0.1
  port: 3306
  database: art
  username: u
  password: p
  charset: utf8mb4
  max_idle_conns: 5
  max_open_conns: 20
  conn_max_lifetime: 2
  log_mode: true
redis: {addr: "127.0.0.1:6379", password: r, db: 3}
)");
  ASSERT_TRUE(cfg) << cfg.error().message;
  EXPECT_EQ(cfg->Log.Level, "info");
  EXPECT_EQ(cfg->Log.Dir, "logs");
  EXPECT_TRUE(cfg->Log.Console);
  EXPECT_EQ(cfg->Server.Port, 8081);
  // The unquoted address still reads as text, the same as the quoted range before it.
  EXPECT_EQ(cfg->Server.TrustedProxies, (std::vector<std::string>{"10.0.0.0/8", "127.0.0.1"}));
  EXPECT_TRUE(cfg->Security.Enable);
  EXPECT_EQ(cfg->Security.HeaderKey, "X-Sign");
  EXPECT_EQ(cfg->Security.SecretKey, "s3");
  EXPECT_EQ(cfg->Security.Admins, (std::vector<std::string>{"admin", "root"}));
  EXPECT_TRUE(cfg->RateLimit.Enable);
  EXPECT_EQ(cfg->RateLimit.Default.Interval, 60);
  EXPECT_EQ(cfg->RateLimit.Default.MaxRequests, 100);
  // The size is settled first because at() throws for a missing rule.
  ASSERT_EQ(cfg->RateLimit.Rules.size(), 2u);
  EXPECT_EQ(cfg->RateLimit.Rules.at("/api/login").MaxRequests, 5);
  // The trailing slash stays part of the rule's key.
  EXPECT_EQ(cfg->RateLimit.Rules.at("/api/user/").Interval, 1);
  EXPECT_EQ(cfg->Swagger.User, "doc");
  EXPECT_EQ(cfg->Swagger.Password, "pw");
  EXPECT_EQ(cfg->Database.Driver, "mysql");
  EXPECT_EQ(cfg->Database.Host, "127.0.0.1");
  EXPECT_EQ(cfg->Database.Port, 3306);
  EXPECT_EQ(cfg->Database.Database, "art");
  EXPECT_EQ(cfg->Database.Username, "u");
  EXPECT_EQ(cfg->Database.Password, "p");
  EXPECT_EQ(cfg->Database.Charset, "utf8mb4");
  EXPECT_EQ(cfg->Database.MaxIdleConns, 5);
  EXPECT_EQ(cfg->Database.MaxOpenConns, 20);
  EXPECT_EQ(cfg->Database.ConnMaxLifetime, 2);
  EXPECT_TRUE(cfg->Database.LogMode);
  EXPECT_EQ(cfg->Redis.Addr, "127.0.0.1:6379");
  EXPECT_EQ(cfg->Redis.Password, "r");
  EXPECT_EQ(cfg->Redis.DB, 3);
}

// Covers an empty document, unknown keys at the top and inside a section, and keys whose value is
// null, written as nothing or as ~. ParseConfig accepts them all, while CheckConfigText reports
// unknown keys as warnings.
TEST(ParseConfig, UnknownKeysAndEmptyValuesLeaveZero) {
  for (const char* text :
       {"", "extra:\n  a: 1\nserver:\n  other: x\n", "server:\n  port:\nlog: ~\n"}) {
    auto cfg = ParseConfig(text);
    ASSERT_TRUE(cfg) << text << cfg.error().message;
    EXPECT_EQ(cfg->Server.Port, 0);
    EXPECT_EQ(cfg->Log.Dir, "");
    EXPECT_TRUE(cfg->RateLimit.Rules.empty());
  }
}

// Where a message is given, its position points at the value: in "  port: abc" eight characters
// come first, so the column is 9. The cases with nullptr compare only the beginning. A document
// that is just text is refused, although an empty one is accepted.
TEST(ParseConfig, WrongTypesAndBrokenYamlAreErrors) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"server:\n  port: abc\n", "yaml-cpp: error at line 2, column 9: bad conversion"},
      {"log:\n  console: maybe\n", "yaml-cpp: error at line 2, column 12: bad conversion"},
      {"log: [a]\n", nullptr},
      {"log:\n  level: [a]\n", nullptr},
      {"security:\n  admins: root\n", nullptr},
      {"rate_limit:\n  rules:\n    /api: 5\n", nullptr},
      {"just text\n", nullptr},
      {"server: {port: 1\n", nullptr},
  };
  for (const auto& c : cases) {
    auto cfg = ParseConfig(c.text);
    ASSERT_FALSE(cfg) << c.text;
    EXPECT_TRUE(cfg.error().message.starts_with("yaml-cpp: error at line")) << cfg.error().message;
    // A null message must be skipped here, as it cannot be compared with a string.
    if (c.message != nullptr) {
      EXPECT_EQ(cfg.error().message, c.message);
    }
  }
}

}  // namespace
}  // namespace config
