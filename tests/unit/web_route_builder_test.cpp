// A route declared once with web::Route: the router serves its handler under the group's
// prefix, the matched request carries the declaration, and the API description shows its
// parameters, the models of the records it names (and of those they nest) and its error answers.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "docs/models.hpp"
#include "docs/swagger.hpp"
#include "record/json_value.hpp"
#include "record/nested.hpp"
#include "web/engine.hpp"
#include "web/route_builder.hpp"

namespace {

using record::JsonValue;

// The innermost record, used both inside BuilderSheet and directly as a request body. No test
// registers its model by hand.
struct BuilderLine {
  std::string Text;
  static const record::Description<BuilderLine>& Describe();
};

const record::Description<BuilderLine>& BuilderLine::Describe() {
  using F = record::Field<BuilderLine>;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The first string becomes the key of the model under definitions.
  static const record::Description<BuilderLine> d{
      "test.BuilderLine", "", {F{"Text", "", "text", &BuilderLine::Text, {}, "正文"}}};
  return d;
}

// Named by routes only: its model and the nested one's come from the declaration.
struct BuilderSheet {
  std::vector<BuilderLine> Lines;
  std::string Note;
  static const record::Description<BuilderSheet>& Describe();
};

const record::Description<BuilderSheet>& BuilderSheet::Describe() {
  using F = record::Field<BuilderSheet>;
  // Nest ties the list to the description of BuilderLine, which is how a route naming only the
  // sheet also brings in the line's model. The nullable flags on the note show up as x-nullable.
  static const record::Description<BuilderSheet> d{
      "test.BuilderSheet",
      "",
      {F{"Lines", "", "lines", record::Nest(&BuilderSheet::Lines)},
       F{"Note",
         "",
         "note",
         &BuilderSheet::Note,
         {},
         "备注",
         record::FieldFlags{.nullable = true, .nullableInModel = true}}}};
  return d;
}

// Its model is adjusted by hand; a route naming the record keeps that model.
struct BuilderTuned {
  std::string Code;
  static const record::Description<BuilderTuned>& Describe();
};

const record::Description<BuilderTuned>& BuilderTuned::Describe() {
  using F = record::Field<BuilderTuned>;
  // Describes the code as plain text without an enumeration, so a model derived from here could be
  // told apart from the one registered by hand.
  static const record::Description<BuilderTuned> d{
      "test.BuilderTuned", "", {F{"Code", "", "code", &BuilderTuned::Code}}};
  return d;
}
// The enum is the mark the last test looks for; without it, a kept model and a derived one would
// look alike.
constexpr const char* kTunedSchema =
    R"({"type":"object","properties":{"code":{"type":"string","enum":["a","b"]}}})";

// The text is captured by value because the handler runs long after this function has returned.
web::Handler Answer(std::string text) {
  return [text](web::Context& c) { c.string(200, text); };
}

// Hands the request straight to the engine, so no server has to listen on a port.
web::Response Serve(web::Engine& engine, std::string method, std::string target) {
  return engine.serve(web::Request{std::move(method), std::move(target), {}, "", "192.0.2.1"});
}

TEST(RouteBuilder, TheRouterServesTheDeclarationAndTheRequestCarriesIt) {
  web::Engine engine;
  auto api = engine.group("/api");
  auto items = api.group("/items");
  // The optional separates a handler that never ran (empty) from one that ran without a
  // declaration (a null pointer).
  std::optional<const web::RouteInfo*> matched;
  items.add(web::Route::Get("/:id").doc("物品", "获取物品").handle([&matched](web::Context& c) {
    matched = c.route();
    c.string(200, c.param("id"));
  }));
  api.add(web::Route::Post("/login").doc("认证", "登录").open().handle(Answer("in")));
  // A declaration without a handler is a programming fault, found when it is added.
  EXPECT_THROW(api.add(web::Route::Get("/bare").doc("物品", "无处理")), std::logic_error);
  // The declaration that threw must leave nothing behind. Stopping here also protects the indexing
  // of the two routes below.
  ASSERT_EQ(engine.routes().size(), 2u);

  const auto got = Serve(engine, "GET", "/api/items/7");
  EXPECT_EQ(got.body, "7");
  // Compares addresses: the request points at the engine's own entry, not at a copy of it.
  EXPECT_EQ(matched, &engine.routes()[0]);
  EXPECT_EQ(Serve(engine, "POST", "/api/login").body, "in");

  // In the order the routes were added. The paths carry the prefixes of both nested groups, and a
  // route is secured unless it is declared open.
  const struct {
    std::string method, path;
    bool secured;
  } want[] = {{"GET", "/api/items/:id", true}, {"POST", "/api/login", false}};
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].path);
    const auto& route = engine.routes()[i];
    EXPECT_EQ(route.method, want[i].method);
    EXPECT_EQ(route.path, want[i].path);
    EXPECT_EQ(route.doc.secured, want[i].secured);
  }

  // No route, no declaration: the global middleware of a 404 sees none.
  std::optional<const web::RouteInfo*> unmatched;
  web::Engine other;
  // Global middleware runs even when no route matches, and next() lets the engine go on to its
  // 404.
  other.useGlobal([&unmatched](web::Context& c) {
    unmatched = c.route();
    c.next();
  });
  EXPECT_EQ(Serve(other, "GET", "/nowhere").status, 404);
  // An empty optional does not equal nullptr, so this also proves that the middleware ran.
  EXPECT_EQ(unmatched, nullptr);
}

