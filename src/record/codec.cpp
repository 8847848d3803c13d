/*
 * Converts single member values between memory and JSON for the templates in the header, which
 * pick a function by the member's C++ type. Writers append to the caller's string; readers test
 * the JSON type first and return false on a mismatch, which ReadMember turns into a TypeError. A
 * reader assigns its output only once the whole value has been accepted, so a refused value leaves
 * the member as it was.
 */
#include "record/codec.hpp"

#include <algorithm>
#include <boost/beast/core/string.hpp>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace record::detail {

void WriteTime(std::string& out, const Time& t, bool nullable) {
  if (nullable && t.isZero()) {
    out += "null";
    return;
  }
  // RFC 3339 text holds no character that JSON must escape, so the quotes go on directly.
  out.push_back('"');
  out += t.toRfc3339();
  out.push_back('"');
}

void WriteStringList(std::string& out, const std::vector<std::string>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(',');
    AppendJsonString(out, list[i]);
  }
  out.push_back(']');
}

// Pairs go out in stored order with no check for repeated names, which ReadNumberMap merges on the
// way in.
void WriteNumberMap(std::string& out, const NumberMap& map) {
  out.push_back('{');
  for (std::size_t i = 0; i < map.size(); ++i) {
    if (i) out.push_back(',');
    AppendJsonString(out, map[i].first);
    out.push_back(':');
    AppendJsonNumber(out, map[i].second);
  }
  out.push_back('}');
}

void WriteIntList(std::string& out, const std::vector<std::int64_t>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(',');
    out += std::to_string(list[i]);
  }
  out.push_back(']');
}

bool ReadString(const JsonValue& v, std::string& out) {
  if (!v.isString()) return false;
  out = v.asString();
  return true;
}

bool ReadInt(const JsonValue& v, std::int64_t& out) {
  if (v.isInt()) {
    out = v.asInt();
    return true;
  }
  if (!v.isNumber()) return false;
  // A number written with a fraction or exponent still counts when its value is whole
  // and fits (2.0, 1e3); -2^63 <= d < 2^63 is exactly the int64 range.
  const double d = v.asDouble();
  // NaN fails the first test because it equals nothing, itself included, and the range tests stop
  // the infinities; without them the cast would be undefined. 1e3 gives 1000, while 2.5 is
  // refused.
  if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  out = static_cast<std::int64_t>(d);
  return true;
}

bool ReadDouble(const JsonValue& v, double& out) {
  if (!v.isNumber()) return false;
  out = v.asDouble();
  return true;
}

bool ReadBool(const JsonValue& v, bool& out) {
  if (!v.isBool()) return false;
  out = v.asBool();
  return true;
}

bool ReadTime(const JsonValue& v, Time& out) {
  if (!v.isString()) return false;
  auto parsed = Time::ParseRfc3339(v.asString());
  if (!parsed) return false;
  out = *parsed;
  return true;
}

bool ReadStringList(const JsonValue& v, std::vector<std::string>& out) {
  if (!v.isArray()) return false;
  std::vector<std::string> list;
  list.reserve(v.asArray().size());
  for (const auto& item : v.asArray()) {
    if (item.isNull()) {
      list.emplace_back();
    } else if (item.isString()) {
      list.push_back(item.asString());
    } else {
      return false;
    }
  }
  out = std::move(list);
  return true;
}

bool ReadIntList(const JsonValue& v, std::vector<std::int64_t>& out) {
  if (!v.isArray()) return false;
  std::vector<std::int64_t> list;
  list.reserve(v.asArray().size());
  for (const auto& item : v.asArray()) {
    std::int64_t n = 0;
    // One bad item fails the whole list: [1, 2.0] reads as 1 and 2, but [1, 2.5] and [null] are
    // refused.
    if (!ReadInt(item, n)) return false;
    list.push_back(n);
  }
  out = std::move(list);
  return true;
}

bool ReadNumberMap(const JsonValue& v, NumberMap& out) {
  if (!v.isObject()) return false;
  NumberMap map;
  // A repeated name keeps its first position and its last value; the index keeps that linear,
  // so a body with many names costs no more than reading it.
  std::unordered_map<std::string_view, std::size_t> position;
  // The keys are views of the names inside `v`, not of the strings in `map`, which can move as it
  // grows.
  position.reserve(v.asObject().size());
  for (const auto& [name, number] : v.asObject()) {
    double value = 0;
    if (number.isNumber()) {
      value = number.asDouble();
    } else if (!number.isNull()) {
      return false;
    }
    // For {"a":1,"b":2,"a":3} the third pair finds index 0 already held by a, so the result is
    // a=3, b=2.
    const auto [it, added] = position.try_emplace(name, map.size());
    if (added) {
      map.emplace_back(name, value);
    } else {
      map[it->second].second = value;
    }
  }
  out = std::move(map);
  return true;
}

// CSV headers are matched with this too, so "Name" and "name" pick the same member in both
// formats.
bool SameKey(std::string_view a, std::string_view b) {
  return boost::beast::iequals(a, b);
}

base::Error TypeError(std::string_view key) {
  return base::Fail("json: cannot unmarshal " + std::string(key));
}

// Names the C++ member, where TypeError names the JSON key.
base::Error RequiredError(std::string_view member) {
  return base::Fail("Key: '" + std::string(member) + "' required");
}

}  // namespace record::detail
