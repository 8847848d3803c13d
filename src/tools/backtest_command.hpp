#pragma once
// artadvisor-admin backtest: replays a past year of a province as if it were the admission year
// (modules/recommend/backtest.hpp), prints how each probability model's bands came true and
// stores that in zq_model_calibration.
#include <string>
#include <vector>

namespace tools {

bool IsBacktestCommand(const std::string& name);

// Runs the command (`args` after the configuration flag, the command name first); `argc`/`argv`
// are the process's, for the configuration loader. Returns the exit status.
int RunBacktestCommand(const std::vector<std::string>& args, int argc, char** argv);

// The usage lines of the command.
const char* BacktestUsage();

}  // namespace tools
