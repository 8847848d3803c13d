#include "web/ip_address.hpp"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace web {

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
  if (text.empty() || text.size() > INET6_ADDRSTRLEN) return std::nullopt;
  const std::string zeroTerminated(text);
  IpAddress out;
  if (inet_pton(AF_INET, zeroTerminated.c_str(), out.bytes_.data()) == 1) {
    out.v4_ = true;
    return out;
  }
  if (inet_pton(AF_INET6, zeroTerminated.c_str(), out.bytes_.data()) != 1) return std::nullopt;
  static constexpr std::uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(out.bytes_.data(), kMappedPrefix, sizeof kMappedPrefix) == 0) {
    std::memmove(out.bytes_.data(), out.bytes_.data() + 12, 4);
    std::memset(out.bytes_.data() + 4, 0, 12);
    out.v4_ = true;
  }
  return out;
}

std::string IpAddress::toString() const {
  char buf[INET6_ADDRSTRLEN] = {};
  inet_ntop(v4_ ? AF_INET : AF_INET6, bytes_.data(), buf, sizeof buf);
  return buf;
}

std::optional<IpNetwork> IpNetwork::Parse(std::string_view text) {
  const auto slash = text.find('/');
  auto base = IpAddress::Parse(text.substr(0, slash));
  if (!base) return std::nullopt;
  const int maxPrefix = base->isV4() ? 32 : 128;
  int prefix = maxPrefix;
  if (slash != std::string_view::npos) {
    const std::string_view digits = text.substr(slash + 1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 ||
        prefix > maxPrefix)
      return std::nullopt;
  }
  IpNetwork out;
  out.base_ = *base;
  out.prefix_ = prefix;
  return out;
}

bool IpNetwork::contains(const IpAddress& address) const {
  if (address.isV4() != base_.isV4()) return false;
  const auto& a = address.bytes();
  const auto& b = base_.bytes();
  const int whole = prefix_ / 8;
  if (std::memcmp(a.data(), b.data(), static_cast<std::size_t>(whole)) != 0) return false;
  const int rest = prefix_ % 8;
  if (rest == 0) return true;
  const auto mask = static_cast<std::uint8_t>(0xff << (8 - rest));
  return (a[static_cast<std::size_t>(whole)] & mask) == (b[static_cast<std::size_t>(whole)] & mask);
}

std::string NormalizeIp(std::string_view text) {
  const auto address = IpAddress::Parse(text);
  return address ? address->toString() : std::string(text);
}

}  // namespace web
