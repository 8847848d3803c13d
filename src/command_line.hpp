#pragma once
// The server's command line: -c FILE chooses the configuration; --help, --version and
// --check-config answer and exit without serving.
#include <optional>

namespace app {

// Handles --help, --version and --check-config, and refuses arguments it does not know.
// Returns the exit status when the process should end now; nullopt to go on and serve.
std::optional<int> RunCommandLine(int argc, const char* const* argv);

}  // namespace app
