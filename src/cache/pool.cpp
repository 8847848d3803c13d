/*
 * Lends out connections under one mutex, with open_ counting idle, lent and currently dialling
 * ones against the limit. acquire prefers an idle connection, then dials, then waits on freed_
 * until release or a failed dial makes room. Network work happens with the lock released, so a
 * slow dial does not hold up other users.
 */
#include "cache/pool.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace cache {

Pool::Pool(Options options) : options_(std::move(options)) {}

Pool::~Pool() {
  close();
}

base::Result<std::unique_ptr<Connection>> Pool::acquire() {
  const auto deadline = std::chrono::steady_clock::now() + options_.acquireTimeout;
  std::unique_lock lock(mu_);
  bool timedOut = false;
  for (;;) {
    if (closed_) return base::Fail("redis: client is closed");
    if (!idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      lock.unlock();
      if (conn->idleAndConnected()) return conn;
      conn.reset();  // the server closed it while idle (e.g. a restart): dial anew
      lock.lock();
      --open_;
      continue;
    }
    // A poolSize of zero or less counts as 1; otherwise acquire could never dial.
    if (open_ < std::max(options_.poolSize, 1)) {
      // The slot is reserved before unlocking, so concurrent callers cannot dial past the limit; a
      // failed dial gives it back and wakes a waiter.
      ++open_;
      lock.unlock();
      auto conn = Connection::Dial(options_);
      if (!conn) {
        lock.lock();
        --open_;
        freed_.notify_one();
        return conn.error();
      }
      return std::move(*conn);
    }
    if (timedOut) return base::Fail("redis: connection pool timeout");
    // After a timeout the loop makes one more pass, so a connection freed at the last moment is
    // still taken.
    timedOut = freed_.wait_until(lock, deadline) == std::cv_status::timeout;
  }
}

void Pool::release(std::unique_ptr<Connection> conn) {
  {
    const std::lock_guard lock(mu_);
    if (!conn->broken() && !closed_) {
      idle_.push_back(std::move(conn));
    } else {
      --open_;
    }
  }
  freed_.notify_one();
  conn.reset();  // closes a connection that was not kept, outside the lock
}

void Pool::close() {
  std::vector<std::unique_ptr<Connection>> dropped;
  {
    const std::lock_guard lock(mu_);
    closed_ = true;
    // Swapped out so that the connections are destroyed after the lock is released. Lent ones stay
    // in open_ until release closes them.
    dropped.swap(idle_);
    open_ -= static_cast<int>(dropped.size());
  }
  freed_.notify_all();
}

}  // namespace cache
