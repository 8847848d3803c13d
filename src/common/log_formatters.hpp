#pragma once
// How entries of the application log become text under spdlog: one formatter per form (the
// HTML page, JSON Lines, the console), each reading the packed entry (log_payload.hpp) and the
// time the entry was made.
#include <spdlog/common.h>
#include <spdlog/formatter.h>

#include <memory>

#include "common/logger.hpp"

namespace common {

enum class EntryForm { Html, Json, Console };

std::unique_ptr<spdlog::formatter> MakeEntryFormatter(EntryForm form);

spdlog::level::level_enum SpdlogLevel(Level level);

}  // namespace common
