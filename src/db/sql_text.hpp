#pragma once
// Placeholder expansion for the text protocol: every '?' outside quoted text takes the next
// argument, written as an SQL literal. Statements quote strings with the connection's own
// escaping; the statement log uses a display quoter and masks secrets.
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/value.hpp"

namespace db::detail {

// Appends a string to `out` as a complete quoted SQL literal ('...'). Appending in place spares
// a string per value: a 3,000-row insert binds some 60,000 of them.
using StringQuoter = std::function<void(std::string& out, std::string_view)>;

// Expands the placeholders of `sql` with `args`. Fails on a count mismatch and on NaN or
// infinite numbers.
base::Result<std::string> ExpandPlaceholders(std::string_view sql, const Args& args,
                                             const StringQuoter& quote);

// The same for display: secrets become '***', unmatched placeholders stay '?', surplus
// arguments are ignored. Never fails.
std::string ExpandForLog(std::string_view sql, const Args& args);

// Quotes a string for display with the escapes MySQL understands (so a log line is valid SQL
// and a line break inside a value cannot start a fake log record).
std::string QuoteForDisplay(std::string_view s);
void AppendQuotedForDisplay(std::string& out, std::string_view s);

}  // namespace db::detail
