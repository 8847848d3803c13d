#pragma once
// The bounded pool of Redis connections, dialled on demand: up to poolSize open, all of them
// kept when returned.
#include "base/bounded_pool.hpp"
#include "cache/connection.hpp"
#include "cache/redis.hpp"

namespace cache {

class Pool : public base::BoundedPool<Connection> {
 public:
  explicit Pool(const Options& options);
};

}  // namespace cache
