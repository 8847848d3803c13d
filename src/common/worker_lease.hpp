#pragma once
// The worker id of this instance's ID generator, leased from Redis so that instances sharing a
// database never draw the same IDs: key "idgen:worker:<n>" holds the instance's random token
// with a TTL, renewed by a background thread and deleted at shutdown. A crashed instance's id
// becomes free when its lease runs out.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/result.hpp"
#include "cache/redis.hpp"

namespace common {

struct WorkerLeaseOptions {
  std::chrono::seconds ttl{60};
  std::chrono::seconds renewEvery{15};
  // Told the new id when the lease was lost (Redis forgot it and another instance took the id)
  // and a free one was leased instead.
  std::function<void(std::int64_t)> onChange;
};

class WorkerLease {
  struct Leased {
    explicit Leased() = default;
  };

 public:
  // Leases a free id in 0..IDGenerator::kMaxWorkerID; fails when none is free or Redis cannot
  // be reached.
  static base::Result<std::unique_ptr<WorkerLease>> Acquire(cache::Redis& redis,
                                                            WorkerLeaseOptions options = {});
  // Made by Acquire only (the tag is private).
  WorkerLease(Leased, cache::Redis& redis, WorkerLeaseOptions options, std::string token,
              std::int64_t id);
  // Stops renewing and releases the id (if it is still ours).
  ~WorkerLease();
  WorkerLease(const WorkerLease&) = delete;
  WorkerLease& operator=(const WorkerLease&) = delete;

  std::int64_t id() const;
  static std::string Key(std::int64_t id);

 private:
  void renewLoop();
  void renewOnce();

  cache::Redis* redis_;
  const WorkerLeaseOptions options_;
  const std::string token_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::int64_t id_;
  std::thread renewer_;
};

}  // namespace common
