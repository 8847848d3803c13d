/*
 * Collects HTTP exchanges in one process-wide list and later holds the JSON answers against the
 * Swagger document built from the service's own routes. RecordAnswer appends under a mutex;
 * ConformanceMismatches takes the whole list, finds the operation by method and path, then the
 * response by status, and hands its schema to CheckSchema. That function walks schema and value
 * together, recursing through references, arrays and objects, and appends to a shared list, so one
 * answer can yield several mismatches.
 */
#include "support/api_conformance.hpp"

#include <mutex>

#include "cache/redis.hpp"
#include "db/database.hpp"
#include "docs/swagger.hpp"
#include "routes.hpp"
#include "web/engine.hpp"

namespace test_support {
namespace {

struct Recorded {
  std::string method;
  std::string target;
  int status = 0;
  std::string contentType;
  std::string body;
};

// Guards Record(). Both are function-local statics, built on first call, so recording does not
// depend on the order in which source files initialise their globals.
std::mutex& RecordMutex() {
  static std::mutex mu;
  return mu;
}
std::vector<Recorded>& Record() {
  static std::vector<Recorded> r;
  return r;
}

std::string Lower(std::string s) {
  for (auto& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// `name` must be given in lower case, since only the received key is folded. The first match wins;
// an absent header gives an empty string.
std::string HeaderOf(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers)
    if (Lower(key) == name) return value;
  return {};
}

// Whether a concrete path matches a template ("/user/score/{id}").
bool Matches(std::string_view pattern, std::string_view path) {
  // Each pass takes one "/segment" off both sides, and both must run out together:
  // "/user/score/{id}" matches "/user/score/7" but neither "/user/score" nor "/user/score/7/x".
  while (!pattern.empty() || !path.empty()) {
    if (pattern.empty() || path.empty()) return false;
    if (pattern.front() != '/' || path.front() != '/') return false;
    pattern.remove_prefix(1);
    path.remove_prefix(1);
    const auto ps = pattern.substr(0, pattern.find('/'));
    const auto vs = path.substr(0, path.find('/'));
    const bool param = ps.starts_with('{') && ps.ends_with('}');
    if (!param && ps != vs) return false;
    // "/user/score/" ends in an empty segment, which a parameter does not accept.
    if (param && vs.empty()) return false;
    pattern.remove_prefix(ps.size());
    path.remove_prefix(vs.size());
  }
  return true;
}

// The operation of `method path` (fixed segments win over parameters, as the router does).
const record::JsonValue* OperationOf(const record::JsonValue& doc, const std::string& method,
                                     const std::string& path) {
  const auto* paths = doc.find("paths");
  const record::JsonValue* best = nullptr;
  std::size_t bestFixed = 0;
  for (const auto& [pattern, item] : paths->asObject()) {
    if (!Matches(pattern, path)) continue;
    const auto* op = item.find(Lower(method));
    if (op == nullptr) continue;
    std::size_t fixed = 0;
    // Counts segments that do not open with '{', plus one for the leading slash, which every
    // pattern has and so changes no comparison: "/user/score/{id}" gives 3, "/user/{a}/{b}" gives
    // 2.
    for (std::size_t i = 0; i < pattern.size(); ++i)
      if (pattern[i] != '{' && (i == 0 || pattern[i - 1] == '/')) ++fixed;
    if (best == nullptr || fixed > bestFixed) {
      best = op;
      bestFixed = fixed;
    }
  }
  return best;
}

// isInt is asked before isNumber so that a whole number gets the narrower name; CheckSchema then
// lets "integer" pass for "number".
std::string TypeOf(const record::JsonValue& v) {
  if (v.isNull()) return "null";
  if (v.isBool()) return "boolean";
  if (v.isInt()) return "integer";
  if (v.isNumber()) return "number";
  if (v.isString()) return "string";
  if (v.isArray()) return "array";
  return "object";
}

bool Flag(const record::JsonValue& schema, std::string_view key) {
  const auto* v = schema.find(key);
  return v != nullptr && v->isBool() && v->asBool();
}

// Skips UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts once.
std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  for (const unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

void RecordAnswer(const HttpRequest& request, const HttpResponse& response) {
  const std::lock_guard lock(RecordMutex());
  Record().push_back({request.method, request.target, response.status,
                      HeaderOf(response, "content-type"), response.body});
}

const record::JsonValue& ApiDescription() {
  static const record::JsonValue doc = [] {
    db::Options unopened;
    unopened.checkOnOpen = false;
    // These objects are static because the registered routes may refer to them after the lambda
    // has returned.
    static auto db = std::move(db::Database::Open(unopened)).value();
    static auto redis = cache::Redis::Create({});
    static web::Engine engine;
    auto api = engine.group("/api");
    static const auto controllers = app::RegisterApi(api, *db, *redis);
    return record::ParseJson(docs::BuildSwaggerDoc(docs::SwaggerInfo(), engine.routes())).value();
  }();
  return doc;
}

void CheckSchema(const record::JsonValue& doc, const record::JsonValue& schema,
                 const record::JsonValue& value, const std::string& at,
                 std::vector<std::string>& out) {
  if (const auto* ref = schema.find("$ref"); ref != nullptr && ref->isString()) {
    const std::string name = ref->asString().substr(std::string("#/definitions/").size());
    const auto* target = doc.find("definitions")->find(name);
    if (target == nullptr) return out.push_back(at + ": no model " + name);
    // x-nullable is read beside the reference, before following it; without the flag, the target
    // schema decides whether null is admitted.
    if (value.isNull() && Flag(schema, "x-nullable")) return;
    return CheckSchema(doc, *target, value, at, out);
  }
  // Null is settled here, before the type comparison: it passes with x-nullable, with no type at
  // all, or when the enum lists null.
  if (value.isNull()) {
    if (Flag(schema, "x-nullable") || schema.find("type") == nullptr) return;
    if (const auto* values = schema.find("enum"))
      for (const auto& v : values->asArray())
        if (v.isNull()) return;
    return out.push_back(at + ": null where the description does not admit it");
  }
  const auto* typeValue = schema.find("type");
  const std::string type =
      typeValue != nullptr && typeValue->isString() ? typeValue->asString() : "";
  const std::string actual = TypeOf(value);
  const bool fits = type.empty() || type == actual || (type == "number" && actual == "integer");
  if (!fits) return out.push_back(at + ": " + actual + " where the description says " + type);
  if (const auto* values = schema.find("enum"); values != nullptr && !value.isObject()) {
    bool listed = false;
    // Values are compared by their serialised JSON, so one test serves strings, numbers and
    // booleans alike.
    for (const auto& v : values->asArray())
      listed = listed || record::ToJson(v) == record::ToJson(value);
    if (!listed) out.push_back(at + ": " + record::ToJson(value) + " is not one of its values");
  }
  if (value.isString()) {
    // Length limits count characters, not bytes, so non-ASCII text is not reported as too long.
    const auto n = CodePoints(value.asString());
    if (const auto* max = schema.find("maxLength");
        max && n > static_cast<std::size_t>(max->asInt()))
      out.push_back(at + ": longer than its maxLength");
    if (const auto* min = schema.find("minLength");
        min && n < static_cast<std::size_t>(min->asInt()))
      out.push_back(at + ": shorter than its minLength");
  }
  if (value.isNumber()) {
    if (const auto* min = schema.find("minimum"); min && value.asDouble() < min->asDouble())
      out.push_back(at + ": below its minimum");
    if (const auto* max = schema.find("maximum"); max && value.asDouble() > max->asDouble())
      out.push_back(at + ": above its maximum");
  }
  if (value.isArray()) {
    if (const auto* items = schema.find("items")) {
      std::size_t i = 0;
      for (const auto& item : value.asArray())
        CheckSchema(doc, *items, item, at + "[" + std::to_string(i++) + "]", out);
    }
  }
  if (value.isObject()) {
    const auto* props = schema.find("properties");
    const auto* extra = schema.find("additionalProperties");
    // A member is checked against its named property first, then against an additionalProperties
    // schema. With neither, it is reported only if the schema names some properties; a bare object
    // admits any member.
    for (const auto& [key, member] : value.asObject()) {
      const auto* p = props != nullptr ? props->find(key) : nullptr;
      if (p != nullptr) {
        CheckSchema(doc, *p, member, at + "." + key, out);
      } else if (extra != nullptr && extra->isObject()) {
        CheckSchema(doc, *extra, member, at + "." + key, out);
      } else if (props != nullptr && !props->asObject().empty()) {
        out.push_back(at + "." + key + ": a member the description does not name");
      }
    }
    // Only presence is tested here; a required member holding null counts as present.
    if (const auto* required = schema.find("required"))
      for (const auto& name : required->asArray())
        if (value.find(name.asString()) == nullptr)
          out.push_back(at + ": lacks the required " + name.asString());
  }
}

std::vector<std::string> ConformanceMismatches() {
  std::vector<Recorded> recorded;
  {
    const std::lock_guard lock(RecordMutex());
    // Swapping empties the shared list and frees the lock before the slow parsing, so each answer
    // is reported once and recording is not held up.
    recorded.swap(Record());
  }
  const auto& doc = ApiDescription();
  const std::string basePath = doc.find("basePath")->asString();
  std::vector<std::string> out;
  for (const auto& r : recorded) {
    const std::string path = r.target.substr(0, r.target.find('?'));
    // Only the API's JSON answers are described; a request the router matches to no route gets
    // the plain 404 that no operation describes.
    if (!path.starts_with(basePath + "/") || r.status == 0) continue;
    if (r.contentType.find("application/json") == std::string::npos) continue;
    // The document's paths are relative to basePath: if that is "/api", a request for
    // "/api/user/score/7?x=1" is looked up as "/user/score/7".
    const auto* op = OperationOf(doc, r.method, path.substr(basePath.size()));
    if (op == nullptr) continue;
    const std::string where =
        r.method + " " + r.target.substr(0, 120) + " " + std::to_string(r.status);
    const auto* response = op->find("responses")->find(std::to_string(r.status));
    if (response == nullptr) {
      out.push_back(where + ": a status the description does not list");
      continue;
    }
    const auto* schema = response->find("schema");
    // A response documented without a schema puts no demand on the body.
    if (schema == nullptr) continue;
    auto body = record::ParseJson(r.body);
    if (!body) {
      out.push_back(where + ": not JSON");
      continue;
    }
    // "$" stands for the root of the body, so nested mismatches read like "$.data.items[0]".
    CheckSchema(doc, *schema, *body, where + ": $", out);
  }
  return out;
}

}  // namespace test_support
