#include "cache/pool.hpp"

#include <algorithm>

namespace cache {

Pool::Pool(const Options& options)
    : BoundedPool(
          // A returned connection is always kept: no more than the open limit can be idle.
          {.maxOpen = std::max(options.poolSize, 1),
           .maxIdle = std::max(options.poolSize, 1),
           .acquireTimeout = options.acquireTimeout},
          {.closed = base::Fail("redis: client is closed"),
           .timedOut = base::Fail("redis: connection pool timeout")},
          [options] { return Connection::Dial(options); }) {}

}  // namespace cache
