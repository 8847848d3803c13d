// artadvisor: start-up in a fixed order, serving, and graceful shutdown on SIGINT/SIGTERM.
#include <fmt/format.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>

#include "command_line.hpp"
#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "common/metrics.hpp"
#include "common/worker_lease.hpp"
#include "config/config.hpp"
#include "config/connections.hpp"
#include "config/season.hpp"
#include "config/server_options.hpp"
#include "docs/swagger.hpp"
#include "middleware/auth.hpp"
#include "middleware/cors.hpp"
#include "ops/health_routes.hpp"
#include "ops/metrics_routes.hpp"
#include "ops/readiness.hpp"
#include "request_log.hpp"
#include "routes.hpp"
#include "schema/schema_check.hpp"
#include "web/engine.hpp"
#include "web/middleware.hpp"
#include "web/server.hpp"
#include "webapp/web_app.hpp"

namespace {

constexpr auto kShutdownDeadline = std::chrono::seconds(5);
constexpr int kDefaultPort = 8080;

// Blocks SIGINT and SIGTERM in this thread and every thread started after it, so that the main
// thread alone receives them through sigwait.
sigset_t BlockShutdownSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

// The database is given, not made here: a table or column the service needs and cannot use ends
// the start-up; a missing recommended index is a warning. Returns the status /readyz shows.
std::string CheckSchemaOrExit(db::Database& database) {
  // The catalog the pool read when it opened: information_schema is asked once at start-up.
  const auto report = schema::CheckSchema(*database.schemaCatalog(), config::CalculationTable());
  if (!report.fits()) {
    for (std::size_t i = 1; i < report.problems.size(); ++i)
      common::LogError("{}", report.problems[i]);
    common::LogError("{}", report.problems.front());
    common::ProcessFatal(report.problems.front());
  }
  schema::WarnOfMissing(report);
  common::Info("{}", schema::ReportLines(report).back());
  return std::string(report.status());
}

void ServeTask(web::Server& server, const std::string& host, std::int64_t port) {
  const std::string shownHost = host.empty()                          ? "localhost"
                                : host.find(':') != std::string::npos ? "[" + host + "]"
                                                                      : host;
  const std::string url = fmt::format("http://{}:{}", shownHost, port);
  common::Info("服务器启动: {}", url);
  common::Info("Swagger文档: {}/swagger/index.html", url);
  common::Info("网页应用: {}/", url);
  common::ProcessLog("服务器启动: " + url);
  if (auto st = server.listenAndServe(); !st) {
    common::LogError("启动失败: {}", st.error().message);
    common::ProcessFatal("启动失败: " + st.error().message);
  }
}

// A save allocates some megabytes (result sets, records, statement texts) and frees them at
// once. By default glibc gives each busy thread an arena of its own (up to 8 per core), each
// keeping what it freed, and hands the top of a heap back to the system past 128 KiB, so the
// next save faults in and zeroes fresh pages again. A few arenas bound what is kept, and a 16 MiB
// trim threshold lets a save reuse the memory of the one before. Too few make the threads queue
// on the arenas' locks instead. Measured on 15 cores after 20 saves and a 256-connection list
// load: 2 arenas keep 30 MiB resident and serve the list at 9,300 req/s, 4 keep 34 MiB at 12,900,
// 8 keep 47 MiB at 14,900. One per core up to 4 holds the memory within 40 MiB.
void TuneAllocator() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, std::clamp(config::UsableCores(), 2, 4));
  mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto exitStatus = app::RunCommandLine(argc, argv)) {
    std::fflush(nullptr);
    return *exitStatus;
  }
  TuneAllocator();  // before any thread starts
  const sigset_t signals = BlockShutdownSignals();

  config::LoadConfig(argc, argv);
  common::InitLogger();
  common::Info("========== 应用启动 ==========");
  const auto& cfg = config::AppConfig();
  auto openedDatabase = config::OpenDatabase(cfg.Database, common::metrics::ObserveStatement);
  if (!openedDatabase) common::ProcessFatal("数据库连接失败:" + openedDatabase.error().message);
  std::unique_ptr<db::Database> database = std::move(openedDatabase).value();
  common::Info("数据库初始化完成");
  const std::string schemaStatus = CheckSchemaOrExit(*database);
  auto openedRedis = config::OpenRedis(cfg.Redis);
  if (!openedRedis) common::ProcessFatal("Redis连接失败:" + openedRedis.error().message);
  std::unique_ptr<cache::Redis> redis = std::move(openedRedis).value();
  common::Info("Redis初始化完成");
  // IDs drawn by instances sharing the database must not collide: each runs as its own worker.
  auto leased = common::WorkerLease::Acquire(
      *redis, {.onChange = [](std::int64_t id) { common::getInstance().setWorkerID(id); }});
  if (!leased) {
    common::ProcessFatal("启动失败: 无法取得ID生成器的工作节点编号: " + leased.error().message);
  }
  std::unique_ptr<common::WorkerLease> workerLease = std::move(leased).value();
  common::getInstance().setWorkerID(workerLease->id());
  common::Info("ID生成器工作节点编号: {}", workerLease->id());

  std::unique_ptr<web::Engine> engineHolder;
  try {
    engineHolder = std::make_unique<web::Engine>(
        web::EngineOptions{.trustedProxies = cfg.Server.TrustedProxies});
  } catch (const std::invalid_argument& e) {
    common::ProcessFatal(std::string("启动失败: server.trusted_proxies: ") + e.what());
  }
  web::Engine& engine = *engineHolder;
  engine.useGlobal(web::Recovery());
  engine.useGlobal(app::requestLogMiddleware(
      [&engine](const web::Context& c) { return engine.trustsPeer(c.request()); }));
  engine.useGlobal(ops::MetricsMiddleware());
  engine.useGlobal(middleware::CorsMiddleware());

  ops::Readiness readiness(cfg.Database, cfg.Redis, *database, schemaStatus);
  ops::RegisterHealthRoutes(engine, readiness);
  ops::WatchStores(*database, *redis);
  if (auto st = ops::RegisterMetricsRoute(engine, cfg.Metrics); !st)
    common::ProcessFatal("启动失败: " + st.error().message);

  if (cfg.Swagger.User.empty())
    common::ProcessFatal("启动失败: swagger.user 不能为空，无法创建文档页面的基本认证");
  auto swagger = engine.group("/swagger", {web::BasicAuth(cfg.Swagger.User, cfg.Swagger.Password)});
  swagger.GET("/*any", docs::SwaggerHandler(engine));

  // The web app at "/": every GET no route takes (its own paths, its hashed assets).
  engine.setFallback(webapp::WebAppHandler());

  auto api = engine.group("/api");
  const auto controllers = app::RegisterApi(api, *database, *redis);
  engine.setContinueScreen(middleware::SessionContinueScreen(*controllers.sessions, "/api/"));
  // A request whose guards will not wait is answered on the I/O thread that read it; the rate
  // limiter, when on, asks Redis for every request.
  engine.setWaitScreen([guard = middleware::SessionWaitScreen(*controllers.sessions, "/api/")](
                           const web::Request& request, const web::RouteInfo& route) {
    return !config::AppConfig().RateLimit.Enable && guard(request, route);
  });

  const std::int64_t port = cfg.Server.Port == 0 ? kDefaultPort : cfg.Server.Port;
  web::ServerOptions serverOptions = config::ServerLimits(cfg.Server);
  serverOptions.address = cfg.Server.Host;  // empty: every interface
  serverOptions.port = port;
  web::Server server(engine, serverOptions);
  std::thread serverTask(ServeTask, std::ref(server), cfg.Server.Host, port);

  int received = 0;
  sigwait(&signals, &received);

  common::Info("正在关闭服务器...");
  common::ProcessLog("正在关闭服务器...");
  if (auto st = server.shutdown(kShutdownDeadline); !st) {
    common::LogError("服务器关闭异常: {}", st.error().message);
    common::ProcessFatal("服务器关闭异常:" + st.error().message);
  }
  serverTask.join();
  config::CloseDatabase(database);
  workerLease.reset();  // releases the worker id while Redis is still open
  config::CloseRedis(redis);
  common::Info("========== 应用关闭 ==========");
  common::CloseLogger();
  common::ProcessLog("服务器已退出");
  return 0;
}
