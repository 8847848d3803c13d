#pragma once
// The Redis layer: a bounded pool of hiredis connections. Commands travel as argument
// vectors, never as format strings carrying input.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace cache {

struct Options {
  std::string addr;      // host:port; empty means 127.0.0.1:6379
  std::string password;  // empty: no AUTH
  std::int64_t db = 0;
  int poolSize = 10;
  std::chrono::milliseconds dialTimeout{5000};
  std::chrono::milliseconds ioTimeout{3000};       // read and write
  std::chrono::milliseconds acquireTimeout{4000};  // waiting for a free pooled connection
};

struct Reply {
  enum class Type { Nil, Integer, String, Status, Array, Error };
  Type type = Type::Nil;
  std::int64_t integer = 0;
  std::string str;  // String, Status and Error text
  std::vector<Reply> elements;
};

using Command = std::vector<std::string>;

class Pool;

class Redis {
 public:
  // Creates the client; connections are dialled lazily (Ping tests the server).
  static std::unique_ptr<Redis> Create(const Options& options);
  ~Redis();

  // One command. A server error reply (-ERR ...) is returned as a failure.
  base::Result<Reply> command(const Command& argv);
  // Several commands sent together, replies in order. Any failed command fails the whole.
  base::Result<std::vector<Reply>> pipeline(const std::vector<Command>& commands);

  base::Status ping();
  // nullopt when the key is absent.
  base::Result<std::optional<std::string>> get(const std::string& key);
  // GET and EXPIRE in one round trip (GETEX, Redis 6.2+); nullopt when the key is absent.
  base::Result<std::optional<std::string>> getex(const std::string& key, std::chrono::seconds ttl);
  base::Status set(const std::string& key, const std::string& value, std::chrono::seconds ttl);
  base::Status del(const std::string& key);
  base::Status expire(const std::string& key, std::chrono::seconds ttl);
  void close();

  // What the client was created with (a connection of another kind dials the same server).
  [[nodiscard]] const Options& options() const { return options_; }

  // Commands that failed since start: the server could not be reached or answered in time, or
  // replied with an error (metrics).
  [[nodiscard]] std::uint64_t failures() const;

 private:
  Redis(Options options, std::shared_ptr<Pool> pool);
  Options options_;
  std::shared_ptr<Pool> pool_;
  std::atomic<std::uint64_t> failures_{0};
};

}  // namespace cache
