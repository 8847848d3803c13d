/*
 * Converts one JSON value into the value bound for a column update, or fails with the column's
 * name for an array or object.
 */
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

base::Result<db::Value> FieldUpdateValue(const std::string& key, const record::JsonValue& v) {
  using Type = record::JsonValue::Type;
  switch (v.type()) {
    case Type::Null:
      return db::Value();
    case Type::Bool:
      return db::Value(v.asBool());
    // Integers take the double path too: 3 is bound as 3.0, exact up to 2^53.
    case Type::Int:
    case Type::Double:
      return db::Value(v.asDouble());
    case Type::String:
      return db::Value(v.asString());
    case Type::Array:
    case Type::Object:
      break;
  }
  return base::Fail("sql: unsupported value for column " + key);
}

}  // namespace modules::zq::mapper
