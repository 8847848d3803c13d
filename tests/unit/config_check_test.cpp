// The configuration check lists every problem of a file, each naming its key: unknown keys with
// the nearest known one, values of the wrong type, numbers out of range, refused settings.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.hpp"

namespace config {
namespace {

// Keeps the order in which the check reports, which the comparisons below rely on.
std::vector<std::string> Problems(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& p : CheckConfigText(text)) out.push_back(Describe(p));
  return out;
}

// Every case names the documentation user, which start-up requires.
constexpr const char* kSwagger = "swagger: {user: docs, password: pw}\n";

TEST(ConfigCheck, NamesEveryProblemByItsKey) {
  // The swagger line is appended after the text under test, so it does not shift the reported line
  // numbers. The last case leaves it out on purpose and therefore also gets the swagger.user
  // error. That case shows that range and setting errors carry no line and need not follow the
  // file: format is written before level but reported after it.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> problems;
  } cases[] = {
      {"clean", std::string("server:\n  port: 8080\n") + kSwagger, {}},
      {"misspelled section",
       std::string("sever:\n  port: 8080\n") + kSwagger,
       {"warning: sever: unknown key (line 1); nearest known key: server"}},
      {"misspelled key",
       std::string("server:\n  prot: 8080\n  host: 127.0.0.1\n") + kSwagger,
       {"warning: server.prot: unknown key (line 2); nearest known key: server.port"}},
      {"misspelled key of a rate-limit rule",
       std::string("rate_limit:\n  rules:\n    /api/x: {interval: 1, max_request: 2}\n") + kSwagger,
       {"warning: rate_limit.rules./api/x.max_request: unknown key (line 3); nearest known key: "
        "rate_limit.rules./api/x.max_requests"}},
      {"wrong types, all of them",
       std::string("server:\n  port: abc\n  trusted_proxies: 10.0.0.1\nlog:\n  console: maybe\n") +
           kSwagger,
       {R"(error: server.port: expected an integer, got "abc" (line 2))",
        R"(error: server.trusted_proxies: expected a list of text values, got "10.0.0.1" (line 3))",
        R"(error: log.console: expected true or false, got "maybe" (line 5))"}},
      {"section of the wrong kind",
       std::string("log: [a]\n") + kSwagger,
       {"error: log: expected a mapping of settings, got a list (line 1)"}},
      {"out of range and refused settings",
       "database: {port: 70000}\nlog: {format: xml, level: loud}\nserver: {trusted_proxies: "
       "[nope]}\n"
       "metrics: {enable: true, user: prom}\n",
       {"error: database.port: 70000 is out of range (0 to 65535)",
        R"(error: log.level: "loud" is not one of debug, info, warn, error)",
        R"(error: log.format: "xml" is not one of html, json)",
        R"(error: server.trusted_proxies: "nope" is neither an IP address nor a CIDR)",
        "error: swagger.user: must be set (the documentation login)",
        "error: metrics.password: must be set when metrics.user is"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Problems(c.text), c.problems) << c.name;
  }
  // The brace is never closed, so there is no document to check and the parser's error is the
  // single problem. Only its beginning is compared.
  const auto broken = Problems("server: {port: 1\n");
  // Stops here on a wrong count, because the next line reads the first element.
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_TRUE(broken[0].starts_with("error: yaml-cpp: error at line")) << broken[0];
}

// The shipped files document and use only keys the service reads.
TEST(ConfigCheck, ShippedConfigurationsAreClean) {
  for (const char* name : {"config.example.yaml", "config.dev.yaml", "config.test.yaml"}) {
    // The path starts at the source directory given to the build, so the working directory does
    // not matter.
    const std::string path = std::string(ARTADVISOR_SOURCE_DIR) + "/config/" + name;
    // Warnings count as well, so even an unknown key fails a shipped file. The loop below then
    // prints each problem.
    EXPECT_EQ(CheckConfigFile(path).size(), 0u) << name;
    for (const auto& p : CheckConfigFile(path)) ADD_FAILURE() << name << ": " << Describe(p);
  }
}

}  // namespace
}  // namespace config
