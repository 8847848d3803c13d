// The documentation UI in a real browser against the built server: an administrator made with
// artadvisor-admin logs in over HTTP, then tests/browser/swagger_ui.mjs (playwright-core driving
// Debian's Chromium) checks the rendered operations and runs "Try it out" with the token.
// scripts/test installs Chromium and the script's node_modules; without them this test fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "record/json_value.hpp"
#include "support/service_process.hpp"
#include "support/shell_command.hpp"
#include "support/test_env.hpp"

namespace {

using test_support::ShellQuoted;

namespace fs = std::filesystem;
using test_support::RunCapturing;
using test_support::RunWithInput;
using test_support::ServiceProcess;

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr const char* kDocsUser = "browser-docs";
constexpr const char* kDocsPassword = "browser-docs-pass";
constexpr const char* kAdminPassword = "browser-admin-pass";
// A hard bound around the script, which keeps its own 60 s deadline.
constexpr const char* kScriptTimeout = "timeout -k 5 120";

// Soft-deletes the run's administrator over the API when the test ends, however it ends, so the
// shared test database does not keep one account per run.
struct AdministratorRemoval {
  const ServiceProcess& service;
  std::string id;
  std::string token;
  ~AdministratorRemoval() {
    const auto removed =
        service.call("DELETE", "/api/sys-users/" + id, {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(removed.status, 200) << "administrator " << id << " left behind: " << removed.body;
  }
};

TEST(SwaggerBrowserE2E, PageRendersEveryOperationAndTriesAuthInfoWithARealToken) {
  const fs::path browserDir = fs::path(test_support::SourceDir()) / "tests" / "browser";
  ASSERT_TRUE(fs::exists(kChromium))
      << kChromium << " is missing: scripts/test installs Debian's chromium package";
  ASSERT_EQ(std::system("command -v node >/dev/null 2>&1"), 0) << "node is not on PATH";
  ASSERT_TRUE(fs::exists(browserDir / "node_modules" / "playwright-core" / "package.json"))
      << "playwright-core is not installed: scripts/test runs npm ci in " << browserDir;

  // A fresh account per run (the test database is shared), made an administrator by config.
  const std::string username = "browser-admin-" + std::to_string(::getpid());
  ServiceProcess service({.overrides = {{"swagger.user", kDocsUser},
                                        {"swagger.password", kDocsPassword},
                                        {"security.admins", "[" + username + "]"}}});

  const fs::path admin = fs::path(test_support::BinaryPath()).parent_path() / "artadvisor-admin";
  ASSERT_TRUE(fs::exists(admin)) << admin << " is not built";
  const fs::path adminLog = service.dir() / "admin.out";
  const int created = RunWithInput(
      ShellQuoted(admin.string()) + " -c " + ShellQuoted(service.configPath().string()) +
          " create-user --username " + ShellQuoted(username) + " --realname 浏览器测试 > " +
          ShellQuoted(adminLog.string()) + " 2>&1",
      std::string(kAdminPassword) + "\n");
  ASSERT_EQ(created, 0) << test_support::ReadFileText(adminLog);

  const auto login =
      service.call("POST", "/api/sys/auth/login", {{"Content-Type", "application/json"}},
                   R"({"username":")" + username + R"(","password":")" + kAdminPassword + R"("})");
  ASSERT_EQ(login.status, 200) << login.body;
  const auto parsed = record::ParseJson(login.body);
  ASSERT_TRUE(parsed.ok()) << login.body;
  const auto* data = parsed->find("data");
  const auto* token = data != nullptr ? data->find("token") : nullptr;
  ASSERT_TRUE(token != nullptr && token->isString()) << login.body;
  const auto* user = data->find("user");
  const auto* userId = user != nullptr ? user->find("id") : nullptr;
  ASSERT_TRUE(userId != nullptr && userId->isString()) << login.body;
  const AdministratorRemoval removal{service, userId->asString(), token->asString()};

  const fs::path screenshot =
      fs::path(test_support::BinaryPath()).parent_path() / "test-artifacts" / "swagger-ui.png";
  fs::remove(screenshot);
  const std::string baseUrl = "http://127.0.0.1:" + std::to_string(service.port());
  std::string output;
  const int status =
      RunCapturing(std::string(kScriptTimeout) + " node " +
                       ShellQuoted((browserDir / "swagger_ui.mjs").string()) + " " +
                       ShellQuoted(baseUrl) + " " + ShellQuoted(kDocsUser) + " " +
                       ShellQuoted(kDocsPassword) + " " + ShellQuoted(token->asString()) + " " +
                       ShellQuoted(screenshot.string()) + " " + ShellQuoted(username),
                   output);
  EXPECT_EQ(status, 0) << output << "\nscreenshot: " << screenshot;
  EXPECT_TRUE(fs::exists(screenshot)) << "no screenshot at " << screenshot;
  std::cout << output << "screenshot: " << screenshot << "\n";
}

}  // namespace
