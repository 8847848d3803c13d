#pragma once
// Runs the built artadvisor binary as a child process for e2e tests.
//
//   test_support::ServiceProcess service({.overrides = {{"rate_limit.enable", "true"}}});
//   auto res = service.get("/api/nope", {{"Origin", "http://a.example"}});
//   EXPECT_EQ(res.status, 404);
//   EXPECT_TRUE(service.waitForLog("GET /api/nope 404"));
//   EXPECT_TRUE(service.stop(SIGTERM).exitedWith(0));
//
// Each instance gets a fresh temporary directory holding its configuration (a copy of the test
// configuration with a free port and log.dir = <dir>/logs, then the overrides), its logs and
// the captured standard output and error; the binary runs with that directory as working
// directory. The destructor kills a child that is still running and removes the directory,
// unless the test failed (then the path is printed so the files can be read).
#include <sys/types.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/http_client.hpp"

namespace test_support {

struct ServiceOptions {
  // Edits of the test configuration, applied in order after port and log.dir: a dotted key path
  // and a YAML value text, e.g. {"security.enable", "true"}, {"security.admins", "[admin, boss]"},
  // {"swagger.user", "''"}, {"redis.addr", "127.0.0.1:1"}.
  std::vector<std::pair<std::string, std::string>> overrides{};
  // server.port to configure; 0 picks a free port.
  int port = 0;
  // When set, the binary gets "-c <this>" instead of the generated file (e.g. a missing file).
  std::optional<std::string> configArgument{};
  // Wait until the port accepts connections before the constructor returns; turn off for runs
  // that are expected to fail during start-up.
  bool waitUntilListening = true;
  std::chrono::milliseconds startTimeout = std::chrono::seconds(10);
};

// How the child ended: an exit code, or the signal that killed it.
struct ExitStatus {
  int code = -1;   // exit code; -1 when killed by a signal
  int signal = 0;  // terminating signal; 0 when it exited
  [[nodiscard]] bool exitedWith(int expected) const { return signal == 0 && code == expected; }
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

class ServiceProcess {
 public:
  // Starts the binary. Throws std::runtime_error when it cannot be started or, with
  // waitUntilListening, when it exits or does not listen within startTimeout (its standard error
  // is part of the message).
  explicit ServiceProcess(ServiceOptions options = {});
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] const std::filesystem::path& dir() const { return dir_; }
  [[nodiscard]] std::filesystem::path logDir() const { return dir_ / "logs"; }
  [[nodiscard]] std::filesystem::path configPath() const { return dir_ / "config.yaml"; }

  // One request to the service (see SendHttp).
  HttpResponse send(const HttpRequest& request) const;
  HttpResponse get(const std::string& target, HeaderList headers = {}) const;
  HttpResponse call(const std::string& method, const std::string& target, HeaderList headers = {},
                    std::string body = {}) const;

  // True while the child has not exited (reaps it when it has).
  bool running();
  // Waits for the child to end; nullopt when it is still running after `timeout`.
  std::optional<ExitStatus> waitForExit(std::chrono::milliseconds timeout);
  // Sends `signal` and waits for the exit; after `timeout` the child is killed with SIGKILL
  // (the status then shows signal 9). Returns the recorded status when it had already ended.
  ExitStatus stop(int signal = SIGTERM,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Captured standard output and standard error so far.
  [[nodiscard]] std::string stdoutText() const;
  [[nodiscard]] std::string stderrText() const;
  // The HTML application log in logDir() (the run's only *.html file); empty path / text when
  // there is none.
  [[nodiscard]] std::filesystem::path htmlLogPath() const;
  [[nodiscard]] std::string htmlLog() const;
  // Polls the HTML log until it contains `text`; false when it still does not after `timeout`.
  bool waitForLog(std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

 private:
  void spawn(const std::string& configArgument);
  void waitListening(std::chrono::milliseconds timeout);
  bool reap(bool block);

  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_;
};

// A port on which nothing listens right now (bound to port 0 and released).
int FreePort();
// Reads a whole file; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

}  // namespace test_support
