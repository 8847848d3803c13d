/*
 * Checks JSON at three levels: writing values as text, parsing text into a JsonValue tree, and
 * moving values between that tree and C++ types. The last level first calls the single readers and
 * the time writer directly, then goes through small records whose static Describe() ties members
 * to JSON keys, which ToJson and FromJson rely on. Many cases run in both directions, so writer
 * and parser have to agree on form. The tests build their own values and depend on no order among
 * themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "record/codec.hpp"
#include "record/json_value.hpp"

namespace record {
namespace {

std::string Number(double d) {
  std::string out;
  AppendJsonNumber(out, d);
  return out;
}

std::string Quoted(std::string_view s) {
  std::string out;
  AppendJsonString(out, s);
  return out;
}

// The switch to exponents is pinned from both sides: 1e20 is written out in full and 1e21 is not,
// 1e-6 stays plain and 1e-7 does not. Exponents carry no padding zeros. The sum 0.1 + 0.2 needs 17
// digits to read back as the same double, while 0.1 needs one. NaN has no JSON form and becomes
// null.
TEST(JsonWriter, NumbersTakeTheirShortestPlainOrExponentForm) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {228, "228"},
      {52.5, "52.5"},
      {0.1, "0.1"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {1e-7, "1e-7"},
      {1e-6, "0.000001"},
      {1.5e-10, "1.5e-10"},
      {-0.5, "-0.5"},
      {123456789, "123456789"},
      {0, "0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(Number(c.value), c.text) << c.text;
}

TEST(JsonWriter, StringsEscapeQuotesControlsAndHtmlButKeepUtf8) {
  const struct {
    std::string in;
    const char* out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"l1\nl2\r\t", R"("l1\nl2\r\t")"},
      {std::string("nul\0x\x1f", 6), R"("nul\u0000x\u001f")"},
      {"<a href='x'>&", R"("\u003ca href='x'\u003e\u0026")"},
      {"艺考 µ", R"("艺考 µ")"},
      {"sep\xE2\x80\xA8", R"("sep\u2028")"},
      {"bad\xFF\xC3", R"("bad\ufffd\ufffd")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.in), c.out) << c.out;
}

TEST(JsonWriter, DocumentsKeepMemberOrder) {
  const JsonValue doc(JsonObject{{"z", 1},
                                 {"a", JsonArray{true, nullptr, 2.5, "x"}},
                                 {"m", JsonObject{}},
                                 {"n", JsonArray{}}});
  EXPECT_EQ(ToJson(doc), R"({"z":1,"a":[true,null,2.5,"x"],"m":{},"n":[]})");
}

// The written form decides the type, not the value: 1e2 and 2.0 are whole yet become doubles. An
// integer literal stays an integer only while it fits 64 bits, so -9223372036854775808, the
// minimum, fits, and 9223372036854775808, one above the maximum, turns into a double.
TEST(JsonParser, KeepsIntegersApartFromDoublesAndMemberOrder) {
  auto parsed = ParseJson(
      R"( {"b": 1, "a": -9223372036854775808, "big": 9223372036854775808,
           "f": 52.5, "e": 1e2, "w": 2.0, "s": "\u827a\n", "n": null, "t": [true, false]} )");
  ASSERT_TRUE(parsed) << parsed.error().message;
  const JsonObject& obj = parsed->asObject();
  ASSERT_EQ(obj.size(), 9u);
  const char* order[] = {"b", "a", "big", "f", "e", "w", "s", "n", "t"};
  for (std::size_t i = 0; i < obj.size(); ++i) EXPECT_EQ(obj[i].first, order[i]);

  EXPECT_TRUE(parsed->find("b")->isInt());
  EXPECT_EQ(parsed->find("a")->asInt(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(parsed->find("big")->type(), JsonValue::Type::Double);
  EXPECT_EQ(parsed->find("big")->asDouble(), 9223372036854775808.0);
  EXPECT_EQ(parsed->find("f")->type(), JsonValue::Type::Double);
  EXPECT_EQ(parsed->find("e")->type(), JsonValue::Type::Double);
  EXPECT_EQ(parsed->find("w")->type(), JsonValue::Type::Double);
  EXPECT_EQ(parsed->find("s")->asString(), "艺\n");
  EXPECT_TRUE(parsed->find("n")->isNull());
  EXPECT_EQ(parsed->find("t")->asArray().size(), 2u);
  EXPECT_EQ(parsed->find("B"), nullptr);
  // Compares pointers, so both look-ups must reach the same stored member, not merely equal
  // values.
  EXPECT_EQ(parsed->findIgnoreCase("B"), parsed->find("b"));
}

// Uses strtod as the reference and compares exactly, with no tolerance. The text 1e-400 is too
// small for a double and reads as zero instead of failing, unlike 1e400, which is refused as too
// large.
TEST(JsonParser, DoublesRoundTripExactly) {
  // Values whose correctly rounded reading differs from a fast approximate one.
  for (const char* text : {"0.1", "1.3927926388013963e-143", "5.409760742964738e+124",
                           "6.689921856898562e-217", "1e-400"}) {
    auto parsed = ParseJson(text);
    ASSERT_TRUE(parsed) << text;
    const double expected = std::strtod(text, nullptr);
    EXPECT_EQ(parsed->asDouble(), expected) << text;
  }
}

// An integer cannot hold a negative zero, so "-0" must become a double while plain "0" stays an
// integer. The sign is tested with signbit because -0.0 compares equal to 0.0.
TEST(JsonParser, NegativeZeroKeepsItsSignWhateverItsForm) {
  for (const char* text : {"-0", "-0.0", "-0e10", "-1e-400"}) {
    auto parsed = ParseJson(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->type(), JsonValue::Type::Double) << text;
    EXPECT_TRUE(std::signbit(parsed->asDouble())) << text;
    EXPECT_EQ(ToJson(*parsed), "-0") << text;
  }
  auto zero = ParseJson("0");
  ASSERT_TRUE(zero);
  EXPECT_TRUE(zero->isInt());
}

// Ignoring case, the three keys are one name, so the last of them, "c", wins over the "b" under
// NAME. The exact look-up of NAME still finds "b".
TEST(JsonParser, RepeatedKeysCountWithTheirLastOccurrence) {
  auto parsed = ParseJson(R"({"name":"a","NAME":"b","name":"c"})");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->find("name")->asString(), "c");
  EXPECT_EQ(parsed->findIgnoreCase("Name")->asString(), "c");
  EXPECT_EQ(parsed->find("NAME")->asString(), "b");
}

// Besides broken structure this refuses a leading zero, a number beyond the double range and a raw
// byte that is not UTF-8; the parser does not repair such a byte the way the writer does. Blanks
// around a valid document are fine.
TEST(JsonParser, RejectsInvalidDocumentsWithAMessage) {
  for (const char* text : {"", "{", R"({"a":1,})", "[1 2]", "{'a':1}", "nul", R"({"a":1} x)",
                           "1e400", "01", "\"\xFF\"", "[1,]"}) {
    auto parsed = ParseJson(text);
    ASSERT_FALSE(parsed) << text;
    EXPECT_FALSE(parsed.error().message.empty());
  }
  EXPECT_TRUE(ParseJson(" [1] \n"));
}

// A double is taken as an integer when it is whole and fits, so 3.0 passes, while 2.5, NaN and
// 1e19, above the 64-bit maximum of about 9.2e18, do not. Text is never converted to a number.
TEST(JsonCodec, ReadersAcceptOnlyTheirJsonTypes) {
  std::int64_t i = -1;
  EXPECT_TRUE(detail::ReadInt(JsonValue(7), i));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(detail::ReadInt(JsonValue(3.0), i));
  EXPECT_EQ(i, 3);
  for (const JsonValue& bad : {JsonValue(2.5), JsonValue("7"), JsonValue(true), JsonValue(1e19),
                               JsonValue(std::nan(""))}) {
    // Reset before each refusal, so the check after it shows that a failed read leaves its target
    // untouched.
    i = -1;
    EXPECT_FALSE(detail::ReadInt(bad, i)) << ToJson(bad);
    EXPECT_EQ(i, -1);
  }

  double d = 0;
  EXPECT_TRUE(detail::ReadDouble(JsonValue(4), d));
  EXPECT_EQ(d, 4.0);
  EXPECT_FALSE(detail::ReadDouble(JsonValue("4"), d));

  std::string s;
  EXPECT_TRUE(detail::ReadString(JsonValue("x"), s));
  EXPECT_EQ(s, "x");
  EXPECT_FALSE(detail::ReadString(JsonValue(1), s));

  Time t;
  EXPECT_TRUE(detail::ReadTime(JsonValue("2025-06-01T01:30:00Z"), t));
  EXPECT_EQ(t.toRfc3339(), "2025-06-01T09:30:00+08:00");
  // A blank instead of the T and no zone is refused here, although a CSV cell may hold a time in
  // that form.
  EXPECT_FALSE(detail::ReadTime(JsonValue("2025-06-01 01:30:00"), t));
  EXPECT_FALSE(detail::ReadTime(JsonValue(1748741400000), t));

  bool flag = false;
  EXPECT_TRUE(detail::ReadBool(JsonValue(true), flag));
  EXPECT_TRUE(flag);
  for (const JsonValue& bad : {JsonValue(0), JsonValue("false"), JsonValue()}) {
    // Starts as true so that a reader storing false for 0, "false" or null would be caught.
    flag = true;
    EXPECT_FALSE(detail::ReadBool(bad, flag)) << ToJson(bad);
    EXPECT_TRUE(flag);
  }
}

// A boolean member is written as true or false, read back, and typed "boolean" in its model.
struct FlagRecord {
  std::string Name;
  bool Known = true;
  static const Description<FlagRecord>& Describe() {
    using F = Field<FlagRecord>;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const Description<FlagRecord> d{
        "test.FlagRecord",
        {},
        {F{"Name", {}, "name", &FlagRecord::Name}, F{"Known", {}, "known", &FlagRecord::Known}}};
    return d;
  }
};

TEST(JsonCodec, BooleanMembersWriteAndReadTrueOrFalse) {
  const struct {
    bool known;
    std::string json;
  } cases[] = {{true, R"({"name":"a","known":true})"}, {false, R"({"name":"a","known":false})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ToJson(FlagRecord{"a", c.known}), c.json);
    // Starts with the opposite flag, so a read that succeeds without storing anything fails the
    // test.
    FlagRecord back{"", !c.known};
    ASSERT_TRUE(FromJson(*ParseJson(c.json), back).ok());
    EXPECT_EQ(back.Known, c.known);
  }
  FlagRecord bad;
  EXPECT_FALSE(FromJson(*ParseJson(R"({"known":"yes"})"), bad).ok());
}

// A zero time becomes null only where the member is nullable; elsewhere it is written as the first
// instant of year 1 in UTC. A set time is written in +08:00 with its milliseconds, nullable or
// not.
TEST(JsonCodec, TimesAreTextOrNullWhenNullableAndZero) {
  const Time set = Time::FromUnixMillis(1748741400123);
  const struct {
    Time t;
    bool nullable;
    const char* out;
  } cases[] = {
      {Time(), true, "null"},
      {Time(), false, R"("0001-01-01T00:00:00Z")"},
      {set, true, R"("2025-06-01T09:30:00.123+08:00")"},
  };
  for (const auto& c : cases) {
    std::string out;
    detail::WriteTime(out, c.t, c.nullable);
    EXPECT_EQ(out, c.out);
  }
}

// A list of whole numbers is written as a JSON array, read back from whole numbers only, and
// typed as an array of integers in its model.
struct PositionsRecord {
  std::vector<std::int64_t> At;
  static const Description<PositionsRecord>& Describe() {
    using F = Field<PositionsRecord>;
    static const Description<PositionsRecord> d{
        "test.PositionsRecord", {}, {F{"At", {}, "at", &PositionsRecord::At}}};
    return d;
  }
};

TEST(JsonCodec, IntegerListsWriteAndReadWholeNumbersOnly) {
  const struct {
    std::vector<std::int64_t> at;
    std::string json;
  } cases[] = {{{}, R"({"at":[]})"}, {{1, 3, -2}, R"({"at":[1,3,-2]})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ToJson(PositionsRecord{c.at}), c.json);
    // The leftover 9 must go in both cases: an empty array clears the list, and a filled one
    // replaces it instead of adding to it.
    PositionsRecord back{{9}};
    ASSERT_TRUE(FromJson(*ParseJson(c.json), back).ok());
    EXPECT_EQ(back.At, c.at);
  }
  for (const char* bad :
       {R"({"at":[1.5]})", R"({"at":["1"]})", R"({"at":[null]})", R"({"at":3})"}) {
    PositionsRecord back{{9}};
    EXPECT_FALSE(FromJson(*ParseJson(bad), back).ok()) << bad;
    // A refused body leaves the old list whole, whether one element or the member itself has the
    // wrong type.
    EXPECT_EQ(back.At, std::vector<std::int64_t>{9}) << bad;
  }
}

// A number that may be unknown: null without a value, the number with one (0 included), read
// back from a number only; null in a body leaves it as it was.
struct RateRecord {
  std::optional<double> Rate;
  static const Description<RateRecord>& Describe() {
    using F = Field<RateRecord>;
    static const Description<RateRecord> d{
        "test.RateRecord", {}, {F{"Rate", {}, "rate", &RateRecord::Rate}}};
    return d;
  }
};

TEST(JsonCodec, OptionalNumbersWriteNullWithoutAValue) {
  const struct {
    std::optional<double> rate;
    std::string json;
  } cases[] = {
      {std::nullopt, R"({"rate":null})"}, {0.0, R"({"rate":0})"}, {0.25, R"({"rate":0.25})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ToJson(RateRecord{c.rate}), c.json);
    RateRecord back{0.5};
    ASSERT_TRUE(FromJson(*ParseJson(c.json), back).ok());
    // Reading null succeeds but keeps the 0.5 set beforehand, so null cannot clear a value. A rate
    // of 0.0 does count as a value: it is written as 0 and replaces the 0.5.
    EXPECT_EQ(back.Rate, c.rate.has_value() ? c.rate : std::optional<double>(0.5));
  }
  RateRecord bad;
  EXPECT_FALSE(FromJson(*ParseJson(R"({"rate":"0.5"})"), bad).ok());
  EXPECT_FALSE(bad.Rate.has_value());
}

}  // namespace
}  // namespace record
