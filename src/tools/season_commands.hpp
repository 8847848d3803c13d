#pragma once
// The season commands of artadvisor-admin: new-season, import and export. Each takes the
// arguments after the configuration flag (the command name first) and returns the exit status.
#include <string>
#include <vector>

namespace tools {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

bool IsSeasonCommand(const std::string& name);

// Runs the command; `argc`/`argv` are the process's, for the configuration loader.
int RunSeasonCommand(const std::vector<std::string>& args, int argc, char** argv);

// The usage lines of these commands.
const char* SeasonUsage();

}  // namespace tools
