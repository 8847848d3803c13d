// The province rules through the built binaries: artadvisor-admin imports and exports them
// (problems by line and exit 1 with nothing written, Chinese headers both ways), and on a
// database without the table the tool and the running service say what to run; after
// `schema upgrade` both work.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "record/json_value.hpp"
#include "support/admin_tool.hpp"
#include "support/documented_database.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using test_support::RunAdmin;
using test_support::ShellQuoted;
using test_support::ToolRun;

namespace fs = std::filesystem;
using test_support::ServiceProcess;

// The service's 503 body and the tool's output are both searched for this exact text, so rewording
// the message on either side makes the second test fail.
constexpr const char* kMissingTable =
    "数据库缺少可选表 zq_province_rule，请先运行 artadvisor-admin schema upgrade";

// The stream is a temporary, so it is flushed and closed at the end of its statement, and the tool
// that is run next reads a complete file. Binary mode keeps each "\n" a single byte on every
// platform.
fs::path WriteCsv(const ServiceProcess& service, const std::string& name, const std::string& text) {
  const fs::path path = service.dir() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ProvinceRulesE2E, TheToolImportsAndExportsThemWithChineseHeaders) {
  auto opened = test_support::OpenTestDatabase();
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  const auto db = std::move(opened).value();
  if (!modules::admissions::ProvinceRuleMapper::Available(*db))
    GTEST_SKIP() << "the test database has no zq_province_rule (documented tables only)";
  // The random suffix gives each run its own province, so the search in the export cannot match
  // rows left by another run, and the cleanup deletes this run's rows alone.
  const std::string province = "命令行省" + common::NewUUID().substr(0, 8);
  // Deleting in a destructor also covers the early return of a failed ASSERT. The struct refers to
  // the database, so it has to be declared after `db` to be destroyed before it.
  struct Cleanup {
    db::Database& db;
    std::string province;
    ~Cleanup() { (void)db.exec("DELETE FROM zq_province_rule WHERE province = ?", {province}); }
  } cleanup{*db, province};

  ServiceProcess service;
  const std::string header =
      "省份,年份,专业类别,科类制度,文化成绩权重,专业成绩权重,专业满分,同分排序\n";
  // The quotes keep the comma of the last value inside one field; without them the row would have
  // nine fields under eight headers.
  const std::string art = province + ",2097,美术与设计类,3+1+2,0.5,0.5,300,\"文化,专业\"\n";
  const fs::path bad =
      WriteCsv(service, "bad.csv", header + art + province + ",2097,音乐类,3+2+1,0.5,0.5,300,\n");
  const auto refused = RunAdmin(service, "import province-rules " + ShellQuoted(bad.string()));
  EXPECT_EQ(refused.status, 1) << refused;
  EXPECT_NE(refused.out.find("bad.csv: line 3: trackSystem必须是文理、3+1+2或3+3"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.out.find("1 problem(s) in " + bad.string() + "; nothing written"),
            std::string::npos)
      << refused;

  // Only the system of the second row differs from the refused file. Its last field stays empty,
  // which the import accepts.
  const fs::path good =
      WriteCsv(service, "good.csv", header + art + province + ",2097,音乐类,文理,0.5,0.5,300,\n");
  const auto imported = RunAdmin(service, "import province-rules " + ShellQuoted(good.string()));
  EXPECT_EQ(imported.status, 0) << imported;
  EXPECT_NE(imported.out.find("2 rows imported into zq_province_rule"), std::string::npos)
      << imported;

  const fs::path exported = service.dir() / "rules.csv";
  const auto out = RunAdmin(
      service, "export province-rules " + ShellQuoted(exported.string()) + " --chinese-header");
  ASSERT_EQ(out.status, 0) << out;
  const std::string text = test_support::ReadFileText(exported);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // export puts an id column first, which the imported file did not have.
  EXPECT_EQ(text.rfind("id,省份,年份,专业类别,科类制度,", 0), 0u) << text.substr(0, 200);
  // The import named only some of the columns, and the export shows the others filled in:
  // 0.5,0.5,300 comes back as 0.5,0.5,750,300,750,0. The search starts at the province because the
  // id before it is not known to the test.
  EXPECT_NE(text.find(province + ",2097,美术与设计类,3+1+2,0.5,0.5,750,300,750,0,\"文化,专业\""),
            std::string::npos)
      << text;
  // The singular name is not a known export. That is answered with exit status 2, apart from the 1
  // used for refused data.
  const auto unknown = RunAdmin(service, "export province-rule " + ShellQuoted(exported.string()));
  EXPECT_EQ(unknown.status, 2) << unknown;
  EXPECT_NE(
      unknown.out.find("export knows plans, history, control-lines, province-rules and ranks"),
      std::string::npos)
      << unknown;
}

TEST(ProvinceRulesE2E, WithoutTheTableToolAndServiceNameTheUpgradeThatAddsIt) {
  test_support::DocumentedDatabase documented("no_rule_e2e");
  ASSERT_TRUE(documented.Create().ok());
  const std::string admin = "rules-admin";
  const std::string password = "rules-admin-pass";
  // Both services below start from these options, so the second one opens the database that the
  // tool upgraded beside the first. The admin name is configured here before its account exists;
  // create-user adds it later.
  const test_support::ServiceOptions options{.overrides = {{"database.database", documented.name()},
                                                           {"security.admins", "[" + admin + "]"}}};
  // The file is made before either service starts, so it lies in the common temporary directory,
  // with a UUID in its name to keep runs apart.
  const fs::path csv = fs::temp_directory_path() / ("rules-" + common::NewUUID() + ".csv");
  std::ofstream(csv) << "province,year,majorType,trackSystem\n北京,2026,美术类,文理\n";
  struct RemoveFile {
    fs::path path;
    ~RemoveFile() { fs::remove(path); }
  } removeCsv{csv};

  // Logs in anew on each call, so the token always comes from the service being asked. If any step
  // of the lookup fails, the token stays empty and the caller's status check fails instead of a
  // null pointer being followed.
  const auto listRules = [&](const ServiceProcess& service) {
    const auto login =
        service.call("POST", "/api/sys/auth/login", {{"Content-Type", "application/json"}},
                     R"({"username":")" + admin + R"(","password":")" + password + R"("})");
    // EXPECT and not ASSERT, because a failed ASSERT does a plain return, which does not compile
    // in a lambda that returns a value.
    EXPECT_EQ(login.status, 200) << login.body;
    const auto parsed = record::ParseJson(login.body);
    const auto* token = parsed.ok() ? parsed->find("data") : nullptr;
    token = token != nullptr ? token->find("token") : nullptr;
    const std::string bearer = token != nullptr && token->isString() ? token->asString() : "";
    return service.call("GET", "/api/zq-province-rules", {{"Authorization", "Bearer " + bearer}});
  };
  {
    ServiceProcess service(options);
    const auto created = RunAdmin(service, "create-user --username " + admin, password + "\n");
    ASSERT_EQ(created.status, 0) << created;
    const auto rules = listRules(service);
    // The login before this succeeded, so the missing table affects the rules request and not the
    // whole service.
    EXPECT_EQ(rules.status, 503) << rules.body;
    EXPECT_NE(rules.body.find(kMissingTable), std::string::npos) << rules.body;

    for (const std::string& command :
         {"import province-rules " + ShellQuoted(csv.string()),
          "export province-rules " + ShellQuoted((service.dir() / "out.csv").string())}) {
      const auto run = RunAdmin(service, command);
      EXPECT_EQ(run.status, 1) << command << ": " << run;
      EXPECT_NE(run.out.find(kMissingTable), std::string::npos) << command << ": " << run;
    }
    // The upgrade runs while the service is still up. The import after it depends on it, hence the
    // ASSERT.
    const auto upgrade = RunAdmin(service, "schema upgrade");
    ASSERT_EQ(upgrade.status, 0) << upgrade;
    const auto imported = RunAdmin(service, "import province-rules " + ShellQuoted(csv.string()));
    EXPECT_EQ(imported.status, 0) << imported;
  }
  // A service started on the upgraded database serves the rules.
  ServiceProcess service(options);
  const auto rules = listRules(service);
  EXPECT_EQ(rules.status, 200) << rules.body;
  // The value comes from the CSV row, so it shows that the tool's import reached the service.
  EXPECT_NE(rules.body.find(R"("majorType":"美术类")"), std::string::npos) << rules.body;
}

}  // namespace
