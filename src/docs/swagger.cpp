#include "docs/swagger.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "docs/embedded_assets.hpp"
#include "docs/models.hpp"
#include "web/engine.hpp"

namespace docs {
namespace {

namespace json = boost::json;

// "/api/sys-users/:id" -> "/sys-users/{id}" relative to the base path.
std::string SwaggerPath(const std::string& full, const std::string& basePath) {
  std::string path = full.substr(basePath.size());
  if (path.empty()) path = "/";
  std::string out;
  std::size_t i = 0;
  while (i < path.size()) {
    if ((path[i] == ':' || path[i] == '*') && (i == 0 || path[i - 1] == '/')) {
      const std::size_t end = path.find('/', i);
      const std::string name = path.substr(i + 1, end == std::string::npos ? end : end - i - 1);
      out += "{" + name + "}";
      i = end == std::string::npos ? path.size() : end;
    } else {
      out += path[i++];
    }
  }
  return out;
}

json::object Ref(std::string_view model) {
  return {{"$ref", std::string("#/definitions/").append(model)}};
}

// Schema texts are written by the controllers; one that is no JSON is a programming fault.
json::value ParseSchema(std::string_view name, std::string_view text) {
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
    json::value number = p.type == "integer" ? json::parse(p.defaultValue, ec) : json::value();
    out["default"] = number.is_int64() && !ec ? number : json::value(p.defaultValue);
  }
  if (!p.description.empty()) out["description"] = p.description;
  out["name"] = p.name;
  out["in"] = p.in;
  if (p.required || p.in == "path") out["required"] = true;
  if (!p.enumValues.empty()) {
    json::array values;
    for (const auto& v : p.enumValues) values.emplace_back(v);
    out["enum"] = std::move(values);
  }
  // Swagger 2.0 has no example for non-body parameters; the UI reads this extension.
  if (!p.example.empty()) out["x-example"] = p.example;
  return out;
}

json::object BodyParameter(const web::RouteDoc& d) {
  json::value schema;
  if (d.bodyIsArray) {
    const json::value items =
        d.bodyModel.empty()
            ? json::object{{"type", d.bodyArrayItemType.empty() ? "string" : d.bodyArrayItemType}}
            : Ref(d.bodyModel);
    schema = json::object{{"type", "array"}, {"items", items}};
  } else if (d.bodyModel.empty()) {
    schema = json::object{{"type", "object"}, {"additionalProperties", true}};
  } else {
    schema = Ref(d.bodyModel);
  }
  // Siblings of a "$ref" are ignored, so an example wraps the reference.
  if (!d.bodyExample.empty())
    schema = json::object{{"allOf", json::array{std::move(schema)}},
                          {"example", ParseSchema("body example", d.bodyExample)}};
  return {{"description", "请求体"},
          {"name", "body"},
          {"in", "body"},
          {"required", true},
          {"schema", std::move(schema)}};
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

json::object Responses(const web::RouteDoc& d) {
  json::value data;
  if (d.responseModel.empty()) {
    data = json::object{{"type", "object"}};
  } else if (d.responseIsArray) {
    data = json::object{{"type", "array"}, {"items", Ref(d.responseModel)}};
  } else {
    data = Ref(d.responseModel);
  }
  json::object envelope{{"type", "object"}, {"properties", json::object{{"data", data}}}};
  json::object schema{{"allOf", json::array{Ref("common.Response"), std::move(envelope)}}};
  json::object ok{{"description", "OK"}, {"schema", std::move(schema)}};
  if (!d.responseExample.empty())
    ok["examples"] =
        json::object{{"application/json", ParseSchema("response example", d.responseExample)}};
  json::object out{{"200", std::move(ok)}};
  for (const int status : d.errorStatuses)
    out[std::to_string(status)] =
        json::object{{"description", ErrorDescription(status)}, {"schema", Ref("common.Response")}};
  return out;
}

json::object Operation(const web::RouteInfo& r) {
  const web::RouteDoc& d = r.doc;
  json::object out;
  if (d.secured) out["security"] = json::array{json::object{{"Bearer", json::array()}}};
  out["description"] = d.summary;
  out["consumes"] = json::array{"application/json"};
  out["produces"] = json::array{"application/json"};
  out["tags"] = json::array{json::value(d.tag)};
  out["summary"] = d.summary;
  json::array params;
  for (const auto& p : d.params) params.push_back(Parameter(p));
  const bool hasBody = r.method == "POST" || r.method == "PUT" || r.method == "PATCH" ||
                       (r.method == "DELETE" && d.bodyIsArray);
  if (hasBody && (!d.bodyModel.empty() || d.bodyIsArray || r.method == "PATCH"))
    params.push_back(BodyParameter(d));
  out["parameters"] = std::move(params);
  out["responses"] = Responses(d);
  return out;
}

void RegisterEnvelopeModels() {
  RegisterModel(
      "common.Response",
      R"({"type":"object","properties":{"code":{"type":"integer"},"message":{"type":"string"},"data":{}}})");
  RegisterModel(
      "common.PageResponse",
      R"({"type":"object","properties":{"list":{},"total":{"type":"integer"},"page":{"type":"integer"},"size":{"type":"integer"}}})");
}

}  // namespace

const ApiDocInfo& SwaggerInfo() {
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
  RegisterEnvelopeModels();
  // Paths keep the order of registration; methods group under their path.
  json::object paths;
  for (const auto& r : routes) {
    if (r.doc.empty() || r.path.rfind(info.BasePath, 0) != 0) continue;
    json::value& item = paths[SwaggerPath(r.path, info.BasePath)];
    if (item.is_null()) item.emplace_object();
    std::string method = r.method;
    for (auto& ch : method) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    item.as_object()[method] = Operation(r);
  }
  json::object definitions;
  for (const auto& [name, schema] : Models()) definitions[name] = ParseSchema(name, schema);

  json::array schemes;
  for (const auto& s : info.Schemes) schemes.emplace_back(s);
  const json::object doc{
      {"schemes", std::move(schemes)},
      {"swagger", "2.0"},
      {"info", json::object{{"description", info.Description},
                            {"title", info.Title},
                            {"contact", json::object()},
                            {"version", info.Version}}},
      {"host", info.Host},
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
  auto once = std::make_shared<std::once_flag>();
  auto doc = std::make_shared<std::string>();
  return [&engine, once, doc](web::Context& c) {
    std::string name = c.param("any");
    if (!name.empty() && name.front() == '/') name.erase(0, 1);
    if (name.empty()) name = "index.html";
    if (name == "doc.json") {
      std::call_once(*once, [&] { *doc = BuildSwaggerDoc(SwaggerInfo(), engine.routes()); });
      c.data(200, "application/json; charset=utf-8", *doc);
      return;
    }
    static const std::map<std::string_view, std::string_view> kTypes = {
        {".html", "text/html; charset=utf-8"},
        {".js", "application/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".png", "image/png"}};
    for (const auto& asset : EmbeddedAssets()) {
      if (name != asset.name) continue;
      std::string_view type = "application/octet-stream";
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
