#include "db/page_window.hpp"

#include <cstdint>
#include <limits>

namespace db {

void AppendPageWindow(std::string& sql, db::Args& args, long long page, long long size) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // Computed wide so that a page far beyond the end cannot wrap around into a small offset.
  const __int128 offset = static_cast<__int128>(size) * (static_cast<__int128>(page) - 1);
  if (size >= 0) {
    sql += " LIMIT ?";
    args.emplace_back(static_cast<std::int64_t>(size));
  } else if (offset > 0) {
    // MySQL has no OFFSET without LIMIT; the largest limit stands for "no limit".
    sql += " LIMIT ?";
    args.emplace_back(kMax);
  }
  if (offset > 0) {
    sql += " OFFSET ?";
    args.emplace_back(offset > kMax ? kMax : static_cast<std::int64_t>(offset));
  }
}

}  // namespace db
