/*
 * Splits a configured address at its last colon into host and checked port, filling in the local
 * host when none is given.
 */
#include "cache/host_port.hpp"

#include <charconv>

namespace cache {

base::Result<HostPort> SplitHostPort(std::string_view addr) {
  if (addr.empty()) return HostPort{"127.0.0.1", 6379};
  const auto colon = addr.rfind(':');
  if (colon == std::string_view::npos)
    return base::Fail("address " + std::string(addr) + ": missing port in address");
  std::string_view host = addr.substr(0, colon);
  const std::string_view portText = addr.substr(colon + 1);
  // Brackets only delimit an IPv6 host: "[::1]:6380" gives "::1" and 6380.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (host.empty()) host = "127.0.0.1";
  int port = 0;
  const auto r = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // Parsing must consume the whole text, so "6379x" fails, as do an empty port, 0 and 65536.
  if (r.ec != std::errc() || r.ptr != portText.data() + portText.size() || port <= 0 ||
      port > 65535)
    return base::Fail("address " + std::string(addr) + ": invalid port");
  return HostPort{std::string(host), port};
}

}  // namespace cache
