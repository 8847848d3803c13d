#pragma once
// Points in time as records carry them. The zero value (year 1) means "unset"; the database
// stores it as NULL. Database date-times are Asia/Shanghai wall time (UTC+8, no DST since 1991).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace record {

class Time {
 public:
  using Micros = std::chrono::sys_time<std::chrono::microseconds>;

  Time() = default;  // the zero time
  explicit Time(Micros instant) : instant_(instant) {}
  static Time Now();
  static Time FromUnixMillis(std::int64_t ms) {
    return Time(Micros(std::chrono::milliseconds(ms)));
  }

  [[nodiscard]] bool isZero() const { return !instant_.has_value(); }
  [[nodiscard]] Micros instant() const { return *instant_; }
  [[nodiscard]] std::int64_t unixMillis() const;

  // RFC 3339 in +08:00 with fractional seconds only where non-zero; the zero time is
  // "0001-01-01T00:00:00Z".
  [[nodiscard]] std::string toRfc3339() const;
  // Accepts RFC 3339 text with any offset (or Z); nullopt when the text is not RFC 3339.
  static std::optional<Time> ParseRfc3339(std::string_view text);

  // Shanghai wall time "YYYY-MM-DD HH:MM:SS.mmm" for the database; parse accepts the
  // forms MariaDB returns ("YYYY-MM-DD HH:MM:SS[.fff]"); "0000-00-00 00:00:00" is zero.
  [[nodiscard]] std::string toDbText() const;
  static std::optional<Time> ParseDbText(std::string_view text);

  friend bool operator==(const Time&, const Time&) = default;

 private:
  std::optional<Micros> instant_;
};

// Local-time text helpers for logs and file names (process local zone), of now or of a given
// instant (a log entry shows when it was made, not when it was written).
std::string LocalDate();             // 2025-06-01
std::string LocalDateTimeSlashes();  // 2025/06/01 09:30:00
std::string LocalDateTimeMillis();   // 2025-06-01 09:30:00.123
std::string LocalDateTimeSlashes(std::chrono::system_clock::time_point at);
std::string LocalDateTimeMillis(std::chrono::system_clock::time_point at);

// Duration in the compact notation the request log uses: 1.2345ms, 850µs, 2.5s.
std::string FormatDuration(std::chrono::nanoseconds d);

}  // namespace record
