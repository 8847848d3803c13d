#pragma once
// Running helper programs from e2e tests through the shell (artadvisor-admin, node scripts).
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace test_support {

inline std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

// Exit status of a finished shell command (wait status as pclose/system give it).
inline int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status)
                           : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Runs `command` through the shell, feeding `input` on standard input.
inline int RunWithInput(const std::string& command, const std::string& input) {
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return -1;
  std::fwrite(input.data(), 1, input.size(), pipe);
  return ExitCode(::pclose(pipe));
}

// Runs `command` through the shell and collects its standard output and error.
inline int RunCapturing(const std::string& command, std::string& output) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) output.append(buf, n);
  return ExitCode(::pclose(pipe));
}

}  // namespace test_support
