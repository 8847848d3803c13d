#pragma once
// The page window every list shares: offset (page - 1) x size only when positive, limit size
// only when 0 or more. So page 1 and any page below 1 start at the first row.
#include <string>

#include "db/value.hpp"

namespace db {

// Appends " LIMIT ?" / " OFFSET ?" to `sql` and their values to `args` as the window asks.
void AppendPageWindow(std::string& sql, db::Args& args, long long page, long long size);

}  // namespace db
