#include "common/write_checks.hpp"

#include <charconv>
#include <cmath>

#include "config/season.hpp"
#include "record/time.hpp"

namespace common {

namespace {

// RFC 3339 as the records write times, or the DATETIME text the column takes
// ("2024-06-01", "2024-06-01 08:00:00", with a fraction).
bool IsTimeText(const std::string& text) {
  if (record::Time::ParseRfc3339(text)) return true;
  const auto digitsAt = [&](std::size_t at, std::size_t n) {
    if (text.size() < at + n) return false;
    for (std::size_t i = at; i < at + n; ++i)
      if (text[i] < '0' || text[i] > '9') return false;
    return true;
  };
  const bool date = digitsAt(0, 4) && text.size() >= 10 && text[4] == '-' && digitsAt(5, 2) &&
                    text[7] == '-' && digitsAt(8, 2);
  if (!date) return false;
  if (text.size() == 10) return true;
  const bool clock = text.size() >= 19 && text[10] == ' ' && digitsAt(11, 2) && text[13] == ':' &&
                     digitsAt(14, 2) && text[16] == ':' && digitsAt(17, 2);
  if (!clock) return false;
  if (text.size() == 19) return true;
  return text[19] == '.' && text.size() > 20 && digitsAt(20, text.size() - 20);
}

bool IsNumberText(const std::string& text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc{} && ptr == end && std::isfinite(value);
}

}  // namespace

bool FitsMember(record::Kind kind, const record::JsonValue& value) {
  if (value.isNull()) return true;
  switch (kind) {
    case record::Kind::Int:
    case record::Kind::Double:
      return value.isNumber() || (value.isString() && IsNumberText(value.asString()));
    case record::Kind::Time:
      return value.isString() && IsTimeText(value.asString());
    case record::Kind::String:
      return value.isString() || value.isNumber();
    default:
      return true;  // JSON-only members have no column: a key naming one was refused before
  }
}

bool RefuseMalformedYear(web::Context& c, std::string_view year) {
  if (year.empty() || config::IsYear(year)) return false;
  Error(c, 400, "校验失败: year必须是四位数字的年份，如 2026");
  return true;
}

}  // namespace common
