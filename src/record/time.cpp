#include "record/time.hpp"

#include <fmt/format.h>

#include <ctime>

namespace record {

namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::microseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// Asia/Shanghai has kept UTC+8 without daylight saving since 1991.
constexpr hours kShanghaiOffset{8};
// Unix milliseconds of 0001-01-01T00:00:00Z, the instant the zero time stands for.
constexpr std::int64_t kZeroUnixMillis = -62135596800000;

struct Civil {
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  long hour = 0;
  long minute = 0;
  long second = 0;
  long micros = 0;  // 0..999999
};

// Splits a wall-clock time point (already shifted into the wanted zone) into its fields.
Civil ToCivil(Time::Micros wall) {
  const auto dayPoint = std::chrono::floor<days>(wall);
  const std::chrono::year_month_day ymd{dayPoint};
  auto rest = wall - dayPoint;  // 0 <= rest < 1 day
  Civil c;
  c.year = static_cast<int>(ymd.year());
  c.month = static_cast<unsigned>(ymd.month());
  c.day = static_cast<unsigned>(ymd.day());
  c.hour = static_cast<long>(std::chrono::duration_cast<hours>(rest).count());
  rest -= hours(c.hour);
  c.minute = static_cast<long>(std::chrono::duration_cast<minutes>(rest).count());
  rest -= minutes(c.minute);
  c.second = static_cast<long>(std::chrono::duration_cast<seconds>(rest).count());
  rest -= seconds(c.second);
  c.micros = static_cast<long>(rest.count());
  return c;
}

// Strict fixed-width reader over a text.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  // Reads exactly `width` decimal digits.
  bool digits(std::size_t width, int& out) {
    if (pos_ + width > text_.size()) return false;
    int value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const char ch = text_[pos_ + i];
      if (ch < '0' || ch > '9') return false;
      value = value * 10 + (ch - '0');
    }
    pos_ += width;
    out = value;
    return true;
  }
  bool literal(char ch) {
    if (pos_ >= text_.size() || text_[pos_] != ch) return false;
    ++pos_;
    return true;
  }
  bool oneOf(char a, char b) { return literal(a) || literal(b); }
  // Reads one or more digits of a fraction as microseconds; digits past the sixth are dropped.
  bool fraction(long& micros) {
    const std::size_t start = pos_;
    long value = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      if (pos_ - start < 6) value = value * 10 + (text_[pos_] - '0');
      ++pos_;
    }
    const std::size_t count = pos_ - start;
    if (count == 0) return false;
    for (std::size_t i = count; i < 6; ++i) value *= 10;
    micros = value;
    return true;
  }
  [[nodiscard]] bool atEnd() const { return pos_ == text_.size(); }
  [[nodiscard]] char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Reads "YYYY-MM-DD" + separator + "HH:MM:SS" + optional fraction into the fields, validating
// every range (no leap second, no February 30th).
bool ScanDateTime(Scanner& in, bool (*separator)(Scanner&), Civil& c, bool& validDate) {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (!in.digits(4, year) || !in.literal('-') || !in.digits(2, month) || !in.literal('-') ||
      !in.digits(2, day) || !separator(in) || !in.digits(2, hour) || !in.literal(':') ||
      !in.digits(2, minute) || !in.literal(':') || !in.digits(2, second)) {
    return false;
  }
  c.micros = 0;
  if (in.peek() == '.' && (!in.literal('.') || !in.fraction(c.micros))) return false;
  c.year = year;
  c.month = static_cast<unsigned>(month);
  c.day = static_cast<unsigned>(day);
  c.hour = hour;
  c.minute = minute;
  c.second = second;
  const std::chrono::year_month_day ymd{std::chrono::year(year), std::chrono::month(c.month),
                                        std::chrono::day(c.day)};
  validDate = ymd.ok();
  return hour <= 23 && minute <= 59 && second <= 59;
}

Time::Micros FromCivil(const Civil& c) {
  const std::chrono::year_month_day ymd{std::chrono::year(c.year), std::chrono::month(c.month),
                                        std::chrono::day(c.day)};
  return Time::Micros(std::chrono::sys_days(ymd)) + hours(c.hour) + minutes(c.minute) +
         seconds(c.second) + microseconds(c.micros);
}

std::tm LocalAt(std::chrono::system_clock::time_point at, long& millis) {
  const auto secs = std::chrono::floor<seconds>(at);
  millis =
      static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(at - secs).count());
  const std::time_t t = std::chrono::system_clock::to_time_t(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

// Writes v / 10^prec's fractional digits (".12345"), trailing zeros and a bare point left out;
// returns v / 10^prec. Builds from the right like the caller does.
std::uint64_t PrependFraction(std::string& out, std::uint64_t v, int prec) {
  std::string digits;
  bool print = false;
  for (int i = 0; i < prec; ++i) {
    const auto digit = static_cast<char>('0' + v % 10);
    print = print || digit != '0';
    if (print) digits.insert(digits.begin(), digit);
    v /= 10;
  }
  if (print) out.insert(0, "." + digits);
  return v;
}

}  // namespace

Time Time::Now() {
  return Time(std::chrono::floor<microseconds>(std::chrono::system_clock::now()));
}

std::int64_t Time::unixMillis() const {
  if (isZero()) return kZeroUnixMillis;
  return std::chrono::floor<std::chrono::milliseconds>(*instant_).time_since_epoch().count();
}

