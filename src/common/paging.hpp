#pragma once
// The page a list route is asked for: its two query parameters as the API description shows
// them and as the handler reads them, with the same defaults.
#include <string>
#include <vector>

#include "web/context.hpp"
#include "web/route_builder.hpp"

namespace common {

struct Paging {
  long long page = 1;
  long long size = 10;
};

// "page" and "size"; text that is no integer counts as 0, without an error.
Paging ReadPaging(const web::Context& c);

// The page of an administrator's list of a whole table: a size below 0 (no limit) or above
// server.max_page_size (1000 when unset) is that maximum, so no request reads a whole table.
Paging CappedPaging(Paging paging);

// The two parameters; `sizeDescription` says what bounds the size, where something does.
std::vector<web::Param> PagingParams(std::string sizeDescription = "每页数量");

}  // namespace common
