#include "docs/models.hpp"

#include <map>
#include <mutex>
#include <set>

#include "record/json_value.hpp"

namespace docs {
namespace {

struct Registry {
  std::mutex mu;
  std::map<std::string, std::string> models;
  std::map<std::string, std::string> examples;
  std::map<std::pair<std::string, std::string>, PropertyBounds> bounds;
  std::map<std::pair<std::string, std::string>, PropertyEnum> enums;
};

Registry& TheRegistry() {
  // Created on first use, so registering also works during static initialisation, whatever the
  // order of the source files.
  static Registry r;
  return r;
}

std::string Quoted(std::string_view text) {
  std::string out;
  record::AppendJsonString(out, text);
  return out;
}

std::string Reference(std::string_view model) {
  // The model name goes in unescaped, so it must not contain quotes or backslashes.
  return R"({"$ref":"#/definitions/)" + std::string(model) + "\"}";
}

// The keywords of one member's schema. A reference to another model comes after the
// description; inline item and value types come before it.
std::string PropertySchema(const record::ModelMember& p) {
  const std::string description =
      p.description.empty() ? "" : R"("description":)" + Quoted(p.description);
  const std::string nullable = p.markedNullable ? R"("x-nullable":true)" : "";
  const auto withDescription = [&](std::string head) {
    if (!nullable.empty()) head += ',' + nullable;
    return description.empty() ? head : head + ',' + description;
  };
  switch (p.kind) {
    case record::Kind::String: {
      std::string head = R"("type":"string")";
      if (p.nonEmpty) head += R"(,"minLength":1)";
      if (p.maxLength > 0) head += R"(,"maxLength":)" + std::to_string(p.maxLength);
      return withDescription(head);
    }
    case record::Kind::Int:
      return withDescription(R"("type":"integer","format":"int64")");
    case record::Kind::Double:
    case record::Kind::OptionalDouble:
      return withDescription(R"("type":"number")");
    case record::Kind::Bool:
      return withDescription(R"("type":"boolean")");
    case record::Kind::Time:
      return withDescription(R"("type":"string","format":"date-time")");
    case record::Kind::StringList:
      return withDescription(R"("type":"array","items":{"type":"string"})");
    case record::Kind::IntList:
      return withDescription(R"("type":"array","items":{"type":"integer"})");
    case record::Kind::NumberMap:
      return withDescription(R"("type":"object","additionalProperties":{"type":"number"})");
    case record::Kind::Nested:
      break;
  }
  std::string head;
  std::string tail;
  switch (p.shape) {
    case record::Shape::One:
      tail = R"("$ref":"#/definitions/)" + std::string(p.model) + '"';
      break;
    case record::Shape::List:
      head = R"("type":"array",)";
      tail = R"("items":)" + Reference(p.model);
      break;
    case record::Shape::Map:
      head = R"("type":"object",)";
      tail = R"("additionalProperties":)" + Reference(p.model);
      break;
  }
  return head + (nullable.empty() ? "" : nullable + ',') +
         (description.empty() ? "" : description + ',') + tail;
}

}  // namespace

void RegisterModel(std::string name, std::string schemaJson) {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  r.models[std::move(name)] = std::move(schemaJson);
}

std::vector<std::pair<std::string, std::string>> Models() {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  // The copy is finished before the lock is released.
  return {r.models.begin(), r.models.end()};
}

void RegisterModelExample(std::string model, std::string exampleJson) {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  r.examples[std::move(model)] = std::move(exampleJson);
}

std::vector<std::pair<std::string, std::string>> ModelExamples() {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  return {r.examples.begin(), r.examples.end()};
}

void SetPropertyBounds(PropertyBounds bounds) {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  // The key copies both names first, because the next line moves `bounds` away. Setting the same
  // member again replaces its earlier bounds.
  auto key = std::make_pair(bounds.model, bounds.property);
  r.bounds[std::move(key)] = std::move(bounds);
}

void SetPropertyEnum(PropertyEnum values) {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  auto key = std::make_pair(values.model, values.property);
  r.enums[std::move(key)] = std::move(values);
}

std::vector<PropertyEnum> AllPropertyEnums() {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  std::vector<PropertyEnum> out;
  for (const auto& [key, e] : r.enums) out.push_back(e);
  return out;
}

std::vector<PropertyBounds> AllPropertyBounds() {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  std::vector<PropertyBounds> out;
  for (const auto& [key, bounds] : r.bounds) out.push_back(bounds);
  return out;
}

std::string RecordSchema(const std::vector<record::ModelMember>& members) {
  std::string props;
  std::string required;
  for (const auto& p : members) {
    if (!props.empty()) props += ',';
    props += Quoted(p.json) + ":{" + PropertySchema(p) + '}';
    if (p.required) required += (required.empty() ? "" : ",") + Quoted(p.json);
  }
  std::string schema = R"({"type":"object")";
  if (!required.empty()) schema += R"(,"required":[)" + required + "]";
  schema += R"(,"properties":{)" + props + "}}";
  return schema;
}

void RegisterRecordModel(const record::Model& model) {
  RegisterModel(std::string(model.name), RecordSchema(model.members));
}

void EnsureRecordModels(record::ModelSource source) {
  std::set<std::string, std::less<>> seen;
  std::vector<record::ModelSource> open{source};
  while (!open.empty()) {
    const record::Model model = open.back()();
    open.pop_back();
    if (!seen.emplace(model.name).second) continue;
    std::string schema = RecordSchema(model.members);
    {
      auto& r = TheRegistry();
      const std::lock_guard lock(r.mu);
      r.models.try_emplace(std::string(model.name), std::move(schema));
    }
    // Nested records too, even below a model registered by hand.
    for (const auto& m : model.members)
      if (m.nested != nullptr) open.push_back(m.nested);
  }
}

}  // namespace docs
