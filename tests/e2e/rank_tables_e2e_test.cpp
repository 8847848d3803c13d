// The score-to-rank tables through the built tool: artadvisor-admin imports them (problems by line
// and exit 1 with nothing written; a good file replaces the tables it names) and exports them
// with Chinese headers; on a database without the table it says what to run, and after `schema
// upgrade` the import works.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "modules/admissions/score_rank_check.hpp"
#include "modules/admissions/score_rank_mapper.hpp"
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

fs::path WriteCsv(const ServiceProcess& service, const std::string& name, const std::string& text) {
  const fs::path path = service.dir() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// A faulty file is refused first, then a good one is imported twice to show replacement, and last
// the export is checked for header, rows and order. The steps share one database, so their order
// matters.
TEST(RankTablesE2E, TheToolImportsThemTableByTableAndExportsThemWithChineseHeaders) {
  auto opened = test_support::OpenTestDatabase();
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  const auto db = std::move(opened).value();
  if (!modules::admissions::ScoreRankMapper::Available(*db))
    GTEST_SKIP() << "the test database has no zq_score_rank (documented tables only)";
  // A category no other run uses means no table is stored for it yet; the first import below
  // relies on that to report 0 replaced rows.
  const std::string category = "命令行美术" + common::NewUUID().substr(0, 8);
  // Runs on every way out of the test, including a failed ASSERT, and must be declared after `db`,
  // which it refers to.
  struct Cleanup {
    db::Database& db;
    std::string category;
    ~Cleanup() { (void)db.exec("DELETE FROM zq_score_rank WHERE major_type = ?", {category}); }
  } cleanup{*db, category};

  ServiceProcess service;
  const std::string header = "省份,年份,科类,专业类别,分数种类,分数,本段人数,累计人数\n";
  // Everything but score, count and cumulative is fixed, so all rows built here belong to one and
  // the same table.
  const auto row = [&](const std::string& figures) {
    return "北京,2097,文科," + category + ",cultural," + figures + "\n";
  };
  const fs::path bad =
      WriteCsv(service, "bad.csv", header + row("600,2,2") + row("610,1,3") + row("500,4,8"));
  const auto refused = RunAdmin(service, "import ranks " + ShellQuoted(bad.string()));
  EXPECT_EQ(refused.status, 1) << refused;
  EXPECT_NE(refused.out.find("bad.csv: line 3: score 610 is not below 600 of line 2"),
            std::string::npos)
      << refused;
  EXPECT_NE(refused.out.find("bad.csv: line 4: cumulative 8 is not 7"), std::string::npos)
      << refused;
  EXPECT_NE(refused.out.find("2 problem(s) in " + bad.string() + "; nothing written"),
            std::string::npos)
      << refused;

  // Scores fall from 600 to 550.5, so fractions are accepted, and the cumulative figures add up:
  // 2, then 2 + 3 = 5.
  const fs::path good = WriteCsv(service, "good.csv", header + row("600,2,2") + row("550.5,3,5"));
  // The same file goes in twice. The first pass finds nothing to replace; the second replaces the
  // 2 rows of the first, so a repeated import does not pile up duplicates.
  for (const char* replacing : {"0", "2"}) {
    const auto imported = RunAdmin(service, "import ranks " + ShellQuoted(good.string()));
    EXPECT_EQ(imported.status, 0) << imported;
    EXPECT_NE(imported.out.find(std::string("2 rows imported into zq_score_rank (1 table(s), "
                                            "replacing ") +
                                replacing + " stored rows)"),
              std::string::npos)
        << imported;
  }

  const fs::path exported = service.dir() / "ranks.csv";
  const auto out =
      RunAdmin(service, "export ranks " + ShellQuoted(exported.string()) + " --chinese-header");
  ASSERT_EQ(out.status, 0) << out;
  const std::string text = test_support::ReadFileText(exported);
  EXPECT_EQ(text.rfind("id,省份,年份,科类,专业类别,分数种类,分数,本段人数,累计人数", 0), 0u)
      << text.substr(0, 200);
  // The last character cut off is the newline that `row` appends, so the match does not depend on
  // what follows the cumulative figure in the export. The row is found inside its line, since the
  // id column comes before it.
  const auto first = text.find(row("600,2,2").substr(0, row("600,2,2").size() - 1));
  const auto second = text.find(row("550.5,3,5").substr(0, row("550.5,3,5").size() - 1));
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second) << "a table is exported highest score first";
}

TEST(RankTablesE2E, WithoutTheTableTheToolNamesTheUpgradeThatAddsIt) {
  // Declared before the service so that it is destroyed after it, and the service never outlives
  // the object that stands for its database.
  test_support::DocumentedDatabase documented("no_rank_e2e");
  ASSERT_TRUE(documented.Create().ok());
  const test_support::ServiceOptions options{
      .overrides = {{"database.database", documented.name()}}};
  ServiceProcess service(options);
  // This file uses the English column names, where the other test imports Chinese ones. Its single
  // row is consistent in itself: count 1, cumulative 1.
  const fs::path csv = WriteCsv(service, "ranks.csv",
                                "examProvince,year,category,majorType,scoreKind,score,count,"
                                "cumulative\n北京,2026,文科,美术类,cultural,600,1,1\n");
  // Import and export are both tried, since each has to notice the missing table by itself and end
  // with status 1.
  for (const std::string& command :
       {"import ranks " + ShellQuoted(csv.string()),
        "export ranks " + ShellQuoted((service.dir() / "out.csv").string())}) {
    const auto run = RunAdmin(service, command);
    EXPECT_EQ(run.status, 1) << command << ": " << run;
    // The expected text is the constant of the admissions module, so a change of its wording there
    // needs no change here.
    EXPECT_NE(run.out.find(modules::admissions::kMissingRankTable), std::string::npos)
        << command << ": " << run;
  }
  // Nothing after this can succeed without the table, so a failed upgrade ends the test here.
  const auto upgrade = RunAdmin(service, "schema upgrade");
  ASSERT_EQ(upgrade.status, 0) << upgrade;
  // The very file refused above is accepted now, so the missing table was the only obstacle.
  const auto imported = RunAdmin(service, "import ranks " + ShellQuoted(csv.string()));
  EXPECT_EQ(imported.status, 0) << imported;
  EXPECT_NE(imported.out.find("1 rows imported into zq_score_rank"), std::string::npos) << imported;
}

}  // namespace
