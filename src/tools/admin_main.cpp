// artadvisor-admin: account and season tasks from the command line, against the database the
// server's configuration names. A fresh installation gets its first administrator this way, and
// each year's admissions data (tools/season_commands.hpp).
//
//   artadvisor-admin [-c config.yaml] create-user --username U [--realname R] [--phone P]
//                    [--if-absent]
//   artadvisor-admin [-c config.yaml] schema check|upgrade [--dry-run]  (tools/schema_commands)
//   artadvisor-admin [-c config.yaml] backtest --province P --year Y [--model line|rank|both]
//                    (tools/backtest_command)
//   artadvisor-admin --help
//
// The password is the first line of standard input, so it never shows in a process list. On
// success the last line of standard output is the new account's id; with --if-absent it is
// "created <id>", or "exists <id>" when a live account of that name is there already (nothing is
// created, the exit status is 0). Scripts read that last line; earlier lines are progress notes.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/logger.hpp"
#include "common/password_policy.hpp"
#include "common/session_store.hpp"
#include "config/config.hpp"
#include "config/connections.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/accounts/sys_user_mapper.hpp"
#include "modules/accounts/sys_user_service.hpp"
#include "tools/backtest_command.hpp"
#include "tools/schema_commands.hpp"
#include "tools/season_commands.hpp"

namespace {

using tools::kExitFailure;
using tools::kExitUsage;

struct CreateUserArgs {
  std::string username;
  std::string realname;
  std::string phone;
  bool ifAbsent = false;
};

// The tool only creates accounts, which have no sessions yet; anything that would have to end
// sessions is refused rather than done without them.
class NoSessionStore final : public common::SessionStore {
 public:
  base::Status Save(const std::string&, const common::LoginUser&) const override {
    return Refuse();
  }
  base::Result<common::LoginUser> Find(const std::string&) const override { return Refuse(); }
  base::Status Remove(const std::string&) const override { return Refuse(); }
  base::Status CheckReachable() const override { return Refuse(); }
  base::Status RevokeAccount(const std::string&, const std::string&) const override {
    return Refuse();
  }

 private:
  static base::Error Refuse() { return base::Fail("artadvisor-admin does not manage sessions"); }
};

void PrintUsage(std::ostream& out) {
  out << "usage: artadvisor-admin [-c config.yaml] create-user --username U "
         "[--realname R] [--phone P] [--if-absent]\n"
      << "       the password is read from the first line of standard input\n"
      << "       the last line of standard output is the new account's id; with\n"
      << "       --if-absent it is \"created <id>\" or \"exists <id>\" (nothing created)\n"
      << tools::SeasonUsage() << tools::BacktestUsage() << tools::SchemaUsage()
      << "       artadvisor-admin --help   prints this help\n";
}

int Usage(std::string_view problem) {
  std::cerr << "artadvisor-admin: " << problem << "\n";
  PrintUsage(std::cerr);
  return kExitUsage;
}

bool IsConfigFlag(std::string_view a) {
  return a == "-c" || a == "-config";
}

// The arguments other than the configuration flag (read by config::LoadConfig).
std::vector<std::string> CommandArgs(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (IsConfigFlag(a)) {
      ++i;
      continue;
    }
    out.emplace_back(a);
  }
  return out;
}

std::optional<CreateUserArgs> ParseCreateUser(const std::vector<std::string>& args,
                                              std::string& problem) {
  CreateUserArgs out;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--if-absent") {
      out.ifAbsent = true;
      continue;
    }
    std::string* target = a == "--username"   ? &out.username
                          : a == "--realname" ? &out.realname
                          : a == "--phone"    ? &out.phone
                                              : nullptr;
    if (target == nullptr) {
      problem = "unknown argument " + a;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      problem = a + " needs a value";
      return std::nullopt;
    }
    *target = args[++i];
  }
  if (out.username.empty()) {
    problem = "--username is required";
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> ReadPassword() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty()) return std::nullopt;
  return line;
}

int CreateUser(const CreateUserArgs& args) {
  namespace sys = modules::accounts;
  auto opened = config::OpenDatabase(config::AppConfig().Database);
  if (!opened) common::ProcessFatal("数据库连接失败:" + opened.error().message);
  std::unique_ptr<db::Database> database = std::move(opened).value();
  const auto mapper = sys::NewSysUserMapper(*database);
  if (args.ifAbsent) {
    auto existing = mapper.FindByUsername(args.username);
    if (existing) {
      std::cerr << "artadvisor-admin: account " << args.username << " exists; nothing to do\n";
      config::CloseDatabase(database);
      std::cout << "exists " << existing->ID << std::endl;
      return 0;
    }
    if (existing.error().message != sys::kRecordNotFound) {
      std::cerr << "artadvisor-admin: looking up " << args.username
                << " failed: " << existing.error().message << "\n";
      config::CloseDatabase(database);
      return kExitFailure;
    }
  }

  auto password = ReadPassword();
  if (!password) {
    std::cerr << "artadvisor-admin: no password on standard input (an empty one is refused)\n";
    config::CloseDatabase(database);
    return kExitFailure;
  }

  if (const auto refusal = common::PasswordPolicyRefusal(*password)) {
    std::cerr << "artadvisor-admin: " << *refusal << "\n";
    config::CloseDatabase(database);
    return kExitFailure;
  }

  sys::SysUser user;
  user.Username = args.username;
  user.Realname = args.realname;
  user.Phone = args.phone;
  user.Password = std::move(*password);
  const NoSessionStore noSessions;
  const auto service = sys::NewSysUserService(*database, noSessions);
  const auto st = service.Create(user);
  config::CloseDatabase(database);
  if (!st) {
    std::cerr << "artadvisor-admin: creating " << args.username << " failed: " << st.error().message
              << "\n";
    return kExitFailure;
  }
  std::cout << (args.ifAbsent ? "created " : "") << user.ID << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = CommandArgs(argc, argv);
  if (args.empty()) return Usage("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(std::cout);
    return 0;
  }
  if (args[0] == "schema") return tools::RunSchemaCommand(args, argc, argv);
  if (tools::IsSeasonCommand(args[0])) return tools::RunSeasonCommand(args, argc, argv);
  if (tools::IsBacktestCommand(args[0])) return tools::RunBacktestCommand(args, argc, argv);
  if (args[0] != "create-user") return Usage("unknown command " + args[0]);
  std::string problem;
  const auto createArgs = ParseCreateUser(args, problem);
  if (!createArgs) return Usage(problem);

  config::LoadConfig(argc, argv);
  return CreateUser(*createArgs);
}
