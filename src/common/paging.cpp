/*
 * Reads the page and size query parameters, describes them for the API, and clamps the size for
 * lists that must stay bounded. Reading does not clamp, so a handler that needs the limit passes
 * the result through the capping step itself.
 */
#include "common/paging.hpp"

#include <cstdint>
#include <utility>

#include "config/config.hpp"
#include "web/binding.hpp"

namespace common {

Paging CappedPaging(Paging paging) {
  constexpr long long kDefaultMaxPageSize = 1000;
  const long long configured = config::AppConfig().Server.MaxPageSize;
  const long long max = configured > 0 ? configured : kDefaultMaxPageSize;
  // A size of 0 passes through unchanged: with a maximum of 1000, -1 and 5000 both become 1000,
  // while 0 stays 0.
  if (paging.size < 0 || paging.size > max) paging.size = max;
  return paging;
}

namespace {
constexpr Paging kDefaults{};
}  // namespace

Paging ReadPaging(const web::Context& c) {
  return {web::QueryInt(c, "page", std::to_string(kDefaults.page)),
          web::QueryInt(c, "size", std::to_string(kDefaults.size))};
}

std::vector<web::Param> PagingParams(std::string sizeDescription) {
  // The window as the lists apply it: the answer echoes page and size as read.
  return {web::QueryParam<std::int64_t>("page", "页码（非整数按 0；小于 1 时与第 1 页相同）")
              .defaultsTo(kDefaults.page),
          web::QueryParam<std::int64_t>("size", std::move(sizeDescription) + "（非整数按 0）")
              .defaultsTo(kDefaults.size)};
}

}  // namespace common