// The C++ type picks the documented one: std::int64_t becomes integer, double becomes number. A
// path parameter is required without being told so, and a default is kept as text, so 1 is stored
// as "1".
TEST(RouteBuilder, ParametersCarryTheirPlaceTypeAndConstraints) {
  struct Case {
    const char* name;
    web::Param param;
    web::ParamDoc want;
  };
  const std::vector<Case> cases = {
      {"query text",
       web::QueryParam<std::string>("q", "关键词"),
       {"q", "query", "string", false, "", "关键词"}},
      {"query integer with a default",
       web::QueryParam<std::int64_t>("page", "页码").defaultsTo(1),
       {"page", "query", "integer", false, "1", "页码"}},
      {"query number",
       web::QueryParam<double>("score", "分数"),
       {"score", "query", "number", false, "", "分数"}},
      {"path, always required",
       web::PathParam<std::string>("id", "ID"),
       {"id", "path", "string", true, "", "ID"}},
      {"header",
       web::HeaderParam<std::string>("X-Trace", "追踪号"),
       {"X-Trace", "header", "string", false, "", "追踪号"}},
      {"required, enumerated, with an example",
       web::QueryParam<std::string>("format", "格式")
           .required()
           .defaultsTo("csv")
           .oneOf({"csv", "xlsx"})
           .example("xlsx"),
       {"format", "query", "string", true, "csv", "格式", {"csv", "xlsx"}, "xlsx"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const web::ParamDoc& got = c.param.doc();
    // Comparing member by member shows which part of a declaration went wrong.
    EXPECT_EQ(got.name, c.want.name);
    EXPECT_EQ(got.in, c.want.in);
    EXPECT_EQ(got.type, c.want.type);
    EXPECT_EQ(got.required, c.want.required);
    EXPECT_EQ(got.defaultValue, c.want.defaultValue);
    EXPECT_EQ(got.description, c.want.description);
    EXPECT_EQ(got.enumValues, c.want.enumValues);
    EXPECT_EQ(got.example, c.want.example);
  }
}

class RouteBuilderDoc : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so both read a freshly built description. The routes
  // differ in what decides their error answers: path parameter, body, login and errors of their
  // own.
  void SetUp() override {
    // Registered before a route names the record, so the tests can check that naming it does not
    // replace the model.
    docs::RegisterModel("test.BuilderTuned", kTunedSchema);
    auto api = engine_.group("/api");
    api.add(web::Route::Get("/sheets/:id")
                .doc("表", "获取表")
                .param(web::PathParam<std::string>("id", "表ID"))
                .answer<BuilderSheet>()
                .handle(Answer("")));
    api.add(web::Route::Get("/sheets")
                .doc("表", "全部表")
                .answerListOf<BuilderSheet>()
                .error(500, "读取失败")
                .handle(Answer("")));
    api.add(web::Route::Post("/lines")
                .doc("表", "写入")
                .bodyListOf<BuilderLine>()
                .answer<BuilderTuned>()
                .error(409, "已存在")
                .error(409, "已删除")
                .open()
                .handle(Answer("")));
    api.add(web::Route::Delete("/lines").doc("表", "删除").bodyIds().handle(Answer("")));
    // Served like the others but declared without doc(), which keeps it out of the description.
    api.add(web::Route::Get("/undocumented").handle(Answer("")));
    // The description is checked as the JSON text a client would get, parsed back. A fatal failure
    // in SetUp makes the test body be skipped, so the tests never read an unfilled doc_.
    auto parsed = record::ParseJson(docs::BuildSwaggerDoc(docs::SwaggerInfo(), engine_.routes()));
    ASSERT_TRUE(parsed.ok()) << parsed.error().message;
    doc_ = std::move(parsed).value();
  }

  // Paths are looked up as the description writes them: without the /api prefix, and with {id} in
  // place of :id. A missing path or method gives nullptr; the result points into doc_.
  const JsonValue* Operation(const char* path, const char* method) const {
    const auto* item = doc_.find("paths")->find(path);
    return item != nullptr ? item->find(method) : nullptr;
  }
  // Requires that the operation exists, since the pointer is followed unchecked; callers assert
  // that first. The order of the document is kept and counts in the comparison.
  std::vector<std::string> Statuses(const char* path, const char* method) const {
    std::vector<std::string> out;
    for (const auto& [status, answer] : Operation(path, method)->find("responses")->asObject())
      out.push_back(status);
    return out;
  }

  web::Engine engine_;
  JsonValue doc_;
};

// 403, 429, 500 and 503 appear on all four operations. A path parameter or a body adds 400, a path
// parameter also 404, and a route that is not open adds 401. The plain list has neither parameter
// nor body and so gets no 400.
TEST_F(RouteBuilderDoc, ErrorAnswersAreTheUsualOnesAndTheRoutesOwn) {
  const struct {
    const char* path;
    const char* method;
    std::vector<std::string> statuses;
  } cases[] = {
      // A path parameter: 400 and 404; behind the login guard: 401.
      {"/sheets/{id}", "get", {"200", "400", "401", "403", "404", "429", "500", "503"}},
      {"/sheets", "get", {"200", "401", "403", "429", "500", "503"}},
      // Open, reads a body, and one status of its own.
      {"/lines", "post", {"200", "400", "403", "409", "429", "500", "503"}},
      {"/lines", "delete", {"200", "400", "401", "403", "429", "500", "503"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    ASSERT_NE(Operation(c.path, c.method), nullptr);
    EXPECT_EQ(Statuses(c.path, c.method), c.statuses);
    // Both sides are yes or no: the security entry must be missing exactly on the open route and
    // present on the others.
    EXPECT_EQ(Operation(c.path, c.method)->find("security") == nullptr,
              std::string(c.path) == "/lines" && std::string(c.method) == "post");
  }
  EXPECT_EQ(doc_.find("paths")->find("/undocumented"), nullptr);

  // Two errors declared with the same status share one answer: the example shows the first
  // message, while the description joins both in the order they were declared.
  const auto& conflict = *Operation("/lines", "post")->find("responses")->find("409");
  EXPECT_EQ(conflict.find("examples")->find("application/json")->find("message")->asString(),
            "已存在");
  EXPECT_EQ(conflict.find("description")->asString(), "错误：已存在；已删除");
}

TEST_F(RouteBuilderDoc, NamedRecordsBringTheirModelsAndParametersTheirTypes) {
  const auto* definitions = doc_.find("definitions");
  // Registered by no one but the routes, the nested record included.
  const auto* sheet = definitions->find("test.BuilderSheet");
  ASSERT_NE(sheet, nullptr);
  const auto* lines = sheet->find("properties")->find("lines");
  EXPECT_EQ(lines->find("items")->find("$ref")->asString(), "#/definitions/test.BuilderLine");
  const auto* note = sheet->find("properties")->find("note");
  // The first half guards the second: a missing x-nullable fails the check instead of being
  // followed as a null pointer.
  EXPECT_TRUE(note->find("x-nullable") != nullptr && note->find("x-nullable")->asBool());
  EXPECT_NE(definitions->find("test.BuilderLine"), nullptr);
  // A model registered by hand is kept.
  const auto* tuned = definitions->find("test.BuilderTuned");
  ASSERT_NE(tuned, nullptr);
  // Only the model registered by hand has an enum, so finding it shows that naming the record in a
  // route did not overwrite it.
  EXPECT_NE(tuned->find("properties")->find("code")->find("enum"), nullptr);

  const auto& param = Operation("/sheets/{id}", "get")->find("parameters")->asArray().at(0);
  EXPECT_EQ(param.find("in")->asString(), "path");
  EXPECT_TRUE(param.find("required")->asBool());
  const auto* body =
      Operation("/lines", "post")->find("parameters")->asArray().at(0).find("schema");
  EXPECT_EQ(body->find("type")->asString(), "array");
  EXPECT_EQ(body->find("items")->find("$ref")->asString(), "#/definitions/test.BuilderLine");
  // bodyIds needs no record: it documents the body as an array whose items are strings.
  const auto* ids =
      Operation("/lines", "delete")->find("parameters")->asArray().at(0).find("schema");
  EXPECT_EQ(ids->find("items")->find("type")->asString(), "string");
  // The second part of allOf, at index 1, is where the type of data is given for this answer; for
  // a list it is an array of references to the record's model.
  const auto* list = Operation("/sheets", "get")
                         ->find("responses")
                         ->find("200")
                         ->find("schema")
                         ->find("allOf")
                         ->asArray()
                         .at(1)
                         .find("properties")
                         ->find("data");
  EXPECT_EQ(list->find("type")->asString(), "array");
  EXPECT_EQ(list->find("items")->find("$ref")->asString(), "#/definitions/test.BuilderSheet");
}

}  // namespace
