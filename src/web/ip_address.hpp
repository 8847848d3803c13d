#pragma once
// IP addresses and networks for the client-IP rule: parsing, IPv4-mapped IPv6 folded to IPv4,
// and CIDR membership.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

class IpAddress {
 public:
  // Accepts dotted IPv4 and textual IPv6; "::ffff:1.2.3.4" becomes the IPv4 address.
  static std::optional<IpAddress> Parse(std::string_view text);
  [[nodiscard]] bool isV4() const { return v4_; }
  [[nodiscard]] std::string toString() const;
  // Bytes in network order; an IPv4 address uses the first four.
  [[nodiscard]] const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

 private:
  std::array<std::uint8_t, 16> bytes_{};
  bool v4_ = false;
};

class IpNetwork {
 public:
  // "10.0.0.0/8", "fd00::/8", or a single address (a full-length prefix).
  static std::optional<IpNetwork> Parse(std::string_view text);
  [[nodiscard]] bool contains(const IpAddress& address) const;

 private:
  IpAddress base_;
  int prefix_ = 0;
};

// The canonical text of an address ("::ffff:127.0.0.1" -> "127.0.0.1"); text that is no
// address comes back unchanged.
std::string NormalizeIp(std::string_view text);

}  // namespace web
