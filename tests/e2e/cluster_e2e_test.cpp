// Three instances behind HAProxy (scripts/cluster), sharing one MariaDB and one Redis on ports of
// their own, behave as one service: a session made through one instance works through the
// others, a rate limit counts across them, a save through one is the active score through
// another, parallel saves through all of them give distinct ids and one active score per
// student, and an instance killed under load loses no request beyond those it was serving.
// CLUSTER_TESTS=galera runs the same test over a three-node MariaDB Galera cluster and also
// reports what concurrent saves of one student through different nodes do. The cluster is
// started and stopped by the test, bounded by timeouts.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/id_utils.hpp"
#include "config/config.hpp"
#include "config/connections.hpp"
#include "db/database.hpp"
#include "record/json_value.hpp"
#include "support/http_client.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using record::JsonValue;
using test_support::HttpRequest;

constexpr int kBalancer = 8650;
constexpr int kInstances = 3;
constexpr int kStatsPort = kBalancer - 1;
constexpr int kFirstGaleraPort = 3561;
// Bounds around the cluster script: starting includes a first MariaDB initialisation.
constexpr const char* kStartTimeout = "timeout -k 10 240";
constexpr const char* kStopTimeout = "timeout -k 10 120";

int InstancePort(int k) {
  return kBalancer + k;
}

