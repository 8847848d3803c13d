#pragma once
// Models of the API description (Swagger 2.0 "definitions"), registered by the controllers
// next to their routes so the description cannot drift from the code.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/model.hpp"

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

// The only values a text member takes (and, when `nullable`, null besides them).
struct PropertyEnum {
  std::string model;
  std::string property;
  std::vector<std::string> values;
  bool nullable = false;
};
void SetPropertyEnum(PropertyEnum values);
std::vector<PropertyEnum> AllPropertyEnums();

// The schema of a record from its members, in their order.
std::string RecordSchema(const std::vector<record::ModelMember>& members);

// Registers (or replaces) the schema of a described record under its model name: its JSON
// members with their kinds and descriptions. A nested record's own model is registered by its
// own call.
void RegisterRecordModel(const record::Model& model);
template <record::Described T>
void RegisterRecordModel() {
  RegisterRecordModel(record::ModelOf<T>());
}

// Registers the record's model and those of the records it nests, each only where no model of
// that name is registered yet: a model registered (or adjusted) by hand stays as it is.
void EnsureRecordModels(record::ModelSource source);

}  // namespace docs
