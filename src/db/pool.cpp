/*
 * Lends connections and takes them back under one mutex, with open_ counting leased, idle and
 * still connecting ones against the limit. acquire tries the idle list, then a new connection,
 * then waits on freed_, which release, discardIdle and close signal. A lease keeps its slot until
 * release gets the connection back. Connecting and closing happen outside the lock, so a slow
 * server does not stall other callers.
 */
#include "db/pool.hpp"

#include <utility>

namespace db {

Pool::Pool(Options options, StatementLogger logger)
    : options_(std::move(options)), logger_(std::move(logger)) {}

Pool::~Pool() {
  close();
}

bool Pool::expired(const Connection& conn) const {
  return options_.connMaxLifetime.count() > 0 &&
         Connection::Clock::now() - conn.createdAt() >= options_.connMaxLifetime;
}

base::Result<Pool::Lease> Pool::acquire(bool fresh) {
  const auto deadline = std::chrono::steady_clock::now() + options_.acquireTimeout;
  std::unique_lock lock(mu_);
  bool timedOut = false;
  for (;;) {
    if (closed_) return base::Unavailable("sql: database is closed");
    if (!fresh && !idle_.empty()) {
      auto conn = std::move(idle_.back());
      idle_.pop_back();
      lock.unlock();
      if (!expired(*conn) && conn->idleAndConnected()) return Lease{std::move(conn), true};
      conn.reset();  // closes it outside the lock
      lock.lock();
      --open_;
      continue;
    }
    if (options_.maxOpenConns <= 0 || open_ < options_.maxOpenConns) {
      // Takes the slot before unlocking: with a limit of 10 and open_ at 9, a second caller sees
      // 10 and waits instead of opening an eleventh.
      ++open_;
      lock.unlock();
      auto conn = Connection::Open(options_);
      if (!conn) {
        lock.lock();
        --open_;
        freed_.notify_one();
        return conn.error();
      }
      return Lease{std::move(*conn), false};
    }
    if (fresh && !idle_.empty()) {
      // At the open limit with idle connections we may not use: close one to make room.
      auto victim = std::move(idle_.front());
      idle_.pop_front();
      --open_;
      lock.unlock();
      victim.reset();
      lock.lock();
      continue;
    }
    // Tested only after another look at the idle list and the limit, so a connection returned
    // right at the deadline is still used.
    if (timedOut) return base::Unavailable("数据库连接池等待超时");
    ++waiters_;
    timedOut = freed_.wait_until(lock, deadline) == std::cv_status::timeout;
    --waiters_;
  }
}

void Pool::release(std::unique_ptr<Connection> conn) {
  const bool reusable = !conn->broken() && !expired(*conn);
  {
    const std::lock_guard lock(mu_);
    // A waiting request takes a returned connection even when no idle one is to be kept.
    const auto idle = static_cast<int>(idle_.size());
    // With maxIdleConns 0 and one waiter, 0 < 1 keeps the connection, sparing the waiter a new
    // connect.
    if (reusable && !closed_ && (idle < options_.maxIdleConns || idle < waiters_)) {
      idle_.push_back(std::move(conn));
    } else {
      --open_;
    }
  }
  freed_.notify_one();
  conn.reset();  // closes a connection that was not kept, outside the lock
}

void Pool::discardIdle() {
  // Declared outside the locked block, so the connections are closed after the mutex is released.
  std::deque<std::unique_ptr<Connection>> dropped;
  {
    const std::lock_guard lock(mu_);
    dropped.swap(idle_);
    open_ -= static_cast<int>(dropped.size());
  }
  freed_.notify_all();
}

void Pool::close() {
  std::deque<std::unique_ptr<Connection>> dropped;
  {
    const std::lock_guard lock(mu_);
    closed_ = true;
    dropped.swap(idle_);
    open_ -= static_cast<int>(dropped.size());
  }
  freed_.notify_all();
}

int Pool::openCount() const {
  const std::lock_guard lock(mu_);
  return open_;
}

int Pool::idleCount() const {
  const std::lock_guard lock(mu_);
  return static_cast<int>(idle_.size());
}

}  // namespace db
