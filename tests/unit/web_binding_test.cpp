// Reading requests: query parameters and headers, JSON bodies bound into described records,
// lists, maps and string lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "record/description.hpp"
#include "web/binding.hpp"

namespace {

// Builds request contexts in memory and checks what the web layer reads from them, with no engine
// or socket involved. WithTarget feeds the query, header and QueryInt tests, while WithBody feeds
// the binders, which fill an Item through the description it returns or produce lists, maps and
// string lists. Binding results are tested with ok() before their values are read. Item's numbers
// start at zero, so a key missing from the body leaves a known value behind.
struct Item {
  std::string name;
  std::int64_t count = 0;
  double price = 0;
  static const record::Description<Item>& Describe();
};

// The description is a function-local static: the first call builds it, later calls return the
// same object, and the reference stays valid until the program ends.
const record::Description<Item>& Item::Describe() {
  using F = record::Field<Item>;
  // Only Name gets this flag. Count and Price leave the flags at their default, so a body without
  // them still binds.
  constexpr record::FieldFlags kRequired{.required = true};
  static const record::Description<Item> d{
      "Item",
      "",
      {
          F{"Name", "", "name", &Item::name, {}, {}, kRequired},
          F{"Count", "", "count", &Item::count},
          F{"Price", "", "price", &Item::price},
      }};
  return d;
}

web::Context WithBody(std::string body) {
  return web::Context(web::Request{"POST", "/", {}, std::move(body), "127.0.0.1"}, "127.0.0.1");
}

web::Context WithTarget(std::string target) {
  return web::Context(
      web::Request{"GET", std::move(target), {{"X-App-Sign", "abc"}}, "", "127.0.0.1"},
      "127.0.0.1");
}

TEST(WebContext, QueryParametersDecodeAndFallBackOnlyWhenAbsent) {
  // Both '+' and %20 decode to a space. A pair with a broken escape (%zz) or a semicolon is
  // dropped, so its key counts as absent and yields the fallback, while "empty" and "flag" are
  // present and yield "". The first of two equal keys wins.
  const auto c = WithTarget("/p%20q?name=a+b%20c&empty=&flag&bad=%zz&x=1;y=2&dup=1&dup=2");
  EXPECT_EQ(c.path(), "/p q");
  const struct {
    const char* key;
    const char* want;
  } cases[] = {
      {"name", "a b c"}, {"empty", ""}, {"flag", ""}, {"absent", "def"},
      {"bad", "def"},    {"x", "def"},  {"dup", "1"},
  };
  for (const auto& tc : cases) EXPECT_EQ(c.query(tc.key, "def"), tc.want) << tc.key;
  EXPECT_EQ(c.header("x-app-sign"), "abc");
  EXPECT_EQ(c.header("X-Missing"), "");
}

TEST(WebContext, AnswersCarryTheirContentTypeAndStatus) {
  auto c = WithTarget("/");
  EXPECT_EQ(c.statusCode(), 200);
  c.json(201, R"({"a":1})");
  c.setHeader("content-type", "application/problem+json");  // replaces, whatever the case
  c.set("loginUser", std::string("u1"));
  EXPECT_EQ(c.statusCode(), 201);
  ASSERT_EQ(c.response().headers.size(), 1u);
  EXPECT_EQ(c.response().headers[0].second, "application/problem+json");
  ASSERT_NE(c.get("loginUser"), nullptr);
  // The any_cast must name the exact stored type. Storing the bare literal would hold a const
  // char* and make this cast throw.
  EXPECT_EQ(std::any_cast<std::string>(*c.get("loginUser")), "u1");
  EXPECT_EQ(c.get("other"), nullptr);
}

TEST(WebBinding, RecordKeysIgnoreCaseAndTypesAndRequiredAreChecked) {
  // Unknown keys are skipped even when their value is nested, a quoted number does not count as a
  // number, and a required string fails when empty as well as when missing. In failing rows the
  // last two columns are unused.
  const struct {
    const char* body;
    bool ok;
    const char* name;
    std::int64_t count;
  } cases[] = {
      {R"({"NAME":"x","Count":3,"pRiCe":2.5})", true, "x", 3},
      {R"({"name":"x","extra":[1,{"y":2}]})", true, "x", 0},
      {R"({"name":"x","count":"3"})", false, "", 0},
      {R"({"name":5})", false, "", 0},
      {R"({"count":3})", false, "", 0},
      {R"({"name":""})", false, "", 0},
      {R"({"name":"x",)", false, "", 0},
      {"", false, "", 0},
      {R"([{"name":"x"}])", false, "", 0},
  };
  for (const auto& tc : cases) {
    Item item;
    const auto st = web::BindJson(WithBody(tc.body), item);
    EXPECT_EQ(st.ok(), tc.ok) << tc.body;
    if (st.ok()) {
      EXPECT_EQ(item.name, tc.name) << tc.body;
      EXPECT_EQ(item.count, tc.count) << tc.body;
    }
  }
}

TEST(WebBinding, ListsMapsAndStringListsNeedTheirShape) {
  const auto list = web::BindJsonList<Item>(WithBody(R"([{"name":"a"},{"Name":"b","count":2}])"));
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].name, "b");
  EXPECT_EQ((*list)[1].count, 2);
  EXPECT_FALSE(web::BindJsonList<Item>(WithBody(R"({"name":"a"})")).ok());
  // One bad element fails the whole list; the valid first one is not returned alone.
  EXPECT_FALSE(web::BindJsonList<Item>(WithBody(R"([{"name":"a"},{"count":1}])")).ok());

  const auto map = web::BindJsonMap(WithBody(R"({"b":1,"a":"x"})"));
  ASSERT_TRUE(map.ok());
  ASSERT_EQ(map->size(), 2u);
  EXPECT_EQ((*map)[0].first, "b");  // body order
  EXPECT_EQ((*map)[1].second.asString(), "x");
  EXPECT_FALSE(web::BindJsonMap(WithBody("[1]")).ok());
  EXPECT_FALSE(web::BindJsonMap(WithBody("null")).ok());

  const auto ids = web::BindStringList(WithBody(R"(["a","b"])"));
  ASSERT_TRUE(ids.ok());
  EXPECT_EQ(*ids, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(web::BindStringList(WithBody(R"(["a",1])")).ok());
  EXPECT_FALSE(web::BindStringList(WithBody("{}")).ok());
}

TEST(WebBinding, QueryIntReadsSignedDecimalsElseZero) {
  // %2B7 decodes to "+7" and reads as 7, but a raw '+' decodes to a space, so " 1" gives 0. The
  // fallback "10" serves only the absent key: an empty or overflowing value gives 0.
  const auto c = WithTarget(
      "/?page=3&size=-2&plus=%2B7&bad=12x&space=+1&big=99999999999999999999&empty=&hex=0x1");
  const struct {
    const char* key;
    long long want;
  } cases[] = {
      {"page", 3}, {"size", -2}, {"plus", 7}, {"bad", 0},     {"space", 0},
      {"big", 0},  {"empty", 0}, {"hex", 0},  {"absent", 10},
  };
  for (const auto& tc : cases) EXPECT_EQ(web::QueryInt(c, tc.key, "10"), tc.want) << tc.key;
}

}  // namespace
