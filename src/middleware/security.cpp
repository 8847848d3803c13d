#include "middleware/security.hpp"

#include <openssl/evp.h>

#include <boost/algorithm/hex.hpp>

#include <array>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <utility>

#include "common/logger.hpp"
#include "common/response.hpp"
#include "config/config.hpp"
#include "web/middleware.hpp"

namespace middleware {

namespace {

// Refuses with the envelope and stops the chain.
void Refuse(web::Context& c, std::string_view message) {
  common::Error(c, 403, message);
  c.abort();
}

}  // namespace

std::string generateSign(std::string_view timestamp, std::string_view secretKey) {
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), timestamp.data(), timestamp.size()) != 1 ||
      EVP_DigestUpdate(ctx.get(), secretKey.data(), secretKey.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
    // MD5 is always present in the default provider; reaching this is a broken installation.
    throw std::runtime_error("MD5 digest unavailable");
  }
  return boost::algorithm::hex_lower(
      std::string(reinterpret_cast<const char*>(digest.data()), length));
}

std::optional<std::int64_t> ParseTimestamp(std::string_view text) {
  // from_chars takes a leading '-' but not '+'; a '+' must be followed by a digit.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

web::Handler SecurityMiddleware() {
  return SecurityMiddleware(UnixMillisNow);
}

web::Handler SecurityMiddleware(MillisClock now) {
  return [now = std::move(now)](web::Context& c) {
    const config::SecurityConfig& cfg = config::AppConfig().Security;
    if (!cfg.Enable) {
      c.next();
      return;
    }
    // An empty header name never matches a header: every request then counts as unsigned.
    const std::string sign = cfg.HeaderKey.empty() ? std::string() : c.header(cfg.HeaderKey);
    const std::string timestampText = c.header(kTimestampHeader);
    if (sign.empty() || timestampText.empty()) {
      common::Warn("安全校验失败: 缺少签名头 IP={} Path={}", c.clientIp(), c.path());
      Refuse(c, "非法请求");
      return;
    }
    const std::optional<std::int64_t> timestamp = ParseTimestamp(timestampText);
    if (!timestamp) {
      common::Warn("安全校验失败: 时间戳格式错误 IP={}", c.clientIp());
      Refuse(c, "非法请求");
      return;
    }
    // Compared as bounds around now, so that extreme timestamps cannot overflow a difference.
    const std::int64_t current = now();
    if (*timestamp < current - kSignatureWindowMillis ||
        *timestamp > current + kSignatureWindowMillis) {
      common::Warn("安全校验失败: 时间戳过期 IP={} Timestamp={}", c.clientIp(), *timestamp);
      Refuse(c, "请求已过期");
      return;
    }
    const std::string expected = generateSign(timestampText, cfg.SecretKey);
    if (!web::ConstantTimeEquals(sign, expected)) {
      common::Warn("安全校验失败: 签名错误 IP={} Sign={}", c.clientIp(), sign);
      Refuse(c, "签名错误");
      return;
    }
    c.next();
  };
}

}  // namespace middleware
