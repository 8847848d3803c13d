#include "web/middleware.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <boost/beast/core/string.hpp>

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
  std::erase_if(response.headers, [](const auto& header) {
    return boost::beast::iequals(header.first, "Content-Type");
  });
  c.abortWithStatus(500);
}

// Standard base64 with padding, as browsers send basic credentials. EVP_DecodeBlock alone
// would also take '=' inside the text and trim surrounding blanks, so the form is checked
// first; it writes a zero byte for each '=', which is dropped again.
std::optional<std::string> DecodeBase64(std::string_view text) {
  static constexpr std::string_view kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string_view digits = text.substr(0, text.find_last_not_of('=') + 1);
  const std::size_t padding = text.size() - digits.size();
  if (text.size() % 4 != 0 || padding > 2 ||
      digits.find_first_not_of(kAlphabet) != std::string_view::npos)
    return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(written) - padding);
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
      !boost::beast::iequals(header.substr(0, kScheme.size()), kScheme))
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
