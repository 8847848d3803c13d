/*
 * Builds the Swagger 2.0 document as a JSON tree and answers the requests of the documentation UI.
 * BuildSwaggerDoc first has the record models of the documented routes registered, then turns the
 * registry into definitions, and only then writes one operation per route, because bodies and
 * answers draw their examples from the finished definitions. Sample is the common source of
 * examples: it walks a schema and follows its references. The handler builds the document on the
 * first request for it and keeps the text for later ones. A schema or example that is no JSON, or
 * a bound on an unknown member, ends the build with std::logic_error.
 */
#include "docs/swagger.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "docs/embedded_assets.hpp"
#include "docs/models.hpp"
#include "docs/route_errors.hpp"
#include "web/engine.hpp"

namespace docs {
namespace {

namespace json = boost::json;

// "/api/sys-users/:id" -> "/sys-users/{id}" relative to the base path.
std::string SwaggerPath(const std::string& full, const std::string& basePath) {
  // Needs `full` to start with `basePath`: the cut is by length alone, and substr throws when the
  // base is the longer one. BuildSwaggerDoc filters its routes for this first.
  std::string path = full.substr(basePath.size());
  if (path.empty()) path = "/";
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    // A marker counts only at the start of a segment, so a colon inside one is copied as it
    // stands. In "/a/:id/b" the marker is at 3 and the next slash at 6: substr(4, 2) gives "id",
    // and copying resumes at the slash, which yields "/a/{id}/b".
    if ((path[i] == ':' || path[i] == '*') && (i == 0 || path[i - 1] == '/')) {
      const std::size_t end = path.find('/', i);
      // Without a further slash the count is npos, which takes the rest of the path as the name.
      const std::string name = path.substr(i + 1, end == std::string::npos ? end : end - i - 1);
      out += "{" + name + "}";
      i = end == std::string::npos ? path.size() : end;
    } else {
      out += path[i++];
    }
  }
  return out;
}

constexpr std::string_view kIdExample = "1869912345678901248";
constexpr std::string_view kTimeExample = "2026-06-01T09:30:00+08:00";
// Models nest each other (a page holds rows, a row its history): samples stop this deep.
constexpr int kSampleDepth = 8;

// The link is by name only: Sample and the UI find the model under the same key in "definitions".
json::object Ref(std::string_view model) {
  return {{"$ref", std::string("#/definitions/").append(model)}};
}

// Schema texts are written by the controllers; one that is no JSON is a programming fault.
json::value ParseSchema(std::string_view name, std::string_view text) {
  // The error code overload keeps the parser from throwing its own exception, so that the one
  // thrown below can name the model at fault.
  json::error_code ec;
  json::value schema = json::parse(text, ec);
  if (ec) throw std::logic_error("model " + std::string(name) + ": schema is not JSON");
  return schema;
}

json::object Parameter(const web::ParamDoc& p) {
  json::object out;
  out["type"] = p.type;
  if (!p.defaultValue.empty()) {
    // An integer default is written as a number.
    json::error_code ec;
    // With the type "integer", "10" becomes the number 10. Text that does not parse, or parses to
    // something other than a signed 64-bit integer such as 1.5, stays a string, as does the
    // default of any other type.
    json::value number = p.type == "integer" ? json::parse(p.defaultValue, ec) : json::value();
    out["default"] = number.is_int64() && !ec ? number : json::value(p.defaultValue);
  }
  if (!p.description.empty()) out["description"] = p.description;
  out["name"] = p.name;
  out["in"] = p.in;
  // Swagger 2.0 demands "required": true of every path parameter, so it is set even where the
  // route's declaration leaves it out.
  if (p.required || p.in == "path") out["required"] = true;
  if (!p.enumValues.empty()) {
    json::array values;
    for (const auto& v : p.enumValues) values.emplace_back(v);
    out["enum"] = std::move(values);
  }
  // Swagger 2.0 has no example for non-body parameters; the UI reads this extension. Without
  // one of its own, a parameter shows its default, a path parameter a record id.
  if (!p.example.empty()) {
    out["x-example"] = p.example;
  } else if (!p.defaultValue.empty()) {
    // Copies the converted value, so an integer parameter shows a number here too.
    out["x-example"] = out["default"];
  } else if (p.in == "path") {
    out["x-example"] = kIdExample;
  }
  return out;
}

// A value that fits `schema`: its own example where it has one, else one built member by
// member (the first enumerated value, the minimum of a bounded number, a sample text).
json::value Sample(const json::value& schema, const json::object& definitions, int depth) {
  // The depth grows by one with each reference, member, item and allOf part, starting from 0.
  // Levels 0 to 8 are built and the ninth step down gives null, which is also what ends the walk
  // through models that refer to themselves.
  if (!schema.is_object() || depth > kSampleDepth) return nullptr;
  const json::object& s = schema.as_object();
  // This comes before everything else, so a reference to a definition that already has an example
  // ends there, without a walk through its members.
  if (const auto* example = s.if_contains("example")) return *example;
  if (const auto* ref = s.if_contains("$ref"); ref != nullptr && ref->is_string()) {
    const std::string_view target = ref->as_string();
    // "#/definitions/common.Response" is looked up as "common.Response". A reference without a
    // slash is taken whole, since npos + 1 wraps to 0. An unknown name gives null.
    const auto* def = definitions.if_contains(target.substr(target.rfind('/') + 1));
    return def != nullptr ? Sample(*def, definitions, depth + 1) : json::value(nullptr);
  }
  // Tested ahead of the type: an enumerated string must show one of its values, not the general
  // sample text.
  if (const auto* values = s.if_contains("enum");
      values != nullptr && values->is_array() && !values->as_array().empty())
    return values->as_array().front();
  if (const auto* parts = s.if_contains("allOf"); parts != nullptr && parts->is_array()) {
    // The parts are laid over each other in order, so a member that occurs in two of them keeps
    // the later value. Parts whose sample is no object, such as a reference cut off by the depth
    // limit, add nothing.
    json::object merged;
    for (const auto& part : parts->as_array()) {
      json::value sample = Sample(part, definitions, depth + 1);
      if (!sample.is_object()) continue;
      for (auto& [key, value] : sample.as_object()) merged[key] = value;
    }
    return merged;
  }
  // A schema without a type, such as the "data":{} of the envelope, passes all the comparisons
  // below and ends as null.
  const auto* typeValue = s.if_contains("type");
  const std::string_view type = typeValue != nullptr && typeValue->is_string()
                                    ? std::string_view(typeValue->as_string())
                                    : "";
  if (type == "object") {
    json::object out;
    if (const auto* props = s.if_contains("properties"); props != nullptr && props->is_object())
      for (const auto& [key, prop] : props->as_object())
        out[key] = Sample(prop, definitions, depth + 1);
    // A map has no member names to show, so one entry stands for all under the name "key". A plain
    // true or false here adds no entry.
    if (const auto* values = s.if_contains("additionalProperties");
        values != nullptr && values->is_object())
      out["key"] = Sample(*values, definitions, depth + 1);
    return out;
  }
  if (type == "array") {
    json::array out;
    // One item is enough to show the shape; an array that does not describe its items gives [].
    if (const auto* items = s.if_contains("items"))
      out.push_back(Sample(*items, definitions, depth + 1));
    return out;
  }
  if (type == "integer" || type == "number") {
    // Zero could lie outside the range. Definitions writes the bounds into the schemas before it
    // asks for samples, so the minimum is there to be found.
    if (const auto* minimum = s.if_contains("minimum")) return *minimum;
    return 0;
  }
  if (type == "boolean") return true;
  if (type == "string") {
    const auto* format = s.if_contains("format");
    if (format != nullptr && format->is_string() && format->as_string() == "date-time")
      return json::value(kTimeExample);
    return "string";
  }
  return nullptr;
}

// Describes the request body in one of three shapes: a list, a free-form object or a single model.
// `definitions` must already be complete, because the example comes from it.
json::object BodyParameter(const web::RouteDoc& d, const json::object& definitions) {
  json::value schema;
  if (d.bodyIsArray) {
    // A list of models refers to the model; a list of plain values names its item type, "string"
    // when none is given.
    const json::value items =
        d.bodyModel.empty()
            ? json::object{{"type", d.bodyArrayItemType.empty() ? "string" : d.bodyArrayItemType}}
            : Ref(d.bodyModel);
    schema = json::object{{"type", "array"}, {"items", items}};
  } else if (d.bodyModel.empty()) {
    // Operation gets here for a PATCH that declares no model. The sample of this schema is an
    // empty object.
    schema = json::object{{"type", "object"}, {"additionalProperties", true}};
  } else {
    schema = Ref(d.bodyModel);
  }
  // An operation's own example wins over the one made from the model; siblings of a "$ref"
  // are ignored, so an own example wraps the reference.
  json::value example = d.bodyExample.empty() ? Sample(schema, definitions, 0)
                                              : ParseSchema("body example", d.bodyExample);
  // The example is copied into the schema because "x-example" below needs it as well.
  if (!d.bodyExample.empty())
    schema = json::object{{"allOf", json::array{std::move(schema)}}, {"example", example}};
  return {{"description", "请求体"},
          {"name", "body"},
          {"in", "body"},
          {"required", true},
          {"schema", std::move(schema)},
          {"x-example", std::move(example)}};
}

// The message an error answer usually shows.
std::string_view ErrorMessage(int status) {
  // These texts fill "message" in the example of an answer when the route has none of its own for
  // the status. The fuller wording for the description is in ErrorDescription.
  switch (status) {
    case 400:
      return "参数错误";
    case 401:
      return "未登录";
    case 403:
      return "签名错误";
    case 404:
      return "记录不存在";
    case 429:
      return "操作过快，请稍后再试";
    case 500:
      return "服务器内部错误";
    case 503:
      return "服务暂不可用，请稍后再试";
    default:
      return "错误";
  }
}

json::object JsonExample(json::value body) {
  return {{"application/json", std::move(body)}};
}

// The shape shared by successful and failed JSON answers. In the examples "code" repeats the HTTP
// status: 200 with "success", or the error status with its message and null data.
json::object Envelope(int code, std::string_view message, json::value data) {
  return {{"code", code}, {"message", message}, {"data", std::move(data)}};
}

std::string_view ErrorDescription(int status) {
  switch (status) {
    case 400:
      return "参数错误";
    case 401:
      return "未登录或登录已过期";
    case 403:
      return "签名无效或无权访问";
    case 404:
      return "记录不存在";
    case 429:
      return "请求过于频繁";
    case 500:
      return "服务器内部错误";
    case 503:
      return "服务暂不可用，请稍后再试";
    default:
      return "错误";
  }
}

// The usual description of an error answer, followed by the operation's own messages when it
// answers that status in more than one way (the example can show only one).
std::string ErrorDescription(int status, const web::RouteDoc& d) {
  std::string out(ErrorDescription(status));
  const auto [first, last] = d.errorMessages.equal_range(status);
  // A single message is already visible in the example. From two on they are listed: 400 with
  // messages A and B reads "参数错误：A；B".
  if (std::distance(first, last) < 2) return out;
  out += "：";
  for (auto it = first; it != last; ++it) {
    if (it != first) out += "；";
    out += it->second;
  }
  return out;
}

// A download: the file itself, named by its Content-Disposition header.
json::object FileAnswer() {
  // "file" is the Swagger 2.0 schema type for a response that is a file, not a JSON value.
  return {
      {"description", "文件"},
      {"schema", json::object{{"type", "file"}}},
      {"headers", json::object{{"Content-Disposition",
                                json::object{{"type", "string"},
                                             {"description", "attachment; filename*=UTF-8''…"}}}}}};
}

json::object Responses(const web::RouteDoc& d, const json::object& definitions) {
  json::object out;
  // Declared content types mark the route as a download, and then its response model and example
  // are not looked at.
  if (!d.produces.empty()) {
    out["200"] = FileAnswer();
  } else {
    json::value data;
    // Stays null for an answer without a model, which gives "data": null in the example.
    json::value sample;
    if (d.responseModel.empty()) {
      // An answer without a model of its own: "data" is null (a delete, a logout, a PATCH).
      data = json::object{{"type", "object"}, {"x-nullable", true}};
    } else if (d.responseIsArray) {
      data = json::object{{"type", "array"}, {"items", Ref(d.responseModel)}};
      sample = Sample(data, definitions, 0);
    } else {
      data = Ref(d.responseModel);
      sample = Sample(data, definitions, 0);
    }
    // The operation's own example replaces the sample, also where no model is declared. It stands
    // for "data" alone; the envelope is put around it below.
    if (!d.responseExample.empty()) sample = ParseSchema("response example", d.responseExample);
    // The base model leaves "data" open, so this second part of the allOf only narrows that one
    // member, while "code" and "message" come from common.Response.
    json::object envelope{{"type", "object"}, {"properties", json::object{{"data", data}}}};
    json::object schema{{"allOf", json::array{Ref("common.Response"), std::move(envelope)}}};
    out["200"] =
        json::object{{"description", "OK"},
                     {"schema", std::move(schema)},
                     {"examples", JsonExample(Envelope(200, "success", std::move(sample)))}};
  }
  for (const int status : DocumentedErrorStatuses(d)) {
    // The first one added (find may give any of several).
    const auto own = d.errorMessages.lower_bound(status);
    // lower_bound gives the first entry not below the status, which can belong to a higher one:
    // asked for 404 where only 429 has a message, it returns the 429 entry. Hence the comparison
    // of the key before its text is used.
    const std::string_view message = own != d.errorMessages.end() && own->first == status
                                         ? std::string_view(own->second)
                                         : ErrorMessage(status);
    out[std::to_string(status)] =
        json::object{{"description", ErrorDescription(status, d)},
                     {"schema", Ref("common.Response")},
                     {"examples", JsonExample(Envelope(status, message, nullptr))}};
  }
  return out;
}

json::object Operation(const web::RouteInfo& r, const json::object& definitions) {
  const web::RouteDoc& d = r.doc;
  json::object out;
  // The name must match the entry in "securityDefinitions". The document sets no security at its
  // top level, so an operation without this member counts as open.
  if (d.secured) out["security"] = json::array{json::object{{"Bearer", json::array()}}};
  out["description"] = d.description.empty() ? d.summary : d.description;
  out["consumes"] = json::array{"application/json"};
  json::array produces;
  for (const auto& type : d.produces) produces.emplace_back(type);
  // A download still answers its failures with the JSON envelope.
  produces.emplace_back("application/json");
  out["produces"] = std::move(produces);
  out["tags"] = json::array{json::value(d.tag)};
  out["summary"] = d.summary;
  json::array params;
  for (const auto& p : d.params) params.push_back(Parameter(p));
  // A DELETE has a body only when it takes a list.
  const bool hasBody = r.method == "POST" || r.method == "PUT" || r.method == "PATCH" ||
                       (r.method == "DELETE" && d.bodyIsArray);
  // A POST or PUT that declares neither a model nor a list shows no body at all, whereas a PATCH
  // gets one in every case, free-form if need be.
  if (hasBody && (!d.bodyModel.empty() || d.bodyIsArray || r.method == "PATCH"))
    params.push_back(BodyParameter(d, definitions));
  out["parameters"] = std::move(params);
  out["responses"] = Responses(d, definitions);
  return out;
}

void RegisterEnvelopeModels() {
  // Responses refers to this name in every JSON answer, so it has to be registered before
  // Definitions reads the registry. The empty schema of "data" accepts any value.
  RegisterModel(
      "common.Response",
      R"({"type":"object","properties":{"code":{"type":"integer"},"message":{"type":"string"},"data":{}}})");
  RegisterModel(
      "common.PageResponse",
      R"({"type":"object","properties":{"list":{},"total":{"type":"integer"},"page":{"type":"integer"},"size":{"type":"integer"}}})");
}

// The models with their bounds and an example each (a hand-written one, else a sample).
json::object Definitions() {
  // The order of the steps matters: bounds and enumerated values go into the schemas first, then
  // the hand-written examples, and the samples last, since Sample reads all of these.
  json::object definitions;
  for (const auto& [name, schema] : Models()) definitions[name] = ParseSchema(name, schema);
  for (const auto& b : AllPropertyBounds()) {
    auto* def = definitions.if_contains(b.model);
    auto* props =
        def != nullptr && def->is_object() ? def->as_object().if_contains("properties") : nullptr;
    auto* prop = props != nullptr && props->is_object() ? props->as_object().if_contains(b.property)
                                                        : nullptr;
    // Any missing link in the chain above (model, properties, member) leaves `prop` null. A bound
    // for a renamed or misspelt member therefore stops the build instead of vanishing from the
    // document.
    if (prop == nullptr || !prop->is_object())
      throw std::logic_error("bounds of " + b.model + "." + b.property + ": no such member");
    // For a map the bounds hold for its values, so they go into the schema under
    // "additionalProperties"; on the map object itself minimum and maximum would mean nothing.
    json::object* target = &prop->as_object();
    if (auto* values = target->if_contains("additionalProperties"); values && values->is_object())
      target = &values->as_object();
    (*target)["minimum"] = b.minimum;
    (*target)["maximum"] = b.maximum;
  }
  for (const auto& e : AllPropertyEnums()) {
    auto* def = definitions.if_contains(e.model);
    auto* props =
        def != nullptr && def->is_object() ? def->as_object().if_contains("properties") : nullptr;
    auto* prop = props != nullptr && props->is_object() ? props->as_object().if_contains(e.property)
                                                        : nullptr;
    if (prop == nullptr || !prop->is_object())
      throw std::logic_error("values of " + e.model + "." + e.property + ": no such member");
    json::array values;
    for (const auto& v : e.values) values.emplace_back(v);
    // Null goes to the end, so Sample, which takes the first value, still shows a real one where
    // there is one. It joins only `values`: the keys of a map are made from e.values and never
    // include it.
    if (e.nullable) {
      values.emplace_back(nullptr);
      prop->as_object()["x-nullable"] = true;
    }
    json::object& target = prop->as_object();
    if (auto* items = target.if_contains("items"); items != nullptr && items->is_object()) {
      items->as_object()["enum"] = std::move(values);  // a list: each item is one of them
    } else if (auto* map = target.if_contains("additionalProperties");
               map != nullptr && map->is_object()) {
      // A map: its keys are the values, each holding what the map holds.
      json::object keys;
      // With values a and b the map gets the properties "a" and "b", each a copy of the old value
      // schema. The copies must be complete before the two writes below: adding "properties" can
      // move the members of `target`, and the second write replaces what `map` points to.
      for (const auto& v : e.values) keys[v] = map->as_object();
      target["properties"] = std::move(keys);
      target["additionalProperties"] = false;
    } else {
      target["enum"] = std::move(values);
    }
  }
  for (const auto& [name, example] : ModelExamples()) {
    // An example whose name has no definition is passed over, unlike a bound or a value list,
    // which throws.
    if (auto* def = definitions.if_contains(name); def != nullptr && def->is_object())
      def->as_object()["example"] = ParseSchema(name, example);
  }
  // Samples are drawn from this copy, not from the object being filled. Otherwise a model handled
  // later would pick up the generated examples of earlier ones, and its result would depend on the
  // iteration order. Hand-written examples are in the copy and so appear inside other models too.
  const json::object plain = definitions;
  for (auto& [name, def] : definitions) {
    if (def.is_object() && !def.as_object().contains("example"))
      def.as_object()["example"] = Sample(plain.at(name), plain, 0);
  }
  return definitions;
}

}  // namespace

