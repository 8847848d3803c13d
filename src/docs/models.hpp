#pragma once
// Models of the API description (Swagger 2.0 "definitions"), registered by the controllers
// next to their routes so the description cannot drift from the code.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/description.hpp"
#include "record/json_value.hpp"

namespace docs {

// Registers (or replaces) a model: `schemaJson` is a Swagger 2.0 schema object as JSON text.
void RegisterModel(std::string name, std::string schemaJson);
// All registered models, in name order.
std::vector<std::pair<std::string, std::string>> Models();

// The schema of a described record: its JSON members with their kinds and descriptions.

template <record::Described T>
void RegisterRecordModel() {
  const auto& d = T::Describe();
  std::string props;
  for (const auto& f : d.fields) {
    if (f.json.empty()) continue;
    if (!props.empty()) props += ',';
    std::string type;
    switch (f.kind()) {
      case record::Kind::String:
        type = R"("type":"string")";
        break;
      case record::Kind::Int:
        type = R"("type":"integer")";
        break;
      case record::Kind::Double:
        type = R"("type":"number")";
        break;
      case record::Kind::Time:
        type = R"("type":"string","format":"date-time")";
        break;
    }
    record::AppendJsonString(props, f.json);
    props += ":{" + type;
    if (!f.description.empty()) {
      props += ",\"description\":";
      record::AppendJsonString(props, f.description);
    }
    props += '}';
  }
  std::string required;
  for (const auto& f : d.fields)
    if (f.flags.required && !f.json.empty())
      required += (required.empty() ? "" : ",") + ('"' + std::string(f.json) + '"');
  std::string schema = "{\"type\":\"object\"";
  if (!required.empty()) schema += ",\"required\":[" + required + "]";
  schema += ",\"properties\":{" + props + "}}";
  RegisterModel(std::string(d.model), std::move(schema));
}

}  // namespace docs
