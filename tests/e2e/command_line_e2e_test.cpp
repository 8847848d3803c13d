// The server binary's command line: help, version and the configuration check answer without
// serving; arguments it does not know are refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

namespace fs = std::filesystem;

// The outcome of one run. status holds the exit code, or stays -1 when the shell could not be
// started or did not exit normally, so it can never match an expected 0, 1 or 2.
struct BinaryRun {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs the binary with `args` (each single-quoted for the shell) in `dir`.
BinaryRun RunBinary(const fs::path& dir, const std::vector<std::string>& args) {
  // The && keeps the binary from running in the wrong directory: if cd fails, its exit status is
  // what the caller gets.
  std::string command = "cd '" + dir.string() + "' && '" + test_support::BinaryPath() + "'";
  for (const auto& a : args) command += " '" + a + "'";
  // popen captures standard output only, so standard error is merged into it. The empty input
  // keeps the binary from waiting on a terminal.
  command += " 2>&1 </dev/null";
  BinaryRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  // Drains the pipe to its end before pclose, so a long output cannot block the child on a full
  // pipe.
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    run.output.append(buffer.data(), n);
  const int raw = ::pclose(pipe);
  // pclose returns a wait status, not the exit code: on Linux exit code 2 arrives as 512 and is
  // decoded to 2 here.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Gives each test a scratch directory. The process id in its name keeps test processes running
// side by side from deleting each other's files.
class CommandLineE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("artadvisor-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // binary opens the file.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(CommandLineE2E, HelpAndVersionAnswerWithoutServing) {
  const BinaryRun help = RunBinary(dir_, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--check-config"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("-c FILE"), std::string::npos) << help.output;

  const BinaryRun version = RunBinary(dir_, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("artadvisor ")) << version.output;
  // The prefix and newline alone are 12 characters, so at least one more must be present.
  EXPECT_GT(version.output.size(), std::string("artadvisor \n").size());

  const BinaryRun unknown = RunBinary(dir_, {"--bogus"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.output.find("--bogus"), std::string::npos) << unknown.output;
}

TEST_F(CommandLineE2E, CheckConfigPrintsEveryProblemByKey) {
  const std::string good = test_support::TestConfigPath();
  // The section is appended to a good configuration, so its line number depends on that file's
  // length and the expected text leaves it out. This warning alone gives status 1.
  const std::string typo =
      Write("typo.yaml", test_support::ReadFileText(good) + "metrix:\n  enable: true\n");
  const std::string wrong =
      Write("wrong.yaml", "swagger: {user: d}\nserver:\n  prot: 80\n  max_connections: lots\n");
  const struct {
    const char* name;
    std::string file;
    int status;
    std::vector<std::string> lines;
  } cases[] = {
      {"clean", good, 0, {"配置检查通过"}},
      {"misspelled section",
       typo,
       1,
       {"warning: metrix: unknown key", "nearest known key: metrics"}},
      {"misspelled key and wrong type",
       wrong,
       1,
       {"warning: server.prot: unknown key (line 3); nearest known key: server.port",
        R"(error: server.max_connections: expected an integer, got "lots" (line 4))"}},
      {"unreadable", (dir_ / "missing.yaml").string(), 1, {"no such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BinaryRun run = RunBinary(dir_, {"--check-config", "-c", c.file});
    EXPECT_EQ(run.status, c.status) << run.output;
    for (const auto& line : c.lines)
      EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  }
}

}  // namespace

namespace {

TEST(StartUpE2E, UnknownKeysAreWarnedWithTheNearestKnownKey) {
  test_support::ServiceProcess service({.overrides = {{"sever.port", "8080"}}});
  EXPECT_NE(service.stdoutText().find("配置问题: warning: sever: unknown key (line"),
            std::string::npos)
      << service.stdoutText();
  // The newline pins the hint to the section itself; a hint of server.port would not match.
  EXPECT_NE(service.stdoutText().find("nearest known key: server\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(StartUpE2E, ServerHostSetsTheListenAddress) {
  test_support::ServiceProcess service({.overrides = {{"server.host", "127.0.0.1"}}});
  EXPECT_EQ(service.get("/healthz").status, 200);
  // An answer over loopback would also come from a server listening on all interfaces, so the
  // start-up line is checked for the address.
  EXPECT_NE(
      service.stderrText().find("服务器启动: http://127.0.0.1:" + std::to_string(service.port())),
      std::string::npos)
      << service.stderrText();
}

}  // namespace
