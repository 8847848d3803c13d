#pragma once
// The schema commands of artadvisor-admin: `schema check` reports how the configured database
// fits the service, `schema upgrade [--dry-run]` adds the optional columns and recommended
// indexes it lacks. Neither drops or changes a column: the tables belong to whoever runs the
// service.
#include <string>
#include <vector>

namespace tools {

// `schema check`: every table and column present and all recommended indexes there.
inline constexpr int kExitSchemaFits = 0;
// `schema check`: only recommended indexes (or optional columns) missing.
inline constexpr int kExitOnlyIndexesMissing = 3;

// Runs `schema check|upgrade`; `args` start with "schema". Returns the exit status.
int RunSchemaCommand(const std::vector<std::string>& args, int argc, char** argv);

// The usage lines of these commands.
const char* SchemaUsage();

}  // namespace tools
