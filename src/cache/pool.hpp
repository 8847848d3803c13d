#pragma once
// A bounded pool of Redis connections, dialled on demand.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "base/result.hpp"
#include "cache/connection.hpp"
#include "cache/redis.hpp"

namespace cache {

class Pool {
 public:
  explicit Pool(Options options);
  ~Pool();

  // A connection for one user; waits up to acquireTimeout when all poolSize are in use.
  base::Result<std::unique_ptr<Connection>> acquire();
  // Returns a connection; a broken one is closed so the next user dials afresh.
  void release(std::unique_ptr<Connection> conn);
  void close();

 private:
  const Options options_;
  std::mutex mu_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_ = 0;  // idle and in use
  bool closed_ = false;
};

}  // namespace cache
