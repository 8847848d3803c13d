#pragma once
// The host and port of a Redis address as configured.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace cache {

struct HostPort {
  std::string host;
  int port = 0;
};

// "host:port" or "[v6]:port"; empty means the local default server.
base::Result<HostPort> SplitHostPort(std::string_view addr);

}  // namespace cache
