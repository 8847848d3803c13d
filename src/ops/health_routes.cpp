#include "ops/health_routes.hpp"

#include <string>

#include "ops/build_version.hpp"
#include "record/json_value.hpp"

namespace ops {

bool IsProbePath(std::string_view path) {
  return path == "/healthz" || path == "/readyz" || path == "/metrics";
}

namespace {

// A probe is answered even while every worker waits on a stopped store: a liveness probe that
// waited behind them would have a healthy process restarted.
web::RouteDoc OnTheIoThread() {
  web::RouteDoc doc;
  doc.neverBlocks = true;
  return doc;
}

}  // namespace

void RegisterHealthRoutes(web::RouterGroup& root, Readiness& readiness) {
  root.GET(
      "/healthz",
      [](web::Context& c) {
        std::string body = R"({"status":"ok","version":)";
        record::AppendJsonString(body, BuildVersion());
        body += '}';
        c.json(200, std::move(body));
      },
      OnTheIoThread());

  // The pings wait for their own deadline (one second, one ping shared by concurrent callers),
  // never for the workers a store outage keeps busy.
  root.GET(
      "/readyz",
      [&readiness](web::Context& c) {
        const ReadinessReport report = readiness.check();
        std::string body =
            report.ready ? R"({"status":"ok","checks":{)" : R"({"status":"unavailable","checks":{)";
        bool first = true;
        for (const auto& [name, result] : report.checks) {
          if (!first) body += ',';
          first = false;
          record::AppendJsonString(body, name);
          body += ':';
          record::AppendJsonString(body, OutcomeName(result.outcome));
        }
        body += R"(,"schema":)";
        record::AppendJsonString(body, report.schema);
        body += "}}";
        c.setHeader("Cache-Control", "no-store");
        c.json(report.ready ? 200 : 503, std::move(body));
      },
      OnTheIoThread());
}

}  // namespace ops
