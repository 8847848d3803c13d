#pragma once
// The HTTP server's limits as the configuration sets them.
#include "config/config.hpp"
#include "web/server.hpp"

namespace config {

// Body size, deadlines, connection limit, I/O and worker threads from server.*; a setting that is 0
// (or absent) keeps the server's default. Address and port are left to the caller.
web::ServerOptions ServerLimits(const ServerConfig& c);

// The cores this process may run on (taskset, a container's CPU set), not all of the machine's.
int UsableCores();

// The I/O threads when server.io_threads is 0: one per core.
int DefaultIoThreads();
// The worker threads when server.workers is 0: eight per core, at least 16 and at most 64.
int DefaultWorkers();

}  // namespace config