bool Galera() {
  const char* value = std::getenv("CLUSTER_TESTS");
  return value != nullptr && std::string(value) == "galera";
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string ClusterCommand(const std::string& args) {
  return "env CLUSTER_BINARY='" + test_support::BinaryPath() + "' '" + test_support::SourceDir() +
         "/scripts/cluster' " + args;
}

struct Reply {
  int status = 0;
  JsonValue body;
  [[nodiscard]] std::string text(std::initializer_list<std::string_view> path) const {
    const JsonValue* v = &body;
    for (auto key : path) {
      v = v->find(key);
      if (v == nullptr) return "<absent>";
    }
    return v->isString() ? v->asString() : "<not text>";
  }
};

std::ostream& operator<<(std::ostream& out, const Reply& r) {
  return out << "HTTP " << r.status << " " << record::ToJson(r.body);
}

Reply Send(int port, const std::string& method, const std::string& target, const std::string& token,
           const std::string& body = {}, test_support::HeaderList headers = {}) {
  HttpRequest req{.method = method, .target = target, .headers = std::move(headers), .body = body};
  if (!token.empty()) req.headers.emplace_back("Authorization", "Bearer " + token);
  if (!body.empty()) req.headers.emplace_back("Content-Type", "application/json");
  const auto http = test_support::SendHttp(port, req);
  auto parsed = record::ParseJson(http.body);
  return {http.status, parsed.ok() ? *parsed : JsonValue()};
}

std::string SaveBody(int cultural) {
  return R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
         R"("ProfessionalCategory":"美术类","ProfessionalCategoryChildren":[],)"
         R"("ProfessionalCategoryChildrenScore":{},"ProfessionalScore":228,"CulturalScore":)" +
         std::to_string(cultural) + R"(,"EnglishScore":100,"ChineseScore":100,"Province":"北京"})";
}

class ClusterE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto start = Clock::now();
    (void)std::system(
        (std::string(kStopTimeout) + " " + ClusterCommand("stop >/dev/null 2>&1")).c_str());
    const std::string command = std::string(kStartTimeout) + " " +
                                ClusterCommand(std::string("start ") + std::to_string(kInstances) +
                                               (Galera() ? " --galera" : ""));
    started_ = std::system(command.c_str()) == 0;
    std::cout << "[cluster] started in " << SecondsSince(start) << " s" << std::endl;
  }
  static void TearDownTestSuite() {
    (void)std::system((std::string(kStopTimeout) + " " + ClusterCommand("stop")).c_str());
  }

  void SetUp() override {
    ASSERT_TRUE(started_) << "scripts/cluster start failed";
    auto parsed = config::ParseConfig(test_support::ReadFileText(
        fs::path(test_support::SourceDir()) / "config/config.cluster.yaml"));
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    auto options = config::DatabaseOptions(parsed->Database);
    if (Galera()) options.port = kFirstGaleraPort;
    auto opened = db::Database::Open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    db_ = std::move(opened).value();
    run_ = common::NewUUID().substr(0, 8);
  }
  void TearDown() override {
    if (!db_) return;
    for (const auto& id : studentIDs_) {
      (void)db_->exec("DELETE FROM zq_user_score WHERE create_by = ?", {id});
      (void)db_->exec("DELETE FROM sys_user WHERE id = ?", {id});
    }
  }

  // The administrator made with artadvisor-admin (its name is the cluster configuration's
  // administrator; an earlier run's account is replaced).
  std::string AdminToken() {
    const std::string password = "cluster-admin-" + run_;
    (void)db_->exec("DELETE FROM sys_user WHERE username = 'cluster-admin'");
    const fs::path tool = fs::path(test_support::BinaryPath()).parent_path() / "artadvisor-admin";
    const std::string command = "timeout -k 5 60 '" + tool.string() + "' -c '" +
                                test_support::SourceDir() +
                                "/var/cluster/run/instance-1.yaml' create-user --username "
                                "cluster-admin >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "w");
    if (pipe == nullptr) return {};
    std::fputs((password + "\n").c_str(), pipe);
    if (::pclose(pipe) != 0) return {};
    const auto login = Send(kBalancer, "POST", "/api/sys/auth/login", {},
                            R"({"username":"cluster-admin","password":")" + password + R"("})");
    return login.text({"data", "token"});
  }

  // A new student account; returns its log-in token, made through instance `k`.
  std::string NewStudent(const std::string& adminToken, int index, int k) {
    std::mt19937 rng(std::random_device{}());
    const std::string phone = "13" + std::to_string(100000000 + rng() % 900000000);
    const auto created = Send(kBalancer, "POST", "/api/sys-users", adminToken,
                              R"({"username":"cluster-)" + run_ + "-" + std::to_string(index) +
                                  R"(","realname":"集群学生","phone":")" + phone +
                                  R"(","password":"student-pass-1"})");
    EXPECT_EQ(created.status, 200) << created;
    studentIDs_.push_back(created.text({"data", "id"}));
    const auto login = Send(InstancePort(k), "POST", "/api/user/auth/login", {},
                            R"({"username":")" + phone + R"(","password":"student-pass-1"})");
    EXPECT_EQ(login.status, 200) << login;
    return login.text({"data", "token"});
  }

  std::int64_t ActiveScores(const std::string& studentID) {
    auto rs = db_->query("SELECT COUNT(*) FROM zq_user_score WHERE create_by = ? AND state = '1'",
                         {studentID});
    EXPECT_TRUE(rs.ok());
    return rs.ok() ? std::stoll(rs->rows.at(0).at(0).value_or("-1")) : -1;
  }

  static inline bool started_ = false;
  std::unique_ptr<db::Database> db_;
  std::string run_;
  std::vector<std::string> studentIDs_;
};

