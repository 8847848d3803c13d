#pragma once
// Redis client-side caching, the listening half: a connection of its own asks Redis to report
// every change of a key under a prefix (CLIENT TRACKING ... BCAST, redirected to itself) and
// reads those reports on a thread of its own. Whoever remembers such keys forgets them as told;
// while the connection is down nothing may be remembered, since changes would go unreported.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "cache/redis.hpp"

namespace cache {

class InvalidationListener {
 public:
  struct Handlers {
    // Keys that changed (written, deleted, expired or evicted).
    std::function<void(const std::vector<std::string>& keys)> changed;
    // Everything must be forgotten: the connection was lost or the database was flushed.
    std::function<void()> forgetAll;
  };

  // Starts dialling at once and again after every loss (after a short pause).
  InvalidationListener(Options options, std::string prefix, Handlers handlers);
  ~InvalidationListener();
  InvalidationListener(const InvalidationListener&) = delete;
  InvalidationListener& operator=(const InvalidationListener&) = delete;

  // The number of the connection now listening, 0 when there is none or a report waits unread.
  // What was read from Redis while it stayed the same number is as fresh as Redis; a number
  // never comes back. Cheap (one poll of the socket) and thread-safe.
  [[nodiscard]] std::uint64_t listening() const;

 private:
  void run();
  // One connection's life: dial, subscribe, read reports until it fails or stop is asked.
  void listenOnce();
  void setSocket(int fd);

  const Options options_;
  const std::string prefix_;
  const Handlers handlers_;
  std::atomic<bool> stopping_{false};
  // The subscribed socket, -1 while there is none; guarded so that listening() never polls a
  // descriptor already closed and perhaps reused.
  mutable std::shared_mutex socketMu_;
  int socket_ = -1;
  std::uint64_t generation_ = 0;
  int wakeRead_ = -1;  // a pipe that ends the thread's waits when it is to stop
  int wakeWrite_ = -1;
  std::thread thread_;
};

}  // namespace cache
