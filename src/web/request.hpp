#pragma once
#include <string>
#include <utility>
#include <vector>

namespace web {

// A request as the framework sees it, free of the socket library's types.
struct Request {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string peerIp;  // TCP peer, IPv4-mapped IPv6 written in dotted IPv4 form
};

struct Response {
  int status = 0;  // 0: nothing set one; written as 200
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

}  // namespace web
