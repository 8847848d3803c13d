/*
 * Decides from the arguments whether the process answers and exits or goes on to serve.
 * RunCommandLine scans from left to right: help and version end the scan at once, while a
 * configuration check is noted and run after the loop. Statuses are 0 for success, 1 for
 * configuration problems and 2 for a bad argument.
 */
#include "command_line.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string_view>

#include "config/config.hpp"
#include "ops/build_version.hpp"

namespace app {
namespace {

constexpr std::string_view kUsage =
    R"(Usage: artadvisor [-c FILE] [--check-config | --version | --help]

Serves the artadvisor HTTP API until SIGINT or SIGTERM.

Options:
  -c FILE, -config FILE  configuration file; without it GO_ENV (default "dev") picks
                         config.<env>.yaml, config/config.<env>.yaml or ../config/config.<env>.yaml
  --check-config         load and validate the configuration, print every problem (unknown keys
                         with the nearest known key, values of the wrong type, settings out of
                         range), then exit: 0 when there is none, 1 otherwise
  --version              print the version and exit
  -h, --help             print this help and exit
)";

int CheckConfig(int argc, const char* const* argv) {
  const std::string path = config::ChooseConfigPath(argc, argv);
  fmt::print("正在检查配置文件: {}\n", path);
  const auto problems = config::CheckConfigFile(path);
  for (const auto& problem : problems) fmt::print("{}\n", config::Describe(problem));
  if (problems.empty()) {
    fmt::print("配置检查通过\n");
    return 0;
  }
  fmt::print("配置检查未通过: {} 个问题\n", problems.size());
  return 1;
}

}  // namespace

std::optional<int> RunCommandLine(int argc, const char* const* argv) {
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      fmt::print("{}", kUsage);
      return 0;
    }
    if (arg == "--version") {
      fmt::print("artadvisor {}\n", ops::BuildVersion());
      return 0;
    }
    if (arg == "--check-config") {
      // Deferred so that a -c given later is still accepted and an unknown argument after it is
      // still refused.
      check = true;
    } else if ((arg == "-c" || arg == "-config") && i + 1 < argc) {
      // Skips the file name, which would otherwise be refused as unknown. A -c in last place has
      // no value and falls to the error branch.
      ++i;
    } else {
      fmt::print(stderr, "artadvisor: unknown argument \"{}\"\n\n{}", arg, kUsage);
      return 2;
    }
  }
  if (check) return CheckConfig(argc, argv);
  return std::nullopt;
}

}  // namespace app
