#include "web/middleware.hpp"

#include <openssl/crypto.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace web {

namespace {

void ReportPanic(Context& c, std::string_view what) {
  std::string line = "[Recovery] panic recovered: ";
  line += what;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // A body written before the failure is not a valid answer; headers set on the way in (the
  // CORS headers) still apply, so that a browser can read the 500.
  auto& response = c.response();
  response.body.clear();
  std::erase_if(response.headers,
                [](const auto& header) { return EqualsIgnoreCase(header.first, "Content-Type"); });
  c.abortWithStatus(500);
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard base64 with padding, as browsers send basic credentials.
std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    int v[4] = {};
    for (int k = 0; k < 4 - pad; ++k) {
      v[k] = Base64Value(text[i + static_cast<std::size_t>(k)]);
      if (v[k] < 0) return std::nullopt;
    }
    const unsigned bits = (static_cast<unsigned>(v[0]) << 18) |
                          (static_cast<unsigned>(v[1]) << 12) | (static_cast<unsigned>(v[2]) << 6) |
                          static_cast<unsigned>(v[3]);
    out.push_back(static_cast<char>((bits >> 16) & 0xff));
    if (pad < 2) out.push_back(static_cast<char>((bits >> 8) & 0xff));
    if (pad < 1) out.push_back(static_cast<char>(bits & 0xff));
  }
  return out;
}

struct Credentials {
  std::string user;
  std::string password;
};

// "Basic <base64(user:password)>"; the scheme name is case-insensitive.
std::optional<Credentials> ParseBasicAuthorization(std::string_view header) {
  constexpr std::string_view kScheme = "Basic ";
  if (header.size() < kScheme.size() ||
      !EqualsIgnoreCase(header.substr(0, kScheme.size()), kScheme))
    return std::nullopt;
  header.remove_prefix(kScheme.size());
  while (!header.empty() && header.front() == ' ') header.remove_prefix(1);
  const auto decoded = DecodeBase64(header);
  if (!decoded) return std::nullopt;
  const auto colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Credentials{decoded->substr(0, colon), decoded->substr(colon + 1)};
}

}  // namespace

Handler Recovery() {
  return [](Context& c) {
    try {
      c.next();
    } catch (const std::exception& e) {
      ReportPanic(c, e.what());
    } catch (...) {
      ReportPanic(c, "unknown exception");
    }
  };
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

Handler BasicAuth(std::string user, std::string password) {
  if (user.empty()) throw std::invalid_argument("basic auth: the user name must not be empty");
  return [user = std::move(user), password = std::move(password)](Context& c) {
    const auto given = ParseBasicAuthorization(c.header("Authorization"));
    // Both comparisons always run, so the timing does not tell which part was wrong.
    const bool userOk = given && ConstantTimeEquals(given->user, user);
    const bool passwordOk = given && ConstantTimeEquals(given->password, password);
    if (!(userOk & passwordOk)) {
      c.setHeader("WWW-Authenticate", "Basic realm=\"Authorization Required\"");
      c.abortWithStatus(401);
      return;
    }
    c.set("user", user);
  };
}

}  // namespace web
