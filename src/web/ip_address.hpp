#pragma once
// IP addresses and networks for the client-IP rule, on Asio's types: IPv4-mapped IPv6 folded
// to IPv4, and network membership.
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace web {

// Dotted IPv4 or textual IPv6; "::ffff:1.2.3.4" becomes the IPv4 address. A scoped address
// ("fe80::1%eth0") is refused.
std::optional<boost::asio::ip::address> ParseIp(std::string_view text);

class IpNetwork {
 public:
  // "10.0.0.0/8", "fd00::/8", or a single address (a full-length prefix). Host bits of the
  // base address are ignored.
  static std::optional<IpNetwork> Parse(std::string_view text);
  [[nodiscard]] bool contains(const boost::asio::ip::address& address) const;

 private:
  explicit IpNetwork(std::variant<boost::asio::ip::network_v4, boost::asio::ip::network_v6> net)
      : net_(net) {}
  std::variant<boost::asio::ip::network_v4, boost::asio::ip::network_v6> net_;  // canonical
};

// The canonical text of an address ("::ffff:127.0.0.1" -> "127.0.0.1"); text that is no
// address comes back unchanged.
std::string NormalizeIp(std::string_view text);

}  // namespace web
