// The list answers as records: the JSON a page and an item list write, and the model names they
// take from their rows or are given.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/page.hpp"
#include "docs/models.hpp"
#include "record/codec.hpp"

namespace {

// The smallest possible row. Its description gives the model name that the page types build theirs
// from, and the JSON key "name" for the member Name.
struct PageRow {
  std::string Name;
  static const record::Description<PageRow>& Describe();
};

const record::Description<PageRow>& PageRow::Describe() {
  using F = record::Field<PageRow>;
  // Built on the first call and kept, so the returned reference stays valid.
  static const record::Description<PageRow> d{
      "entity.PageRow", "", {F{"Name", "", "name", &PageRow::Name}}};
  return d;
}

// A record holding the rows itself, as the recommended list does.
struct PageSheet {
  std::vector<PageRow> Rows;
  static const record::Description<PageSheet>& Describe();
};

const record::Description<PageSheet>& PageSheet::Describe() {
  using F = record::Field<PageSheet>;
  // Nest makes the writer follow the rows' own description, so each row becomes an object inside
  // the sheet.
  static const record::Description<PageSheet> d{
      "controller.PageSheet", "", {F{"Rows", "", "rows", record::Nest(&PageSheet::Rows)}}};
  return d;
}

TEST(CommonPage, WritesTheListAnswersMemberByMember) {
  const std::vector<PageRow> rows = {{"a"}, {"b"}};
  // An empty list must be written as [] and not as null. The total is the number passed in, not
  // the count of rows: 12 with two rows on the page. PageOf puts a single record under "list", so
  // an object stands there instead of an array.
  const struct {
    const char* name;
    std::string written;
    std::string want;
  } cases[] = {
      {"page", record::ToJson(common::Page<PageRow>{rows, 12, 2, 10}),
       R"({"list":[{"name":"a"},{"name":"b"}],"total":12,"page":2,"size":10})"},
      {"empty page", record::ToJson(common::Page<PageRow>{{}, 0, 1, 10}),
       R"({"list":[],"total":0,"page":1,"size":10})"},
      {"page of one record", record::ToJson(common::PageOf<PageSheet>{{rows}, 2, 1, 10}),
       R"({"list":{"rows":[{"name":"a"},{"name":"b"}]},"total":2,"page":1,"size":10})"},
      {"items", record::ToJson(common::Items<PageRow>{rows, 5}),
       R"({"items":[{"name":"a"},{"name":"b"}],"total":5})"},
      {"no items", record::ToJson(common::Items<PageRow>{{}, 0}), R"({"items":[],"total":0})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.written, c.want);
  }
}

TEST(CommonPage, ModelsAreNamedAfterTheirRowsUnlessGivenAName) {
  // The part before the dot is replaced: entity.PageRow becomes controller.PageRowPage or
  // controller.PageRowItems. A name given as template argument is taken unchanged.
  const struct {
    std::string_view got, want;
  } cases[] = {
      {common::Page<PageRow>::Describe().model, "controller.PageRowPage"},
      {common::Items<PageRow>::Describe().model, "controller.PageRowItems"},
      {common::PageOf<PageSheet>::Describe().model, "controller.PageSheetPage"},
      {common::Page<PageRow, "test.OwnPage">::Describe().model, "test.OwnPage"},
      {common::Items<PageRow, "test.OwnItems">::Describe().model, "test.OwnItems"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  // The schema refers to the row model by name instead of repeating its members, so the row has to
  // be defined under exactly that name.
  EXPECT_EQ(
      docs::RecordSchema(record::ModelOf<common::Page<PageRow>>().members),
      R"({"type":"object","properties":{)"
      R"("list":{"type":"array","items":{"$ref":"#/definitions/entity.PageRow"}},)"
      R"("total":{"type":"integer","format":"int64"},"page":{"type":"integer","format":"int64"},)"
      R"("size":{"type":"integer","format":"int64"}}})");
}

}  // namespace
