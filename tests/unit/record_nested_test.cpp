// Record descriptions with list, map, nested and optional members: binding from JSON, writing
// JSON and the API model come from one field table; records sharing members pick them from a
// base description in their own order; partial updates bind over a description.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "db/partial_update.hpp"
#include "docs/models.hpp"
#include "record/codec.hpp"
#include "record/nested.hpp"

namespace {

// Drives several kinds of output from one table of fields per struct: reading JSON into a record,
// writing it back, the API schema, and the SET clause of a partial update. Each struct's
// Describe() keeps its table in a function-local static, so it is built on the first call and
// later calls return the same object. The tests compare with exact JSON, schema and SQL text,
// which makes the order of the fields in a table part of what they check.
struct Line {
  std::string name;
  double score = 0;
  static const record::Description<Line>& Describe();
};

const record::Description<Line>& Line::Describe() {
  using F = record::Field<Line>;
  static const record::Description<Line> d{
      "test.Line", {}, {F{"Name", {}, "name", &Line::name}, F{"Score", {}, "score", &Line::score}}};
  return d;
}

struct Sheet {
  std::string title;
  std::vector<std::string> tags;
  // A null value reads as 0, and a key given twice keeps its last number.
  record::NumberMap scores;
  Line head;
  std::vector<Line> lines;
  // Optional, so an absent map stays distinct from an empty one: absence is written as null, not
  // as {}.
  std::optional<std::map<std::string, Line>> byYear;
  std::int64_t count = 0;
  static const record::Description<Sheet>& Describe();
};

const record::Description<Sheet>& Sheet::Describe() {
  using F = record::Field<Sheet>;
  // The key must be there and not be null, but an empty list or map is accepted. The `required`
  // flag on title is stricter and also refuses an empty string.
  constexpr record::FieldFlags kPresent{.present = true};
  static const record::Description<Sheet> d{
      "test.Sheet",
      {},
      {
          F{"Title", {}, "title", &Sheet::title, {}, "标题", {.required = true}},
          F{"Tags", {}, "tags", &Sheet::tags, {}, "标签", kPresent},
          F{"Scores", {}, "scores", &Sheet::scores, {}, {}, kPresent},
          F{"Head", {}, "head", record::Nest(&Sheet::head)},
          F{"Lines", {}, "lines", record::Nest(&Sheet::lines)},
          F{"ByYear", {}, "byYear", record::Nest(&Sheet::byYear), {}, "按年"},
          F{"Count", {}, "count", &Sheet::count},
      }};
  return d;
}

// In the first case the null tag becomes an empty string, the null y becomes 0, the repeated x
// ends at 2.5, and the years come out as 2024, 2025 because byYear is a std::map. In the last case
// "count":"2" fails the binding although the later "COUNT":2 would fit: an earlier duplicate is
// type-checked too, not just the one that would win.
TEST(RecordNested, BindsThenWritesBackEveryKind) {
  const struct {
    const char* name;
    const char* body;
    const char* written;  // empty: binding fails
  } cases[] = {
      {"all kinds, keys in any letter case",
       R"({"TITLE":"t","tags":["a",null],"scores":{"x":1,"y":null,"x":2.5},)"
       R"("head":{"name":"h"},"lines":[{"name":"l","score":3}],)"
       R"("byYear":{"2025":{"name":"b"},"2024":{"score":1}},"count":2})",
       R"({"title":"t","tags":["a",""],"scores":{"x":2.5,"y":0},"head":{"name":"h","score":0},)"
       R"("lines":[{"name":"l","score":3}],)"
       R"("byYear":{"2024":{"name":"","score":1},"2025":{"name":"b","score":0}},"count":2})"},
      {"empty list and map are values, absent optional is null",
       R"({"title":"t","tags":[],"scores":{}})",
       R"({"title":"t","tags":[],"scores":{},"head":{"name":"","score":0},"lines":[],)"
       R"("byYear":null,"count":0})"},
      {"a present member given null", R"({"title":"t","tags":null,"scores":{}})", ""},
      {"a present member missing", R"({"title":"t","tags":[]})", ""},
      {"a required text empty", R"({"title":"","tags":[],"scores":{}})", ""},
      {"a list item of the wrong type", R"({"title":"t","tags":[1],"scores":{}})", ""},
      {"a map value of the wrong type", R"({"title":"t","tags":[],"scores":{"x":"1"}})", ""},
      {"a nested member of the wrong type", R"({"title":"t","tags":[],"scores":{},"head":[]})", ""},
      {"a wrong type inside a list of records",
       R"({"title":"t","tags":[],"scores":{},"lines":[{"score":"1"}]})", ""},
      {"an earlier wrong-typed duplicate",
       R"({"title":"t","tags":[],"scores":{},"count":"2",)"
       R"("COUNT":2})",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto json = record::ParseJson(c.body);
    // The bodies are all well-formed JSON, duplicates included, so a refusal in this test comes
    // from FromJson and not from the parser.
    ASSERT_TRUE(json.ok());
    Sheet sheet;
    const auto st = record::FromJson(*json, sheet);
    // The empty `written` doubles as the expected failure, so this one comparison covers the good
    // and the bad cases.
    EXPECT_EQ(st.ok(), *c.written != '\0');
    if (st.ok()) {
      EXPECT_EQ(record::ToJson(sheet), c.written);
    }
  }
}

TEST(RecordNested, ModelSchemaFollowsTheDescription) {
  // Registration has to come before the Models() call below, which is where the schema is looked
  // up.
  docs::RegisterRecordModel<Sheet>();
  std::string schema;
  for (const auto& [name, text] : docs::Models())
    if (name == "test.Sheet") schema = text;
  // Both flags put a key in the "required" list, but only `required` adds minLength 1. A nested
  // Line appears as a reference by its description's name, so renaming "test.Line" changes this
  // text as well.
  EXPECT_EQ(schema, R"({"type":"object","required":["title","tags","scores"],"properties":{)"
                    R"("title":{"type":"string","minLength":1,"description":"标题"},)"
                    R"("tags":{"type":"array","items":{"type":"string"},"description":"标签"},)"
                    R"("scores":{"type":"object","additionalProperties":{"type":"number"}},)"
                    R"("head":{"$ref":"#/definitions/test.Line"},)"
                    R"("lines":{"type":"array","items":{"$ref":"#/definitions/test.Line"}},)"
                    // An optional member is written as null when absent.
                    R"("byYear":{"type":"object","x-nullable":true,"description":"按年",)"
                    R"("additionalProperties":{"$ref":"#/definitions/test.Line"}},)"
                    R"("count":{"type":"integer","format":"int64"}}})");
}

struct Base {
  std::string a;
  std::string b;
  std::string c;
  static const record::Description<Base>& Describe();
};

const record::Description<Base>& Base::Describe() {
  using F = record::Field<Base>;
  // Serves as the pool that Derived picks from; its own order a, b, c does not carry over.
  static const record::Description<Base> d{
      "",
      {},
      {F{"A", "col_a", "a", &Base::a}, F{"B", "col_b", "b", &Base::b},
       F{"C", "col_c", "c", &Base::c}}};
  return d;
}

struct Derived : Base {
  std::string own;
  static const record::Description<Derived>& Describe();
};

const record::Description<Derived>& Derived::Describe() {
  using F = record::Field<Derived>;
  // The order of the arguments is the order of the members: C and A, then the struct's own field,
  // then B. A base member named in no Inherit call would not be part of this description.
  static const record::Description<Derived> d{
      "test.Derived",
      {},
      record::Fields<Derived>(record::Inherit<Derived, Base>({"C", "A"}),
                              F{"Own", "own", "own", &Derived::own},
                              record::Inherit<Derived, Base>({"B"}))};
  return d;
}

TEST(RecordNested, InheritedMembersKeepTheDerivedOrder) {
  Derived d;
  d.a = "1";
  d.b = "2";
  d.c = "3";
  d.own = "x";
  EXPECT_EQ(record::ToJson(d), R"({"c":"3","a":"1","own":"x","b":"2"})");
  // An inherited field is found by the column name given in the base table. The assertion stops
  // the test before the next line would dereference a null pointer.
  ASSERT_NE(Derived::Describe().byColumn("col_b"), nullptr);
  EXPECT_EQ(Derived::Describe().byColumn("col_b")->json, "b");
  // Leaves out b and c, which carry no flags, so the binding still succeeds.
  auto json = record::ParseJson(R"({"a":"p","own":"q"})");
  ASSERT_TRUE(json.ok());
  Derived read;
  ASSERT_TRUE(record::FromJson(*json, read).ok());
  EXPECT_EQ(read.a, "p");
  EXPECT_EQ(read.own, "q");
}

struct Account {
  std::string name;
  std::string hash;
  static const record::Description<Account>& Describe();
};

const record::Description<Account>& Account::Describe() {
  using F = record::Field<Account>;
  // The hash has no JSON name but does have a column, and its secret flag is carried on to the
  // bound argument in the update test.
  static const record::Description<Account> d{
      "test.Account",
      "account",
      {F{"Name", "name", "name", &Account::name},
       F{"Hash", "hash", "", &Account::hash, {}, {}, {.secret = true}}}};
  return d;
}

TEST(PartialUpdate, SortsKeysQuotesThemAndBindsExactValues) {
  record::JsonObject fields;
  fields.emplace_back("plan_num", 7);
  fields.emplace_back("score", 401.5);
  // This is 2^53 + 1, which a double cannot hold: a detour through double would give
  // 9007199254740992.
  fields.emplace_back("big", std::int64_t{9007199254740993});
  fields.emplace_back("a`b", "x");
  fields.emplace_back("tags", record::JsonArray{record::JsonValue("a"), record::JsonValue(2)});
  fields.emplace_back("HASH", "h");
  fields.emplace_back("gone", nullptr);
  fields.emplace_back("plan_num", 8);  // a repeated key keeps its last value
  const auto set = db::BuildSetList<Account>(fields);
  // Eight entries give seven assignments, as plan_num occurs twice. The sort is by byte, so the
  // capital H comes before the small letters, and a backtick within a key is doubled so that it
  // does not end the quoted name.
  EXPECT_EQ(set.sql, "`HASH`=?,`a``b`=?,`big`=?,`gone`=?,`plan_num`=?,`score`=?,`tags`=?");
  ASSERT_EQ(set.args.size(), 7u);
  // The key was "HASH" and the column is "hash": the field is recognised whatever the letter case,
  // while the SQL keeps the key as given.
  EXPECT_TRUE(set.args[0].secret());
  EXPECT_EQ(std::get<std::string>(set.args[0].raw()), "h");
  EXPECT_EQ(std::get<std::string>(set.args[1].raw()), "x");
  EXPECT_EQ(std::get<std::int64_t>(set.args[2].raw()), 9007199254740993);
  // A null is bound as an empty value and keeps its place in the list; it is not skipped.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(set.args[3].raw()));
  EXPECT_EQ(std::get<std::int64_t>(set.args[4].raw()), 8);
  EXPECT_EQ(std::get<double>(set.args[5].raw()), 401.5);
  // A list becomes one argument holding its JSON text.
  EXPECT_EQ(std::get<std::string>(set.args[6].raw()), R"(["a",2])");
  // With no fields the SQL is empty, and an UPDATE built around it would have no SET list, so a
  // caller has to test for this first.
  EXPECT_TRUE(db::BuildSetList<Account>({}).sql.empty());
}

}  // namespace
