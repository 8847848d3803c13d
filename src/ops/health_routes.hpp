#pragma once
// The operators' probes, outside /api and its guards:
//   GET /healthz  200 {"status":"ok","version":"..."} while the process serves (no store asked)
//   GET /readyz   200 when MariaDB and Redis answer a ping within a second, else 503; each check
//                 reads "ok", "timeout" (no answer in time) or "error" (the store answered with a
//                 failure or refused the connection).
#include <string_view>

#include "ops/readiness.hpp"
#include "web/engine.hpp"

namespace ops {

// The probes' paths, whose successful calls the request log keeps below INFO.
bool IsProbePath(std::string_view path);

// `readiness` must outlive the routes.
void RegisterHealthRoutes(web::RouterGroup& root, Readiness& readiness);

}  // namespace ops
