// The db layer's text work that needs no server: identifier quoting, placeholder expansion and
// the statement log's rendering.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "db/records.hpp"
#include "db/sql_text.hpp"

namespace {

// 2025-06-01 01:30:00.123 UTC, i.e. 09:30:00.123 in Shanghai.
const record::Time kMorning = record::Time::FromUnixMillis(1748741400123);

// Expands with the display quoting, which needs no connection; the result is either the whole
// statement or an error.
base::Result<std::string> Expand(std::string_view sql, const db::Args& args) {
  return db::detail::ExpandPlaceholders(sql, args, db::detail::AppendQuotedForDisplay);
}

// In the third case the inner backquote is doubled next to the opening one, giving three in a row,
// so the DROP stays part of one name instead of becoming a statement.
TEST(QuoteIdentifier, WrapsInBackquotesAndDoublesInnerOnes) {
  const struct {
    std::string name, quoted;
  } cases[] = {
      {"sys_user", "`sys_user`"},
      {"a`b", "`a``b`"},
      {"`; DROP TABLE x; --", "```; DROP TABLE x; --`"},
      {"艺考", "`艺考`"},
      {"", "``"},
  };
  for (const auto& c : cases) EXPECT_EQ(db::QuoteIdentifier(c.name), c.quoted) << c.name;
}

// A list is one argument for one placeholder and brings its own parentheses. 9007199254740993 is
// 2^53 + 1, which a double cannot hold, so that case fails if integers pass through floating
// point. The string with a zero byte is built with its length, because a plain literal would end
// at that byte.
TEST(ExpandPlaceholders, WritesEachValueKindAsALiteral) {
  const struct {
    db::Value value;
    std::string literal;
  } cases[] = {
      {db::Value(), "NULL"},
      {nullptr, "NULL"},
      {true, "1"},
      {-42, "-42"},
      {std::int64_t{9007199254740993}, "9007199254740993"},
      {0.1, "0.1"},
      {52.5, "52.5"},
      {228.0, "228"},
      {1e21, "1e+21"},
      {"it's", "'it\\'s'"},
      {std::string("a\0b", 3), "'a\\0b'"},
      {record::Time(), "NULL"},  // the zero time is stored as NULL
      {kMorning, "'2025-06-01 09:30:00.123'"},
      {std::vector<db::Value>{1, 2, 3}, "(1,2,3)"},
      {std::vector<std::string>{"a", "b'"}, "('a','b\\'')"},
      {std::vector<db::Value>{}, "(NULL)"},  // "IN ()" would be a syntax error
  };
  for (const auto& c : cases) {
    auto sql = Expand("SELECT ?", {c.value});
    ASSERT_TRUE(sql.ok()) << c.literal << ": " << sql.error().message;
    EXPECT_EQ(*sql, "SELECT " + c.literal);
  }
}

TEST(ExpandPlaceholders, SkipsQuestionMarksInsideQuotesAndIdentifiers) {
  // Three question marks stand inside quotes and only two arguments are given. Counting one of the
  // three, or ending the double-quoted text at its escaped quote, would break the count or
  // misplace the values.
  auto sql = Expand("SELECT '?', \"it\\\"s?\", `col?` FROM t WHERE a = ? AND b IN ?",
                    {"x", std::vector<db::Value>{1, 2}});
  ASSERT_TRUE(sql.ok()) << sql.error().message;
  EXPECT_EQ(*sql, "SELECT '?', \"it\\\"s?\", `col?` FROM t WHERE a = 'x' AND b IN (1,2)");
}

TEST(ExpandPlaceholders, RefusesMismatchedCountsAndNonFiniteNumbers) {
  const struct {
    std::string sql;
    db::Args args;
    std::string error;
  } cases[] = {
      {"SELECT ?, ?", {1}, "sql: expected 2 arguments, got 1"},
      {"SELECT 1", {1}, "sql: expected 0 arguments, got 1"},
      {"SELECT ?", {std::nan("")}, "sql: cannot bind NaN or infinite number"},
      {"SELECT ?",
       {std::numeric_limits<double>::infinity()},
       "sql: cannot bind NaN or infinite number"},
      {"SELECT ?",
       {std::vector<db::Value>{1.0, -std::numeric_limits<double>::infinity()}},
       "sql: cannot bind NaN or infinite number"},
  };
  for (const auto& c : cases) {
    auto sql = Expand(c.sql, c.args);
    ASSERT_FALSE(sql.ok()) << c.sql;
    EXPECT_EQ(sql.error().message, c.error);
  }
}

TEST(RenderForLog, WritesValuesInAndMasksSecrets) {
  // Both secrets come out as the same three stars though one has 32 characters and the other four,
  // so the log does not show their length.
  const std::string sql = db::RenderForLog(
      "INSERT INTO `sys_user` (`username`,`password`,`salt`,`create_time`) VALUES (?,?,?,?)",
      {"li'si", db::Value::Secret("5f933566e6a228758725650790720349"), db::Value::Secret("s@lt"),
       kMorning});
  EXPECT_EQ(sql,
            "INSERT INTO `sys_user` (`username`,`password`,`salt`,`create_time`) VALUES "
            "('li\\'si','***','***','2025-06-01 09:30:00.123')");
}

// Records in the SQL log start with a line break and a time stamp, so a raw break followed by a
// stamp would read as a new record.
TEST(RenderForLog, KeepsALineBreakInAValueFromStartingANewLogRecord) {
  EXPECT_EQ(db::RenderForLog("SELECT ?", {"a\r\n2025/01/01 00:00:00 fake"}),
            "SELECT 'a\\r\\n2025/01/01 00:00:00 fake'");
}

TEST(RenderForLog, ShowsTheStatementEvenWhenArgumentsDoNotMatch) {
  // Unlike the expansion above, rendering reports no error here: a placeholder without an argument
  // stays as it is, and a surplus argument is dropped.
  EXPECT_EQ(db::RenderForLog("SELECT ?, ?", {1}), "SELECT 1, ?");
  EXPECT_EQ(db::RenderForLog("SELECT 1", {1}), "SELECT 1");
}

TEST(ParseColumnText, AcceptsOnlyWholeNumbers) {
  std::int64_t i = 0;
  EXPECT_TRUE(db::detail::ParseInt("-9223372036854775808", i));
  EXPECT_EQ(i, std::numeric_limits<std::int64_t>::min());
  // The last value is one above the 64-bit maximum and must be refused, not wrapped or clamped;
  // the others are empty or hold a character that is no digit.
  for (const std::string bad : {"", "1.5", "12abc", " 1", "9223372036854775808"})
    EXPECT_FALSE(db::detail::ParseInt(bad, i)) << bad;

  double d = 0;
  EXPECT_TRUE(db::detail::ParseDouble("52.50", d));
  EXPECT_EQ(d, 52.5);
  EXPECT_TRUE(db::detail::ParseDouble("1e+21", d));
  EXPECT_EQ(d, 1e21);
  for (const std::string bad : {"", "abc", "1.5x"})
    EXPECT_FALSE(db::detail::ParseDouble(bad, d)) << bad;
}

}  // namespace