const ApiDocInfo& SwaggerInfo() {
  // A function-local static is initialised once, even when several threads make the first call.
  static const ApiDocInfo info{
      .Version = "2.0",
      .Host = "localhost:8080",
      .BasePath = "/api",
      .Schemes = {},
      .Title = "艺考志愿管理系统 API",
      .Description = "提供用户认证、院校专业、历年招生、计算专业的管理接口",
      .InfoInstanceName = "swagger",
      .LeftDelim = "{{",
      .RightDelim = "}}",
  };
  return info;
}

std::string BuildSwaggerDoc(const ApiDocInfo& info, const std::vector<web::RouteInfo>& routes) {
  // Used by both passes below, so the models registered are those of the routes described. The
  // prefix test is also what SwaggerPath relies on.
  const auto shown = [&info](const web::RouteInfo& r) {
    return !r.doc.empty() && r.path.rfind(info.BasePath, 0) == 0;
  };
  RegisterEnvelopeModels();
  // Has to finish before Definitions runs, which reads the registry once; a model registered later
  // would leave its references without a target.
  for (const auto& r : routes)
    if (shown(r))
      for (const auto source : r.doc.models) EnsureRecordModels(source);
  json::object definitions = Definitions();
  // Paths keep the order of registration; methods group under their path.
  json::object paths;
  for (const auto& r : routes) {
    if (!shown(r)) continue;
    // Indexing adds a null entry for a path seen for the first time, which then becomes an object.
    // GET and DELETE on "/api/sys-users/:id" thus meet in the one item "/sys-users/{id}".
    json::value& item = paths[SwaggerPath(r.path, info.BasePath)];
    if (item.is_null()) item.emplace_object();
    std::string method = r.method;
    // Swagger spells the method keys of a path item in lower case. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    for (auto& ch : method) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    item.as_object()[method] = Operation(r, definitions);
  }

  json::array schemes;
  for (const auto& s : info.Schemes) schemes.emplace_back(s);
  // `paths` and `definitions` are moved into the document, which is possible only now that the
  // last operation has been written.
  const json::object doc{
      {"schemes", std::move(schemes)},
      {"swagger", "2.0"},
      {"info", json::object{{"description", info.Description},
                            {"title", info.Title},
                            {"contact", json::object()},
                            {"version", info.Version}}},
      // No "host": the documentation UI then calls the host it was loaded from, wherever the
      // service runs (info.Host names only the developer's loopback).
      {"basePath", info.BasePath},
      {"paths", std::move(paths)},
      {"definitions", std::move(definitions)},
      {"securityDefinitions", json::object{{"Bearer", json::object{{"type", "apiKey"},
                                                                   {"name", "Authorization"},
                                                                   {"in", "header"}}}}},
  };
  return json::serialize(doc);
}
web::Handler SwaggerHandler(const web::Engine& engine) {
  // A once_flag can be neither copied nor moved, so the handler holds it through a shared pointer,
  // and copies of the handler share one flag and one text. The engine is held by reference and
  // must outlive them all.
  auto once = std::make_shared<std::once_flag>();
  auto doc = std::make_shared<std::string>();
  return [&engine, once, doc](web::Context& c) {
    std::string name = c.param("any");
    // The wildcard's value may carry its leading slash, while asset names are compared without
    // one: "/index.html" becomes "index.html". A bare "/" ends up empty and gets the start page.
    if (!name.empty() && name.front() == '/') name.erase(0, 1);
    if (name.empty()) name = "index.html";
    if (name == "doc.json") {
      // Requests arriving during the first build wait for it, and afterwards the text is only
      // read. If the build throws, the flag stays unset and the next request tries again.
      std::call_once(*once, [&] { *doc = BuildSwaggerDoc(SwaggerInfo(), engine.routes()); });
      c.data(200, "application/json; charset=utf-8", *doc);
      return;
    }
    static const std::map<std::string_view, std::string_view> kTypes = {
        {".html", "text/html; charset=utf-8"},
        {".js", "application/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"}};
    // The name is compared whole with the names of the embedded assets, so a request never turns
    // into a file system path.
    for (const auto& asset : EmbeddedAssets()) {
      if (name != asset.name) continue;
      std::string_view type = "application/octet-stream";
      // The last dot decides: "a.min.js" is looked up as ".js". A name without a dot, or with an
      // ending not in the table, keeps the general binary type.
      if (const auto dot = name.rfind('.'); dot != std::string::npos) {
        if (auto it = kTypes.find(std::string_view(name).substr(dot)); it != kTypes.end())
          type = it->second;
      }
      c.data(200, type, std::string(asset.bytes()));
      return;
    }
    c.string(404, "404 page not found");
  };
}

}  // namespace docs
