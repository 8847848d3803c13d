#include "config/server_options.hpp"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace config {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

web::ServerOptions ServerLimits(const ServerConfig& c) {
  web::ServerOptions opts;
  // The ranges were checked when the file was read, so these conversions cannot overflow.
  if (c.MaxBodyBytes > 0) opts.maxBodyBytes = static_cast<std::size_t>(c.MaxBodyBytes);
  if (c.ReadTimeout > 0) opts.readTimeout = std::chrono::seconds(c.ReadTimeout);
  if (c.IdleTimeout > 0) opts.idleTimeout = std::chrono::seconds(c.IdleTimeout);
  if (c.MaxConnections > 0) opts.maxConnections = static_cast<std::size_t>(c.MaxConnections);
  opts.ioThreads = c.IoThreads > 0 ? static_cast<int>(c.IoThreads) : DefaultIoThreads();
  opts.workerThreads = c.Workers > 0 ? static_cast<int>(c.Workers) : DefaultWorkers();
  return opts;
}

int DefaultIoThreads() {
  // Routes that never block are answered on the thread that read them: one per core lets them
  // use every core, more would only take turns.
  return UsableCores();
}

int DefaultWorkers() {
  // The workers run the handlers that wait on a store (the guarded requests whose session is
  // remembered are answered on the I/O threads), so they bound how many requests wait on the
  // database at once: with too few, the list is held by the database's round trips, not by the
  // cores. Measured with wrk -c128 on the major list: 1 core 5,150 req/s with 4 workers, 7,460
  // with 16, 6,660 with 32; 4 cores 9,590 with 8, 12,550 with 16, 16,070 with 32. Guarded
  // requests did not move. Past 64 the threads only queue for the database's connections.
  return std::clamp(8 * UsableCores(), 16, 64);
}

}  // namespace config
