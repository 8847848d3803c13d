/*
 * Starts the server binary as a child process in a temporary directory, talks to it over HTTP and
 * clears up afterwards. The constructor derives a configuration from the test file, writes it,
 * forks and polls the port; the destructor kills and collects the child before it looks at
 * recorded answers and deletes files. Checks for the child's end go through reap(), which stores
 * the status once in exit_; when exit_ is set, the pid has been collected and must not be
 * signalled again. Output and logs pass through files that are read afresh on each call, so tests
 * can look at them while the child runs.
 */
#include "support/service_process.hpp"
#include "support/api_conformance.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/test_env.hpp"

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;
// Pause between attempts in the three polling loops. They test the deadline before sleeping, so a
// timeout can be overshot by about this much.
constexpr auto kPollInterval = std::chrono::milliseconds(20);

std::filesystem::path MakeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "artadvisor-e2e-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs a writable string, which then holds the
  // name of the created directory.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  return pattern;
}

// Sets a dotted key path in a YAML map, creating the maps on the way.
void SetPath(YAML::Node root, const std::string& dottedKey, const YAML::Node& value) {
  // A YAML::Node is a handle to shared data, so edits made through this copy land in the caller's
  // tree.
  YAML::Node node = root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = dottedKey.find('.', start);
    // For "server.port" the first pass has start 0 and dot 6 and cuts out "server"; the second
    // starts at 7, finds no dot and takes the rest, "port".
    const std::string key = dottedKey.substr(start, dot == std::string::npos ? dot : dot - start);
    if (dot == std::string::npos) {
      node[key] = value;
      return;
    }
    // reset() rebinds the handle; plain assignment would overwrite the parent's value.
    YAML::Node child = node[key];
    node.reset(child);
    start = dot + 1;
  }
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // One check at the end covers a failed open as well as a failed write, because the stream keeps
  // its error state.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

bool AcceptsConnections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // A socket that cannot be created counts as "not listening", so the caller simply tries again
  // until its deadline.
  if (fd < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.signal != 0) return out << "killed by signal " << status.signal;
  return out << "exit code " << status.code;
}

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    // The reason is copied before close(), which may change errno.
    const std::string reason = std::strerror(errno);
    ::close(fd);
    throw std::runtime_error("cannot find a free port: " + reason);
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // For a file that did not open, this only sets the fail bit of the string stream, and the result
  // is an empty text.
  text << in.rdbuf();
  return text.str();
}

