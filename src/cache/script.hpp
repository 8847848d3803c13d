#pragma once
// A Lua script run on the Redis server: atomic, one round trip. Sent as EVALSHA; a server that
// does not know it yet (restarted, flushed) gets it once through EVAL, which also caches it.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cache/redis.hpp"

namespace cache {

class Script {
 public:
  explicit Script(std::string body);

  // Runs the script with KEYS and ARGV; a script error comes back as a failure.
  base::Result<Reply> run(Redis& redis, const std::vector<std::string>& keys,
                          const std::vector<std::string>& args) const;

  [[nodiscard]] const std::string& sha1() const { return sha1_; }

 private:
  std::string body_;
  std::string sha1_;  // lowercase hex, as Redis names scripts
};

}  // namespace cache
