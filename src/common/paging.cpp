#include "common/paging.hpp"

#include <cstdint>
#include <utility>

#include "web/binding.hpp"

namespace common {

namespace {
constexpr Paging kDefaults{};
}  // namespace

Paging ReadPaging(const web::Context& c) {
  return {web::QueryInt(c, "page", std::to_string(kDefaults.page)),
          web::QueryInt(c, "size", std::to_string(kDefaults.size))};
}

std::vector<web::Param> PagingParams(std::string sizeDescription) {
  return {
      web::QueryParam<std::int64_t>("page", "页码").defaultsTo(kDefaults.page),
      web::QueryParam<std::int64_t>("size", std::move(sizeDescription)).defaultsTo(kDefaults.size)};
}

}  // namespace common
