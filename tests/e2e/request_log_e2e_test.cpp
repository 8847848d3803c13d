// The request log of the running service in JSON Lines: every request gets an id (a trusted
// proxy's X-Request-Id, else a new one) that is echoed and written on each line of the request,
// its line is WARN for a 4xx, and credentials in the query string never reach the file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "record/json_value.hpp"
#include "support/service_process.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::ServiceProcess;

std::string JsonLog(const ServiceProcess& service) {
  for (const auto& entry : std::filesystem::directory_iterator(service.logDir()))
    if (entry.path().extension() == ".jsonl") return test_support::ReadFileText(entry.path());
  return {};
}

// Every line of the JSON log carrying `requestId`, parsed; waits until the request line (the
// one with a status) is there.
std::vector<record::JsonValue> LinesOf(const ServiceProcess& service,
                                       const std::string& requestId) {
  std::vector<record::JsonValue> found;
  for (int attempt = 0; attempt < 50; ++attempt) {
    found.clear();
    bool requestLine = false;
    std::istringstream lines(JsonLog(service));
    for (std::string line; std::getline(lines, line);) {
      auto json = record::ParseJson(line);
      EXPECT_TRUE(json.ok()) << line;
      if (!json.ok()) continue;
      const auto* id = json->find("request_id");
      if (id == nullptr || id->asString() != requestId) continue;
      requestLine = requestLine || json->find("status") != nullptr;
      found.push_back(std::move(json).value());
    }
    if (requestLine) return found;
    std::this_thread::sleep_for(100ms);
  }
  return found;
}

std::string Text(const record::JsonValue& json, std::string_view key) {
  const auto* v = json.find(key);
  return v != nullptr && v->isString() ? v->asString() : "<absent>";
}

TEST(RequestLogE2E, JsonLinesCarryTheRequestIdOnEveryLineOfTheRequest) {
  struct Case {
    std::string name;
    std::string trustedProxies;
    bool proxyIdKept;
  };
  const std::vector<Case> cases = {{"from a trusted proxy", "[127.0.0.1]", true},
                                   {"from anyone else", "[]", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The signature guard refuses the unsigned request and logs why, inside the request.
    ServiceProcess service({.overrides = {{"log.format", "json"},
                                          {"server.trusted_proxies", c.trustedProxies},
                                          {"security.enable", "true"}}});
    const auto res =
        service.get("/api/sys/auth/info?password=hunter2&page=1", {{"X-Request-Id", "proxy-7f3a"}});
    ASSERT_GE(res.status, 400);
    ASSERT_LT(res.status, 500);
    const std::string id = res.header("X-Request-Id").value_or("");
    if (c.proxyIdKept) {
      EXPECT_EQ(id, "proxy-7f3a");
    } else {
      EXPECT_NE(id, "proxy-7f3a");
      EXPECT_FALSE(id.empty());
    }

    const auto lines = LinesOf(service, id);
    ASSERT_EQ(lines.size(), 2u) << JsonLog(service);
    EXPECT_EQ(Text(lines[0], "level"), "WARN");
    EXPECT_EQ(Text(lines[0], "message").rfind("安全校验失败", 0), 0u);

    const auto& request = lines[1];
    EXPECT_EQ(Text(request, "level"), "WARN");
    EXPECT_EQ(Text(request, "method"), "GET");
    EXPECT_EQ(Text(request, "path"), "/api/sys/auth/info");
    EXPECT_EQ(Text(request, "query"), "password=***&page=1");
    EXPECT_EQ(Text(request, "client_ip"), "127.0.0.1");
    ASSERT_NE(request.find("status"), nullptr);
    EXPECT_EQ(request.find("status")->asInt(), res.status);
    ASSERT_NE(request.find("latency_ms"), nullptr);
    EXPECT_TRUE(request.find("latency_ms")->isNumber());
    EXPECT_FALSE(Text(request, "time").empty());
    EXPECT_EQ(JsonLog(service).find("hunter2"), std::string::npos);
  }
}

}  // namespace

namespace {

// Requests no login guards, each with a long query, once filled the disk through the request
// log. The lines are cut at 1 KiB and the log rotates by size: with files of 1 MB and one older
// file kept, 4 MB of request lines leave at most two files behind.
TEST(RequestLogE2E, ALongQueryOnEveryRequestStopsAtTheLogsSizeLimit) {
  ServiceProcess service({.overrides = {{"log.max_size_mb", "1"}, {"log.max_files", "1"}}});
  const std::string target = "/api/nope?q=" + std::string(8 * 1024, 'q');
  for (int i = 0; i < 3000; ++i) {
    const auto resp = test_support::SendHttp(service.port(), {.target = target});
    ASSERT_EQ(resp.status, 404) << "request " << i;
  }
  std::uintmax_t total = 0;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(service.logDir())) {
    if (entry.path().extension() != ".html") continue;
    ++files;
    total += entry.file_size();
  }
  EXPECT_LE(files, 2);
  EXPECT_LE(total, 2u * (1024 * 1024 + 64 * 1024));
  EXPECT_GT(total, 512u * 1024) << "the lines were written";
}

}  // namespace
