#pragma once
// Binding request bodies: into described records, lists and string-keyed maps of JSON values.
#include <vector>

#include "base/result.hpp"
#include "record/codec.hpp"
#include "record/json_value.hpp"
#include "web/context.hpp"

namespace web {

// Parses the body as JSON.
base::Result<record::JsonValue> BodyJson(const Context& c);

template <record::Described T>
base::Status BindJson(const Context& c, T& rec) {
  auto v = BodyJson(c);
  if (!v) return v.error();
  return record::FromJson(*v, rec);
}

template <record::Described T>
base::Result<std::vector<T>> BindJsonList(const Context& c) {
  auto v = BodyJson(c);
  if (!v) return v.error();
  return record::ListFromJson<T>(*v);
}

// A JSON object (members in body order).
base::Result<record::JsonObject> BindJsonMap(const Context& c);
// A JSON array of strings.
base::Result<std::vector<std::string>> BindStringList(const Context& c);

// A query parameter read as a decimal integer; text that is not an integer gives 0.
long long QueryInt(const Context& c, std::string_view name, std::string_view def);

}  // namespace web
