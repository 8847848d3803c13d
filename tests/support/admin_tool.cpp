#include "support/admin_tool.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "support/test_env.hpp"

namespace test_support {

std::string ShellQuoted(const std::string& s) {
  std::string out = "'";
  for (char ch : s) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

std::ostream& operator<<(std::ostream& out, const ToolRun& run) {
  return out << "exit " << run.status << ":\n" << run.out;
}

ToolRun RunAdmin(const ServiceProcess& service, const std::string& args, const std::string& input) {
  namespace fs = std::filesystem;
  const fs::path tool = fs::path(BinaryPath()).parent_path() / "artadvisor-admin";
  const fs::path out = service.dir() / "admin.out";
  const std::string command = "timeout -k 5 120 " + ShellQuoted(tool.string()) + " -c " +
                              ShellQuoted(service.configPath().string()) + " " + args + " > " +
                              ShellQuoted(out.string()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return {};
  std::fwrite(input.data(), 1, input.size(), pipe);
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, ReadFileText(out)};
}

}  // namespace test_support
