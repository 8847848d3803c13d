/*
 * Runs `schema check`, which only reads, and `schema upgrade`, which creates the missing optional
 * tables and columns and the recommended indexes. RunSchemaCommand refuses bad arguments before it
 * loads the configuration and connects, and closes the pool after either command. Check turns the
 * report into one of three exit statuses. Upgrade works through its report in the order tables,
 * columns, indexes, reading the catalog again before the indexes if it made something. Both list
 * duplicate user names once the schema fits, without letting them change the status.
 */
#include "tools/schema_commands.hpp"

#include <iostream>
#include <memory>

#include "config/config.hpp"
#include "config/connections.hpp"
#include "config/season.hpp"
#include "db/database.hpp"
#include "modules/accounts/sys_user_mapper.hpp"
#include "schema/schema_check.hpp"
#include "schema/table_statements.hpp"
#include "tools/season_commands.hpp"

namespace tools {
namespace {

int Usage(const std::string& problem) {
  std::cerr << "artadvisor-admin: " << problem << "\n" << SchemaUsage();
  return kExitUsage;
}

// Accounts that share a user name (made before names were kept unique) share its rights: the
// owner must rename or delete them; neither check nor upgrade changes a row.
void ReportDuplicateUsernames(db::Database& database, std::string_view linePrefix) {
  // A failed lookup is printed like a finding and goes no further, so it does not change the exit
  // status. Upgrade passes "-- " as the prefix to keep these lines SQL comments.
  const auto duplicates = modules::accounts::NewSysUserMapper(database).DuplicateUsernames();
  if (!duplicates) {
    std::cout << linePrefix << "检查重复用户名失败: " << duplicates.error().message << "\n";
    return;
  }
  for (const auto& d : *duplicates)
    std::cout << linePrefix << "用户名重复: " << d.username << " 有 " << d.count
              << " 个账号；权限按用户名授予，请为多余的账号改名或删除\n";
}

int Check(db::Database& database) {
  // One pool plays both parts here: the catalog is read through it and handed to it.
  auto report = schema::InspectDatabase(database, database, config::CalculationTable());
  if (!report) {
    std::cerr << "artadvisor-admin: 数据库结构检查失败: " << report.error().message << "\n";
    return kExitFailure;
  }
  for (const auto& line : schema::ReportLines(*report)) std::cout << line << "\n";
  // The lookup queries the accounts, so it waits until no needed table or column is reported
  // missing.
  if (report->fits()) ReportDuplicateUsernames(database, "");
  std::cout.flush();
  if (!report->fits()) return kExitFailure;
  // Missing optional tables and columns make the report incomplete too, so they also give
  // kExitOnlyIndexesMissing.
  return report->complete() ? kExitSchemaFits : kExitOnlyIndexesMissing;
}

// Prints each statement (a runnable script: notes are SQL comments) before running it.
int Upgrade(db::Database& database, bool dryRun) {
  // The catalog is kept, not just the report made from it, because CreateIndexStatement needs it
  // further down.
  auto catalog = db::ReadSchemaCatalog(database);
  if (!catalog) {
    std::cerr << "artadvisor-admin: 读取数据库结构失败: " << catalog.error().message << "\n";
    return kExitFailure;
  }
  auto report = schema::CheckSchema(*catalog, config::CalculationTable());
  // Counts statements that were run, so it stays 0 in a dry run.
  int made = 0;
  // Tables first, with their indexes, as db/schema.sql makes them.
  for (const auto& table : report.missingOptionalTables) {
    // A name without an entry in the generated list would give an empty statement, so each
    // optional table needs its CREATE TABLE in db/schema.sql.
    const std::string statement(schema::CreateTableStatement(table));
    // Flushed before it runs, so if a statement fails it is the last one on standard output.
    std::cout << statement << ";" << std::endl;
    if (dryRun) continue;
    if (auto r = database.exec(statement); !r) {
      std::cerr << "artadvisor-admin: 创建表 " << table << " 失败: " << r.error().message << "\n";
      // What was made before the failure stays. A second upgrade reads the catalog afresh and goes
      // on with what is still missing.
      return kExitFailure;
    }
    ++made;
  }
  // Columns next: an index may come to cover one.
  for (const auto& column : report.missingOptionalColumns) {
    const std::string statement = schema::AddColumnStatement(column);
    std::cout << statement << ";" << std::endl;
    if (dryRun) continue;
    if (auto r = database.exec(statement); !r) {
      std::cerr << "artadvisor-admin: 添加列 " << column.table << "." << column.column.name
                << " 失败: " << r.error().message << "\n";
      return kExitFailure;
    }
    ++made;
  }
  // The indexes over what was just added are known only now.
  if (made > 0) {
    // A dry run has made nothing and keeps the index list of the first check.
    catalog = db::ReadSchemaCatalog(database);
    if (!catalog) {
      std::cerr << "artadvisor-admin: 读取数据库结构失败: " << catalog.error().message << "\n";
      return kExitFailure;
    }
    // Only the index list is renewed; the problems reported at the end are still those of the
    // first check.
    report.missingIndexes =
        schema::CheckSchema(*catalog, config::CalculationTable()).missingIndexes;
  }
  for (const auto& index : report.missingIndexes) {
    // The catalog must be the one the index list came from, as it tells which columns are text and
    // need a prefix.
    const std::string statement = schema::CreateIndexStatement(index, *catalog);
    std::cout << statement << ";" << std::endl;
    if (dryRun) continue;
    if (auto r = database.exec(statement); !r) {
      std::cerr << "artadvisor-admin: 创建索引 " << index.name << " 失败: " << r.error().message
                << "\n";
      return kExitFailure;
    }
    ++made;
  }
  if (dryRun) {
    // Each list entry stands for one statement: two indexes, one column and one table give 4.
    std::cout << "-- dry run: "
              << report.missingIndexes.size() + report.missingOptionalColumns.size() +
                     report.missingOptionalTables.size()
              << " statement(s) shown, nothing changed" << std::endl;
  } else {
    std::cout << "-- " << made << " statement(s) run" << std::endl;
  }
  // Columns and tables of the documented schema are the owner's to change, never ours.
  for (const auto& problem : report.problems) std::cout << "-- " << problem << "\n";
  if (report.fits()) ReportDuplicateUsernames(database, "-- ");
  // Problems make the upgrade fail even when every statement above succeeded, since the service
  // still cannot start on this database.
  if (!report.fits()) {
    std::cout << "-- these need the database's owner: schema upgrade does not change the "
                 "documented tables' columns"
              << std::endl;
    return kExitFailure;
  }
  return 0;
}

}  // namespace

int RunSchemaCommand(const std::vector<std::string>& args, int argc, char** argv) {
  if (args.size() < 2) return Usage("schema needs check or upgrade");
  const std::string& what = args[1];
  bool dryRun = false;
  // Only upgrade takes --dry-run; `schema check --dry-run` is a usage error. The extra words are
  // checked before the command word, so `schema drop x` complains of x, not of drop.
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (what == "upgrade" && args[i] == "--dry-run") {
      dryRun = true;
    } else {
      return Usage("unknown argument " + args[i]);
    }
  }
  if (what != "check" && what != "upgrade")
    return Usage("schema knows check and upgrade, not " + what);

  config::LoadConfig(argc, argv);
  auto opened = config::OpenDatabase(config::AppConfig().Database);
  if (!opened) {
    std::cerr << "artadvisor-admin: 数据库连接失败:" << opened.error().message << "\n";
    return kExitFailure;
  }
  std::unique_ptr<db::Database> database = std::move(opened).value();
  const int status = what == "check" ? Check(*database) : Upgrade(*database, dryRun);
  config::CloseDatabase(database);
  return status;
}

const char* SchemaUsage() {
  return "       artadvisor-admin [-c config.yaml] schema check\n"
         "                        exit 0: fits; 1: a table or column missing or unusable;\n"
         "                        3: only recommended indexes missing\n"
         "       artadvisor-admin [-c config.yaml] schema upgrade [--dry-run]\n"
         "                        creates the missing optional tables and columns and the\n"
         "                        recommended indexes, printing each statement\n";
}

}  // namespace tools
