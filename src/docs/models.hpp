#pragma once
// Models of the API description (Swagger 2.0 "definitions"), registered by the controllers
// next to their routes so the description cannot drift from the code.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/description.hpp"

namespace docs {

// Registers (or replaces) a model: `schemaJson` is a Swagger 2.0 schema object as JSON text.
void RegisterModel(std::string name, std::string schemaJson);
// All registered models, in name order.
std::vector<std::pair<std::string, std::string>> Models();

// A hand-written example of a model (JSON text), shown instead of one drawn from its schema.
void RegisterModelExample(std::string model, std::string exampleJson);
std::vector<std::pair<std::string, std::string>> ModelExamples();

// The least and greatest value a number member accepts (for a map of numbers: each value).
struct PropertyBounds {
  std::string model;
  std::string property;
  double minimum = 0;
  double maximum = 0;
};
void SetPropertyBounds(PropertyBounds bounds);
std::vector<PropertyBounds> AllPropertyBounds();

// One JSON member of a described record, as its schema needs it.
struct ModelProperty {
  std::string_view json;
  record::Kind kind;
  std::string_view description;
  bool required;
  record::Shape shape = record::Shape::One;  // nested members only
  std::string_view model{};                  // nested members only: the nested record's model
};

// The schema of a record from its members, in their order.
std::string RecordSchema(const std::vector<ModelProperty>& properties);

// Registers the schema of a described record under its model name: its JSON members with their
// kinds and descriptions. A nested record's own model is registered by its own call.
template <record::Described T>
void RegisterRecordModel() {
  const auto& d = T::Describe();
  std::vector<ModelProperty> properties;
  for (const auto& f : d.fields) {
    if (f.json.empty()) continue;
    ModelProperty p{f.json, f.kind(), f.description, f.flags.required || f.flags.present};
    if (const auto* nested = f.nested()) {
      p.shape = nested->shape();
      p.model = nested->model();
    }
    properties.push_back(p);
  }
  RegisterModel(std::string(d.model), RecordSchema(properties));
}

}  // namespace docs
