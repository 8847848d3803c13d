#pragma once
// A small JSON document model that stays free of heavy headers. Parsing is done by
// Boost.JSON in one translation unit; writing is our own (exact key order, shortest numbers).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace record {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
// Objects keep the order of their members as read or as built.
using JsonObject = std::vector<std::pair<std::string, JsonValue>>;

class JsonValue {
 public:
  enum class Type { Null, Bool, Int, Double, String, Array, Object };

  JsonValue() = default;
  JsonValue(std::nullptr_t) {}                                      // NOLINT
  JsonValue(bool b) : v_(b) {}                                      // NOLINT
  JsonValue(int i) : v_(static_cast<std::int64_t>(i)) {}            // NOLINT
  JsonValue(std::int64_t i) : v_(i) {}                              // NOLINT
  JsonValue(double d) : v_(d) {}                                    // NOLINT
  JsonValue(std::string s) : v_(std::move(s)) {}                    // NOLINT
  JsonValue(const char* s) : v_(std::string(s)) {}                  // NOLINT
  JsonValue(std::string_view s) : v_(std::string(s)) {}             // NOLINT
  JsonValue(JsonArray a) : v_(std::make_shared<JsonArray>(std::move(a))) {}    // NOLINT
  JsonValue(JsonObject o) : v_(std::make_shared<JsonObject>(std::move(o))) {}  // NOLINT

  [[nodiscard]] Type type() const { return static_cast<Type>(v_.index()); }
  [[nodiscard]] bool isNull() const { return type() == Type::Null; }
  [[nodiscard]] bool isBool() const { return type() == Type::Bool; }
  [[nodiscard]] bool isNumber() const { return type() == Type::Int || type() == Type::Double; }
  [[nodiscard]] bool isInt() const { return type() == Type::Int; }
  [[nodiscard]] bool isString() const { return type() == Type::String; }
  [[nodiscard]] bool isArray() const { return type() == Type::Array; }
  [[nodiscard]] bool isObject() const { return type() == Type::Object; }

  [[nodiscard]] bool asBool() const { return std::get<bool>(v_); }
  [[nodiscard]] std::int64_t asInt() const { return std::get<std::int64_t>(v_); }
  // Any number as a double (integers convert).
  [[nodiscard]] double asDouble() const {
    return isInt() ? static_cast<double>(asInt()) : std::get<double>(v_);
  }
  [[nodiscard]] const std::string& asString() const { return std::get<std::string>(v_); }
  [[nodiscard]] const JsonArray& asArray() const { return *std::get<std::shared_ptr<JsonArray>>(v_); }
  [[nodiscard]] const JsonObject& asObject() const {
    return *std::get<std::shared_ptr<JsonObject>>(v_);
  }
  JsonArray& mutableArray() { return *std::get<std::shared_ptr<JsonArray>>(v_); }
  JsonObject& mutableObject() { return *std::get<std::shared_ptr<JsonObject>>(v_); }

  // Member lookup on an object; exact key match. nullptr when absent or not an object.
  [[nodiscard]] const JsonValue* find(std::string_view key) const;
  // Member lookup ignoring ASCII letter case (request binding matches keys this way).
  [[nodiscard]] const JsonValue* findIgnoreCase(std::string_view key) const;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string,
               std::shared_ptr<JsonArray>, std::shared_ptr<JsonObject>>
      v_;
};

// Parses JSON text. Integers that fit in int64 stay integers, other numbers become doubles.
base::Result<JsonValue> ParseJson(std::string_view text);

// Serialises compactly: object members in their order, numbers in shortest round-trip form
// (228, 52.5, 0.1, 1e+21), strings escaped as JSON requires (non-ASCII UTF-8 kept as is).
std::string ToJson(const JsonValue& value);

// Appends the JSON forms of scalars; used by the record writer and the envelope.
void AppendJsonString(std::string& out, std::string_view s);
void AppendJsonNumber(std::string& out, double d);

}  // namespace record