TEST_F(ClusterE2E, InstancesBehindTheBalancerBehaveAsOne) {
  const std::string admin = AdminToken();
  ASSERT_EQ(admin.size(), 36U) << "no administrator session";
  constexpr int kStudents = 4;
  std::vector<std::string> tokens;
  for (int i = 0; i < kStudents; ++i) tokens.push_back(NewStudent(admin, i, 1 + i % kInstances));
  for (const auto& t : tokens) ASSERT_EQ(t.size(), 36U);

  {
    SCOPED_TRACE("a session made through instance 1 works through every instance");
    for (int k = 1; k <= kInstances; ++k) {
      const auto info = Send(InstancePort(k), "GET", "/api/user/auth/info", tokens[0]);
      EXPECT_EQ(info.status, 200) << "instance " << k << ": " << info;
      EXPECT_EQ(info.text({"data", "id"}), studentIDs_[0]) << "instance " << k;
    }
  }
  {
    SCOPED_TRACE("a rate limit counts the requests of all instances");
    // A client address of this run only (the balancer's address is a trusted proxy).
    std::mt19937 rng(std::random_device{}());
    const test_support::HeaderList from{{"X-Forwarded-For", "10.77." + std::to_string(rng() % 250) +
                                                                "." + std::to_string(rng() % 250)}};
    for (int i = 0; i < 6; ++i) {  // the configured limit of the path
      const auto r = Send(InstancePort(1 + i % kInstances), "GET", "/api/user/major/filters",
                          tokens[1], {}, from);
      EXPECT_NE(r.status, 429) << "request " << i + 1 << ": " << r;
    }
    for (int k = 1; k <= kInstances; ++k) {
      const auto r = Send(InstancePort(k), "GET", "/api/user/major/filters", tokens[1], {}, from);
      EXPECT_EQ(r.status, 429) << "instance " << k << ": " << r;
    }
  }
  {
    SCOPED_TRACE("a save through one instance is the active score through the others");
    for (int writer = 1; writer <= kInstances; ++writer) {
      const auto saved = Send(InstancePort(writer), "POST", "/api/user/score/save-score", tokens[0],
                              SaveBody(450 + writer));
      ASSERT_EQ(saved.status, 200) << saved;
      const std::string id = saved.text({"data", "id"});
      for (int reader = 1; reader <= kInstances; ++reader) {
        const auto active = Send(InstancePort(reader), "GET", "/api/user/score/", tokens[0]);
        EXPECT_EQ(active.status, 200) << active;
        EXPECT_EQ(active.text({"data", "id"}), id)
            << "saved via " << writer << ", read via " << reader;
      }
    }
  }
  {
    SCOPED_TRACE("parallel saves through every instance");
    constexpr int kSavesPerThread = 3;
    std::mutex mu;
    std::vector<std::string> ids;
    std::map<int, int> failures;  // status -> count (0: no answer)
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int s = 0; s < kStudents; ++s)
      for (int k = 1; k <= kInstances; ++k)
        threads.emplace_back([&, s, k] {
          for (int i = 0; i < kSavesPerThread; ++i) {
            Reply r;
            try {
              r = Send(InstancePort(k), "POST", "/api/user/score/save-score", tokens[s],
                       SaveBody(400 + 10 * k + i));
            } catch (const std::exception&) {
            }
            std::lock_guard lock(mu);
            if (r.status == 200)
              ids.push_back(r.text({"data", "id"}));
            else
              ++failures[r.status];
          }
        });
    for (auto& t : threads) t.join();
    const int total = kStudents * kInstances * kSavesPerThread;
    std::cout << "[cluster] " << total << " parallel saves in " << SecondsSince(start) << " s, "
              << ids.size() << " answered 200";
    for (const auto& [status, count] : failures)
      std::cout << ", " << count << " answered " << status;
    std::cout << std::endl;
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "repeated ids";
    // One database: every save of a student queues on the student's lock. Galera certifies
    // concurrent writes of one student on different nodes and refuses all but one.
    if (!Galera()) {
      EXPECT_EQ(static_cast<int>(ids.size()), total);
    }
    for (int s = 0; s < kStudents; ++s) {
      EXPECT_EQ(ActiveScores(studentIDs_[s]), 1) << "student " << s;
      const auto active = Send(kBalancer, "GET", "/api/user/score/", tokens[s]);
      EXPECT_EQ(active.status, 200) << active;
    }
  }
  {
    SCOPED_TRACE("an instance killed under load");
    constexpr int kClients = 6;
    constexpr int kRequestsPerClient = 150;
    std::atomic<int> sent{0};
    std::atomic<int> failed{0};
    std::atomic<bool> killed{false};
    std::mutex mu;
    std::vector<std::string> failures;
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int c = 0; c < kClients; ++c)
      clients.emplace_back([&, c] {
        for (int i = 0; i < kRequestsPerClient; ++i) {
          ++sent;
          std::string problem;
          try {
            const auto r = Send(kBalancer, "GET", "/api/user/score/", tokens[c % kStudents]);
            if (r.status != 200) problem = "HTTP " + std::to_string(r.status);
          } catch (const std::exception& e) {
            problem = e.what();
          }
          if (!problem.empty()) {
            ++failed;
            std::lock_guard lock(mu);
            failures.push_back(problem + (killed ? " (after the kill)" : " (before the kill)"));
          }
        }
      });
    // A third of the way through, instance 2 dies without a chance to finish its requests.
    while (sent < kClients * kRequestsPerClient / 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string pidText = test_support::ReadFileText(fs::path(test_support::SourceDir()) /
                                                           "var/cluster/run/instance-2.pid");
    const pid_t pid = static_cast<pid_t>(std::atoi(pidText.c_str()));
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    killed = true;
    for (auto& t : clients) t.join();
    std::cout << "[cluster] " << kClients * kRequestsPerClient
              << " requests through the balancer in " << SecondsSince(start)
              << " s, instance 2 killed after a third; " << failed << " failed" << std::endl;
    // At most the requests in flight when it died; the balancer retries those it can.
    EXPECT_LE(failed.load(), kClients);
    for (const auto& f : failures) std::cout << "[cluster]   " << f << std::endl;

    // The balancer has taken it out: its statistics show it down.
    const auto stats = test_support::SendHttp(kStatsPort, HttpRequest{.target = "/;csv"});
    const auto line = stats.body.find("instances,instance-2,");
    ASSERT_NE(line, std::string::npos) << stats.body;
    const std::string row = stats.body.substr(line, stats.body.find('\n', line) - line);
    EXPECT_NE(row.find(",DOWN"), std::string::npos) << row;
  }
}

