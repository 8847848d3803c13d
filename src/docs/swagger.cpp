#include "docs/swagger.hpp"

#include <map>
#include <mutex>
#include <string_view>

#include "docs/embedded_assets.hpp"
#include "docs/models.hpp"
#include "record/json_value.hpp"
#include "web/engine.hpp"

namespace docs {
namespace {

std::string Quoted(std::string_view s) {
  std::string out;
  record::AppendJsonString(out, s);
  return out;
}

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

std::string Ref(const std::string& model) {
  return R"({"$ref":"#/definitions/)" + model + "\"}";
}

std::string ParameterJson(const web::ParamDoc& p) {
  std::string out = "{";
  out += "\"type\":" + Quoted(p.type);
  if (!p.defaultValue.empty()) {
    out += ",\"default\":";
    out += p.type == "integer" ? p.defaultValue : Quoted(p.defaultValue);
  }
  if (!p.description.empty()) out += ",\"description\":" + Quoted(p.description);
  out += ",\"name\":" + Quoted(p.name) + ",\"in\":" + Quoted(p.in);
  if (p.required || p.in == "path") out += ",\"required\":true";
  out += "}";
  return out;
}

std::string BodyParameterJson(const web::RouteDoc& d) {
  std::string schema;
  if (d.bodyIsArray) {
    const std::string items =
        d.bodyModel.empty()
            ? R"({"type":")" +
                  (d.bodyArrayItemType.empty() ? std::string("string") : d.bodyArrayItemType) +
                  "\"}"
            : Ref(d.bodyModel);
    schema = R"({"type":"array","items":)" + items + "}";
  } else if (d.bodyModel.empty()) {
    schema = R"({"type":"object","additionalProperties":true})";
  } else {
    schema = Ref(d.bodyModel);
  }
  return R"({"description":"请求体","name":"body","in":"body","required":true,"schema":)" + schema +
         "}";
}

std::string ResponseJson(const web::RouteDoc& d) {
  std::string data;
  if (d.responseModel.empty()) {
    data = R"({"type":"object"})";
  } else if (d.responseIsArray) {
    data = R"({"type":"array","items":)" + Ref(d.responseModel) + "}";
  } else {
    data = Ref(d.responseModel);
  }
  return R"({"200":{"description":"OK","schema":{"allOf":[{"$ref":"#/definitions/common.Response"},{"type":"object","properties":{"data":)" +
         data + R"(}}]}}})";
}

std::string OperationJson(const web::RouteInfo& r) {
  const web::RouteDoc& d = r.doc;
  std::string out = "{";
  if (d.secured) out += R"("security":[{"Bearer":[]}],)";
  out += "\"description\":" + Quoted(d.summary) + ",";
  out += R"("consumes":["application/json"],"produces":["application/json"],)";
  out += "\"tags\":[" + Quoted(d.tag) + "],";
  out += "\"summary\":" + Quoted(d.summary) + ",";
  std::string params;
  for (const auto& p : d.params) params += (params.empty() ? "" : ",") + ParameterJson(p);
  const bool hasBody = r.method == "POST" || r.method == "PUT" || r.method == "PATCH" ||
                       (r.method == "DELETE" && d.bodyIsArray);
  if (hasBody && (!d.bodyModel.empty() || d.bodyIsArray || r.method == "PATCH"))
    params += (params.empty() ? "" : ",") + BodyParameterJson(d);
  out += "\"parameters\":[" + params + "],";
  out += "\"responses\":" + ResponseJson(d);
  out += "}";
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

const SwaggerSpec& SwaggerInfo() {
  static const SwaggerSpec info{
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

std::string BuildSwaggerDoc(const SwaggerSpec& info, const std::vector<web::RouteInfo>& routes) {
  RegisterEnvelopeModels();
  // Paths keep the order of registration; methods group under their path.
  std::vector<std::string> order;
  std::map<std::string, std::string> ops;
  for (const auto& r : routes) {
    if (r.doc.empty() || r.path.rfind(info.BasePath, 0) != 0) continue;
    const std::string path = SwaggerPath(r.path, info.BasePath);
    auto [it, inserted] = ops.try_emplace(path);
    if (inserted) order.push_back(path);
    std::string method = r.method;
    for (auto& ch : method) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    it->second += (it->second.empty() ? "" : ",") + Quoted(method) + ":" + OperationJson(r);
  }
  std::string schemes;
  for (const auto& s : info.Schemes) schemes += (schemes.empty() ? "" : ",") + Quoted(s);

  std::string out = "{";
  out += "\"schemes\":[" + schemes + "],";
  out += R"("swagger":"2.0",)";
  out += "\"info\":{\"description\":" + Quoted(info.Description) +
         ",\"title\":" + Quoted(info.Title) +
         ",\"contact\":{},\"version\":" + Quoted(info.Version) + "},";
  out += "\"host\":" + Quoted(info.Host) + ",";
  out += "\"basePath\":" + Quoted(info.BasePath) + ",";
  out += "\"paths\":{";
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i) out += ',';
    out += Quoted(order[i]) + ":{" + ops[order[i]] + "}";
  }
  out += "},";
  out += "\"definitions\":{";
  bool first = true;
  for (const auto& [name, schema] : Models()) {
    if (!first) out += ',';
    first = false;
    out += Quoted(name) + ":" + schema;
  }
  out += "},";
  out +=
      R"("securityDefinitions":{"Bearer":{"type":"apiKey","name":"Authorization","in":"header"}})";
  out += "}";
  return out;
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
