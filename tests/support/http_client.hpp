#pragma once
// A small blocking HTTP/1.1 client for e2e tests: one request per connection to 127.0.0.1, the
// whole answer read back (Content-Length, chunked, or until the server closes). Plain POSIX
// sockets, so that a fault of the server's own HTTP layer cannot hide behind a shared library.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  std::string target = "/";  // path and query, sent as is
  HeaderList headers{};      // Host and Connection are added; Content-Length too when missing
  std::string body{};
};

struct HttpResponse {
  int status = 0;
  HeaderList headers;  // in the order received
  std::string body;    // de-chunked

  // The first header of that name (ASCII letter case ignored); nullopt when absent.
  [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
};

// Sends one request with "Connection: close" to 127.0.0.1:port and reads the answer.
// Throws std::runtime_error when the connection fails, the answer is malformed or the server
// stays silent for `timeout`.
HttpResponse SendHttp(int port, const HttpRequest& request,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The value of an Authorization header for basic authentication: "Basic " + base64(user:password).
std::string BasicAuthorization(std::string_view user, std::string_view password);

// The five headers the service answers to a request from an allowed `origin`, when
// security.header_key is `signatureHeader`.
inline std::vector<std::pair<std::string, std::string>> ExpectedCorsHeaders(
    const std::string& origin, const std::string& signatureHeader = "X-App-Sign") {
  return {
      {"Access-Control-Allow-Origin", origin},
      {"Access-Control-Allow-Methods", "POST, GET, OPTIONS, PUT, PATCH, DELETE"},
      {"Access-Control-Allow-Headers",
       "Origin, X-Requested-With, Content-Type, Accept, Authorization, X-App-Timestamp, " +
           signatureHeader},
      {"Access-Control-Expose-Headers",
       "Content-Length, Access-Control-Allow-Origin, Access-Control-Allow-Headers, "
       "Cache-Control, Content-Language, Content-Type"},
      {"Access-Control-Allow-Credentials", "true"},
  };
}

}  // namespace test_support
