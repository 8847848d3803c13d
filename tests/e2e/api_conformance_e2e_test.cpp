// The conformance check itself: what it takes as described and what it reports, on hand-made
// schemas and on the service's own description.
#include "support/api_conformance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using record::JsonValue;
using record::ParseJson;

std::vector<std::string> Check(const std::string& schema, const std::string& value) {
  const JsonValue doc = ParseJson(R"({"definitions":{"m.Row":{"type":"object","required":["id"],
      "properties":{"id":{"type":"string","maxLength":3},"n":{"type":"integer","minimum":0},
      "band":{"type":"string","enum":["a","b"]},"when":{"type":"string","x-nullable":true}}}}})")
                            .value();
  std::vector<std::string> out;
  // The path starts as "$", so the id of an array's first element is reported under "$[0].id".
  test_support::CheckSchema(doc, ParseJson(schema).value(), ParseJson(value).value(), "$", out);
  return out;
}

// Expected lists are compared whole, so order counts: {"n":-1} reports the minimum of n before the
// missing id. An empty list means the value is admitted, as with the integer 3 under "number" or a
// null in the x-nullable "when".
TEST(ApiConformance, ReportsEveryShapeTheDescriptionDoesNotAdmit) {
  const std::string list = R"({"type":"array","items":{"$ref":"#/definitions/m.Row"}})";
  struct Case {
    std::string schema, value;
    std::vector<std::string> mismatches;
  } const cases[] = {
      {list, R"([{"id":"ab","n":1,"band":"a","when":null}])", {}},
      {list, "null", {"$: null where the description does not admit it"}},
      {R"({"type":"array","x-nullable":true})", "null", {}},
      {list, R"([{"n":-1}])", {"$[0].n: below its minimum", "$[0]: lacks the required id"}},
      {list,
       R"([{"id":"abcd","band":"c"}])",
       {"$[0].id: longer than its maxLength", "$[0].band: \"c\" is not one of its values"}},
      {list, R"([{"id":"a","extra":1}])", {"$[0].extra: a member the description does not name"}},
      {list, R"([{"id":1}])", {"$[0].id: integer where the description says string"}},
      {R"({"type":"number"})", "3", {}},
      {R"({"type":"object","additionalProperties":{"type":"number"}})",
       R"({"x":"y"})",
       {"$.x: string where the description says number"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.schema + " " + c.value);
    EXPECT_EQ(Check(c.schema, c.value), c.mismatches);
  }
}

TEST(ApiConformance, TheServicesDescriptionIsTheOneItServes) {
  const auto& doc = test_support::ApiDescription();
  // Has to be fatal: the next line dereferences the same lookup.
  ASSERT_NE(doc.find("paths"), nullptr);
  EXPECT_NE(doc.find("paths")->find("/user/major/list"), nullptr);
  EXPECT_EQ(doc.find("basePath")->asString(), "/api");
}

}  // namespace