ServiceProcess::ServiceProcess(ServiceOptions options) : dir_(MakeTempDir()) {
  try {
    YAML::Node root = YAML::LoadFile(TestConfigPath());
    // Later edits replace earlier ones under the same key: first the port and log directory, then
    // the thread count from the environment, then the test's overrides.
    SetPath(root, "server.port", YAML::Node(options.port != 0 ? options.port : FreePort()));
    SetPath(root, "log.dir", YAML::Node(logDir().string()));
    // CI runs the e2e group once more with another thread count (ARTADVISOR_TEST_IO_THREADS=4):
    // every behaviour must hold on one I/O thread and on several. A test's own override wins.
    if (const char* ioThreads = std::getenv("ARTADVISOR_TEST_IO_THREADS"); ioThreads != nullptr)
      SetPath(root, "server.io_threads", YAML::Load(ioThreads));
    for (const auto& [key, valueText] : options.overrides)
      SetPath(root, key, YAML::Load(valueText));
    // Read back from the tree instead of from options.port, since an override may have changed it.
    // With 0 or a value that is no number, requests go to 8080.
    const int configured = root["server"]["port"].as<int>(0);
    port_ = configured != 0 ? configured : 8080;
    YAML::Emitter emitter;
    emitter << root;
    WriteFile(configPath(), std::string(emitter.c_str()) + "\n");

    spawn(options.configArgument.value_or(configPath().string()));
    if (options.waitUntilListening) waitListening(options.startTimeout);
  } catch (...) {
    // The destructor does not run for a throwing constructor: clean up here.
    if (pid_ > 0 && !exit_) {
      ::kill(pid_, SIGKILL);
      reap(true);
    }
    // The error_code overload keeps a failed removal from throwing, so the original exception is
    // the one that gets out.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    throw;
  }
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0 && !exit_) {
    ::kill(pid_, SIGKILL);
    // Waiting here means the child no longer writes into the directory when it is removed, and no
    // zombie stays behind.
    reap(true);
  }
  // Every answer this service gave is one the API description describes.
  for (const auto& mismatch : ConformanceMismatches())
    ADD_FAILURE() << "the API description does not describe an answer: " << mismatch;
  // Asked after the mismatches are reported, so an undescribed answer also keeps the files.
  if (::testing::Test::HasFailure()) {
    std::cerr << "[service] files of the failed run kept in " << dir_.string() << "\n";
    return;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void ServiceProcess::spawn(const std::string& configArgument) {
  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  const std::string binary = BinaryPath();
  const std::string workDir = dir_.string();
  const std::string outPath = (dir_ / "stdout.txt").string();
  const std::string errPath = (dir_ / "stderr.txt").string();
  std::vector<std::string> args = {binary, "-c", configArgument};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change from here until execv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    // A test binary that dies without running destructors must not leave servers behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork and prctl, the death signal would never arrive; a different
    // parent pid reveals that case.
    if (::getppid() != parent) ::_exit(127);
    // Blocked and ignored signals are inherited through exec. Without this reset, settings of the
    // test runner could keep SIGTERM from stopping the server.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    // Exit code 126 marks failed preparation of the child; 127 marks a lost parent or a failed
    // execv.
    if (::chdir(workDir.c_str()) != 0) ::_exit(126);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::close_range(3, ~0U, 0);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
}

void ServiceProcess::waitListening(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // The child is checked before the port, so an early exit is reported at once with its output
    // instead of after the full timeout.
    if (!running()) {
      std::ostringstream message;
      message << "artadvisor ended during start-up (" << *exit_ << "); stderr:\n"
              << stderrText() << "stdout:\n"
              << stdoutText();
      throw std::runtime_error(message.str());
    }
    if (AcceptsConnections(port_)) return;
    if (Clock::now() >= deadline) {
      throw std::runtime_error("artadvisor does not listen on port " + std::to_string(port_) +
                               "; stderr:\n" + stderrText());
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool ServiceProcess::reap(bool block) {
  if (exit_) return true;
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  // With WNOHANG, waitpid returns 0 while the child is still running.
  if (r != pid_) return false;
  ExitStatus s;
  // A child that exits with 3 gives code 3 and signal 0; one killed by SIGKILL keeps code -1 and
  // gets signal 9.
  if (WIFEXITED(status)) s.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) s.signal = WTERMSIG(status);
  exit_ = s;
  return true;
}

bool ServiceProcess::running() {
  return !reap(false);
}

std::optional<ExitStatus> ServiceProcess::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!reap(false)) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return exit_;
}

ExitStatus ServiceProcess::stop(int signal, std::chrono::milliseconds timeout) {
  // A collected pid may already belong to another process, so no signal is sent once the status is
  // known.
  if (exit_) return *exit_;
  ::kill(pid_, signal);
  if (auto status = waitForExit(timeout)) return *status;
  ::kill(pid_, SIGKILL);
  reap(true);
  return *exit_;
}

HttpResponse ServiceProcess::send(const HttpRequest& request) const {
  HttpResponse response = SendHttp(port_, request);
  // get() and call() both end in this method, so their answers are recorded for the destructor's
  // check too.
  RecordAnswer(request, response);
  return response;
}

HttpResponse ServiceProcess::get(const std::string& target, HeaderList headers) const {
  return send({.method = "GET", .target = target, .headers = std::move(headers), .body = {}});
}

HttpResponse ServiceProcess::call(const std::string& method, const std::string& target,
                                  HeaderList headers, std::string body) const {
  return send(
      {.method = method, .target = target, .headers = std::move(headers), .body = std::move(body)});
}

std::string ServiceProcess::stdoutText() const {
  return ReadFileText(dir_ / "stdout.txt");
}
std::string ServiceProcess::stderrText() const {
  return ReadFileText(dir_ / "stderr.txt");
}

std::filesystem::path ServiceProcess::htmlLogPath() const {
  std::error_code ec;
  // With the error_code overload a missing log directory gives an empty range instead of an
  // exception, and waitForLog() can keep polling until the log appears.
  for (const auto& entry : std::filesystem::directory_iterator(logDir(), ec)) {
    if (entry.path().extension() == ".html") return entry.path();
  }
  return {};
}

std::string ServiceProcess::htmlLog() const {
  const auto path = htmlLogPath();
  return path.empty() ? std::string() : ReadFileText(path);
}

bool ServiceProcess::waitForLog(std::string_view text, std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (htmlLog().find(text) != std::string::npos) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace test_support