// Runs only over Galera (CLUSTER_TESTS=galera), on a cluster of its own.
class GaleraClusterE2E : public ClusterE2E {
 protected:
  static void SetUpTestSuite() {
    if (Galera()) ClusterE2E::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    if (Galera()) ClusterE2E::TearDownTestSuite();
  }
  void SetUp() override {
    if (!Galera()) GTEST_SKIP() << "CLUSTER_TESTS=galera runs it";
    ClusterE2E::SetUp();
  }
};

// The saves of one student through instances on two different Galera nodes at the same moment:
// what each answers, and what the table holds afterwards.
TEST_F(GaleraClusterE2E, ConcurrentSavesOfOneStudentOnTwoNodes) {
  const std::string admin = AdminToken();
  ASSERT_EQ(admin.size(), 36U);
  const std::string token = NewStudent(admin, 0, 1);
  ASSERT_EQ(token.size(), 36U);
  std::map<std::string, int> outcomes;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    Reply a;
    Reply b;
    std::thread first([&] {
      a = Send(InstancePort(1), "POST", "/api/user/score/save-score", token, SaveBody(400));
    });
    std::thread second([&] {
      b = Send(InstancePort(2), "POST", "/api/user/score/save-score", token, SaveBody(401));
    });
    first.join();
    second.join();
    for (const Reply* r : {&a, &b})
      ++outcomes[std::to_string(r->status) + " " + r->text({"message"})];
    // The first two saves of a new student retire nothing, so no row of theirs conflicts.
    if (round == 0)
      std::cout << "[cluster] after the first two simultaneous saves of a new student: "
                << ActiveScores(studentIDs_[0]) << " active score(s)" << std::endl;
  }
  std::cout << "[cluster] " << kRounds << " rounds of two simultaneous saves on nodes 1 and 2:";
  for (const auto& [outcome, count] : outcomes) std::cout << " [" << outcome << "] x" << count;
  std::cout << "; active scores afterwards: " << ActiveScores(studentIDs_[0]) << std::endl;
  EXPECT_EQ(ActiveScores(studentIDs_[0]), 1);
}

}  // namespace
