#pragma once
// Running the command-line tool (artadvisor-admin) the way an operator does, with a running
// test service's configuration.
#include <ostream>
#include <string>

#include "support/service_process.hpp"
#include "support/shell_command.hpp"

namespace test_support {

struct ToolRun {
  int status = -1;
  std::string out;  // standard output and error
};
std::ostream& operator<<(std::ostream& out, const ToolRun& run);

// artadvisor-admin `args` with the service's configuration; `input` on standard input (then
// closed); at most two minutes.
ToolRun RunAdmin(const ServiceProcess& service, const std::string& args,
                 const std::string& input = "");

}  // namespace test_support
