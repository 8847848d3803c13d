/*
 * Checks the time type in its textual and numeric forms: RFC 3339, database text, Unix
 * milliseconds and the separate duration format. Instants are built from Unix microseconds and
 * compared with text in both directions, with output at Shanghai's +08:00 offset. The
 * default-constructed time stands for "no time" and has its own spelling in each text form, so
 * several tests check that it maps to and from zero. Precision shrinks at each boundary by cutting
 * digits, not by rounding.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "record/time.hpp"

namespace record {
namespace {

using std::chrono::microseconds;

// Wraps the count in an explicit microseconds type, so that the tests cannot mix up units.
Time At(std::int64_t unixMicros) {
  return Time(Time::Micros(microseconds(unixMicros)));
}

TEST(RecordTime, Rfc3339IsWrittenInShanghaiOffsetWithTrimmedFraction) {
  const std::int64_t base = 1748741400000000;  // 2025-06-01T01:30:00Z
  // Trailing zeros of the fraction are dropped, so 120000 microseconds is written as .12, and a
  // whole second has no fraction at all. The zero time is the exception to the +08:00 offset and
  // is written with Z.
  const struct {
    Time t;
    const char* text;
  } cases[] = {
      {Time(), "0001-01-01T00:00:00Z"},
      {At(base), "2025-06-01T09:30:00+08:00"},
      {At(base + 120000), "2025-06-01T09:30:00.12+08:00"},
      {At(base + 1), "2025-06-01T09:30:00.000001+08:00"},
      {At(base + 16 * 3600 * 1000000LL), "2025-06-02T01:30:00+08:00"},  // crosses midnight
      {At(-1000000), "1970-01-01T07:59:59+08:00"},                      // before the epoch
  };
  for (const auto& c : cases) EXPECT_EQ(c.t.toRfc3339(), c.text);
}

TEST(RecordTime, ParsesRfc3339WithAnyOffset) {
  const Time expected = At(1748741400000000);
  // These are five spellings of one instant. With -05:30, 20:00 on May 31 plus five and a half
  // hours is 01:30 UTC on June 1.
  for (const char* text :
       {"2025-06-01T09:30:00+08:00", "2025-06-01T01:30:00Z", "2025-06-01t01:30:00z",
        "2025-05-31T20:00:00-05:30", "2025-06-01T01:30:00.000Z"}) {
    const auto parsed = Time::ParseRfc3339(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(*parsed, expected) << text;
  }
  const auto fractional = Time::ParseRfc3339("2025-06-01T09:30:00.1234567+08:00");
  ASSERT_TRUE(fractional);
  // The seventh digit is cut; rounding would have given .123457.
  EXPECT_EQ(fractional->toRfc3339(), "2025-06-01T09:30:00.123456+08:00");
}

TEST(RecordTime, RejectsInstantsWithoutAFourDigitYearInShanghai) {
  // The limit applies after conversion to +08:00: 16:00 UTC on the last day of 9999 is already
  // year 10000 there, and the second text falls before year 0. The texts below are the last and
  // first seconds that still fit.
  for (const char* text : {"9999-12-31T16:00:00Z", "0000-01-01T00:00:00+23:59"})
    EXPECT_FALSE(Time::ParseRfc3339(text)) << text;
  for (const char* text : {"9999-12-31T15:59:59Z", "0000-01-01T00:00:00+08:00"})
    EXPECT_TRUE(Time::ParseRfc3339(text)) << text;
}

TEST(RecordTime, TheZeroTimeReadsBackAsZero) {
  // Midnight UTC and 08:00 at +08:00 are the same instant, so both count as zero; one microsecond
  // later no longer does.
  for (const char* text : {"0001-01-01T00:00:00Z", "0001-01-01T08:00:00+08:00"}) {
    const auto parsed = Time::ParseRfc3339(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_TRUE(parsed->isZero()) << text;
  }
  const auto later = Time::ParseRfc3339("0001-01-01T00:00:00.000001Z");
  ASSERT_TRUE(later);
  EXPECT_FALSE(later->isZero());
}

TEST(RecordTime, RejectsTextThatIsNotRfc3339) {
  // The list covers missing parts, impossible dates such as February 30, hour 24, second 60, an
  // empty fraction, an offset without its colon and a trailing space.
  for (const char* text :
       {"", "2025-06-01", "2025-06-01 09:30:00+08:00", "2025-06-01T09:30:00",
        "2025-06-01T09:30+08:00", "2025-6-01T09:30:00Z", "2025-02-30T09:30:00Z",
        "2025-06-01T24:00:00Z", "2025-06-01T09:60:00Z", "2025-06-01T09:30:60Z",
        "2025-06-01T09:30:00.Z", "2025-06-01T09:30:00+0800", "2025-06-01T09:30:00+08:00 ",
        "2025-06-01T09:30:00+24:00", "1748741400000"}) {
    EXPECT_FALSE(Time::ParseRfc3339(text)) << text;
  }
}

TEST(RecordTime, DbTextIsShanghaiWallTimeAndRoundTrips) {
  const Time t = At(1748741400123456);
  EXPECT_EQ(t.toDbText(), "2025-06-01 09:30:00.123");
  const auto back = Time::ParseDbText(t.toDbText());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, At(1748741400123000));  // the database keeps milliseconds

  // Database text separates date and time with a space and carries no offset. The all-zero date
  // reads as the zero time rather than as an error, while malformed text gives no value.
  const struct {
    const char* text;
    std::optional<Time> parsed;
  } cases[] = {
      {"2025-06-01 09:30:00", At(1748741400000000)},
      {"2025-06-01 09:30:00.5", At(1748741400500000)},
      {"0000-00-00 00:00:00", Time()},
      {"0000-00-00 00:00:00.000", Time()},
      {"2025-06-01T09:30:00", std::nullopt},
      {"2025-13-01 09:30:00", std::nullopt},
      {"2025-06-01", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Time::ParseDbText(c.text), c.parsed) << c.text;
}

TEST(RecordTime, UnixMillisTruncatesMicroseconds) {
  // The last three digits, 999, are dropped; rounding would give ...124.
  EXPECT_EQ(At(1748741400123999).unixMillis(), 1748741400123);
  EXPECT_EQ(Time::FromUnixMillis(1748741400123).unixMillis(), 1748741400123);
}

TEST(RecordTime, DurationsUseTheCompactNotation) {
  using namespace std::chrono_literals;
  // Below one second a single unit is used with a decimal fraction, so 1234500ns is 1.2345ms. From
  // a minute up the smaller units stay even at zero, as in 1h0m0s. The micro sign is U+00B5, which
  // matters for an exact text comparison.
  const struct {
    std::chrono::nanoseconds d;
    const char* text;
  } cases[] = {
      {0ns, "0s"},         {850ns, "850ns"}, {850us, "850\u00B5s"}, {1234500ns, "1.2345ms"},
      {2500ms, "2.5s"},    {90s, "1m30s"},   {3600s, "1h0m0s"},     {3723500ms, "1h2m3.5s"},
      {-1500us, "-1.5ms"}, {1s, "1s"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.d), c.text) << c.text;
}

}  // namespace
}  // namespace record
