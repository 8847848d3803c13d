/*
 * Wraps the admin binary in a shell command, runs it with the given input and pairs its exit
 * status with whatever it printed.
 */
#include "support/admin_tool.hpp"

#include <filesystem>

#include "support/test_env.hpp"

namespace test_support {

std::ostream& operator<<(std::ostream& out, const ToolRun& run) {
  return out << "exit " << run.status << ":\n" << run.out;
}

ToolRun RunAdmin(const ServiceProcess& service, const std::string& args, const std::string& input) {
  namespace fs = std::filesystem;
  const fs::path tool = fs::path(BinaryPath()).parent_path() / "artadvisor-admin";
  const fs::path out = service.dir() / "admin.out";
  // `args` reaches the shell unquoted, so it can hold several words; timeout ends the tool after
  // 120 seconds, forcibly 5 seconds later.
  const std::string command = "timeout -k 5 120 " + ShellQuoted(tool.string()) + " -c " +
                              ShellQuoted(service.configPath().string()) + " " + args + " > " +
                              ShellQuoted(out.string()) + " 2>&1";
  const int status = RunWithInput(command, input);
  return {status < 0 ? -1 : status, ReadFileText(out)};
}

}  // namespace test_support
