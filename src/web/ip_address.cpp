/*
 * Parses addresses and CIDR blocks with Asio and tests whether an address lies in a block. Text
 * enters through ParseIp, on which the network parser and the normaliser both rely, so a mapped
 * address is already IPv4 when a family is chosen or text is printed. Malformed text gives an
 * empty optional rather than an exception.
 */
#include "web/ip_address.hpp"

#include <charconv>

namespace web {

namespace ip = boost::asio::ip;

std::optional<ip::address> ParseIp(std::string_view text) {
  boost::system::error_code ec;
  const ip::address address = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  if (address.is_v4()) return address;
  const ip::address_v6 v6 = address.to_v6();
  if (v6.scope_id() != 0) return std::nullopt;
  if (v6.is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, v6);
  return address;
}

std::optional<IpNetwork> IpNetwork::Parse(std::string_view text) {
  const auto slash = text.find('/');
  const auto base = ParseIp(text.substr(0, slash));
  if (!base) return std::nullopt;
  const int maxPrefix = base->is_v4() ? 32 : 128;
  int prefix = maxPrefix;
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    // from_chars stops quietly at the first non-digit, so the end check is what refuses "8x".
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 ||
        prefix > maxPrefix)
      return std::nullopt;
  }
  const auto length = static_cast<unsigned short>(prefix);
  if (base->is_v4()) return IpNetwork(ip::network_v4(base->to_v4(), length).canonical());
  return IpNetwork(ip::network_v6(base->to_v6(), length).canonical());
}

bool IpNetwork::contains(const ip::address& address) const {
  if (const auto* v4 = std::get_if<ip::network_v4>(&net_))
    return address.is_v4() &&
           ip::network_v4(address.to_v4(), v4->prefix_length()).canonical() == *v4;
  const auto& v6 = std::get<ip::network_v6>(net_);
  return address.is_v6() && ip::network_v6(address.to_v6(), v6.prefix_length()).canonical() == v6;
}

std::string NormalizeIp(std::string_view text) {
  const auto address = ParseIp(text);
  return address ? address->to_string() : std::string(text);
}

}  // namespace web