std::string Time::toRfc3339() const {
  if (isZero()) return "0001-01-01T00:00:00Z";
  const Civil c = ToCivil(*instant_ + kShanghaiOffset);
  std::string out = fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", c.year, c.month, c.day,
                                c.hour, c.minute, c.second);
  if (c.micros != 0) {
    std::string frac = fmt::format("{:06d}", c.micros);
    frac.erase(frac.find_last_not_of('0') + 1);
    out += '.';
    out += frac;
  }
  out += "+08:00";
  return out;
}

std::optional<Time> Time::ParseRfc3339(std::string_view text) {
  Scanner in(text);
  Civil c;
  bool validDate = false;
  const auto dateTimeSeparator = +[](Scanner& s) { return s.oneOf('T', 't'); };
  if (!ScanDateTime(in, dateTimeSeparator, c, validDate) || !validDate) return std::nullopt;
  Time::Micros instant = FromCivil(c);  // the wall time until the offset is applied
  if (in.oneOf('Z', 'z')) {
    if (!in.atEnd()) return std::nullopt;
  } else {
    const char sign = in.peek();
    if (sign != '+' && sign != '-') return std::nullopt;
    in.literal(sign);
    int offHours = 0;
    int offMinutes = 0;
    if (!in.digits(2, offHours) || !in.literal(':') || !in.digits(2, offMinutes) || !in.atEnd() ||
        offHours > 23 || offMinutes > 59) {
      return std::nullopt;
    }
    const minutes offset = hours(offHours) + minutes(offMinutes);
    instant = sign == '+' ? instant - offset : instant + offset;
  }
  // The zero time is written as that instant ("0001-01-01T00:00:00Z"), so reading it back
  // gives the zero time again: a record keeps its unset times unset.
  if (instant == Time::Micros(std::chrono::milliseconds(kZeroUnixMillis))) return Time();
  // Times are written in +08:00 with a four-digit year; an instant that has none there
  // ("9999-12-31T23:00:00Z") could not be written back, nor stored.
  const int year = ToCivil(instant + kShanghaiOffset).year;
  if (year < 0 || year > 9999) return std::nullopt;
  return Time(instant);
}

std::string Time::toDbText() const {
  if (isZero()) return "0000-00-00 00:00:00.000";
  const Civil c = ToCivil(*instant_ + kShanghaiOffset);
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}.{:03d}", c.year, c.month, c.day,
                     c.hour, c.minute, c.second, c.micros / 1000);
}

std::optional<Time> Time::ParseDbText(std::string_view text) {
  Scanner in(text);
  Civil c;
  bool validDate = false;
  const auto space = +[](Scanner& s) { return s.literal(' '); };
  if (!ScanDateTime(in, space, c, validDate) || !in.atEnd()) return std::nullopt;
  if (c.year == 0 && c.month == 0 && c.day == 0 && c.hour == 0 && c.minute == 0 && c.second == 0 &&
      c.micros == 0) {
    return Time();
  }
  if (!validDate) return std::nullopt;
  return Time(FromCivil(c) - kShanghaiOffset);
}

std::string LocalDate() {
  long millis = 0;
  const std::tm tm = LocalAt(std::chrono::system_clock::now(), millis);
  return fmt::format("{:04d}-{:02d}-{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string LocalDateTimeSlashes() {
  return LocalDateTimeSlashes(std::chrono::system_clock::now());
}

std::string LocalDateTimeMillis() {
  return LocalDateTimeMillis(std::chrono::system_clock::now());
}

std::string LocalDateTimeSlashes(std::chrono::system_clock::time_point at) {
  long millis = 0;
  const std::tm tm = LocalAt(at, millis);
  return fmt::format("{:04d}/{:02d}/{:02d} {:02d}:{:02d}:{:02d}", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string LocalDateTimeMillis(std::chrono::system_clock::time_point at) {
  long millis = 0;
  const std::tm tm = LocalAt(at, millis);
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}.{:03d}", tm.tm_year + 1900,
                     tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
}

// The notation of Go's time.Duration: below one second a single unit with a fraction
// ("850ns", "1.2345ms", "850µs"), otherwise hours, minutes and seconds ("2.5s", "1m30s", "1h0m0s").
std::string FormatDuration(std::chrono::nanoseconds d) {
  const bool negative = d.count() < 0;
  auto u = static_cast<std::uint64_t>(d.count());
  if (negative) u = 0 - u;
  std::string out;
  if (u < 1'000'000'000ULL) {
    if (u == 0) return "0s";
    int prec = 0;
    if (u < 1'000ULL) {
      out = "ns";
      prec = 0;
    } else if (u < 1'000'000ULL) {
      out = "\u00B5s";
      prec = 3;
    } else {
      out = "ms";
      prec = 6;
    }
    u = PrependFraction(out, u, prec);
    out.insert(0, std::to_string(u));
  } else {
    out = "s";
    u = PrependFraction(out, u, 9);
    out.insert(0, std::to_string(u % 60));
    u /= 60;
    if (u > 0) {
      out.insert(0, std::to_string(u % 60) + "m");
      u /= 60;
      if (u > 0) out.insert(0, std::to_string(u) + "h");
    }
  }
  if (negative) out.insert(0, "-");
  return out;
}

}  // namespace record
