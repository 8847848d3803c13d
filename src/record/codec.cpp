#include "record/codec.hpp"

#include <cmath>

namespace record::detail {

void WriteTime(std::string& out, const Time& t, bool nullable) {
  if (nullable && t.isZero()) {
    out += "null";
    return;
  }
  out.push_back('"');
  out += t.toRfc3339();
  out.push_back('"');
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
  if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
  out = static_cast<std::int64_t>(d);
  return true;
}

bool ReadDouble(const JsonValue& v, double& out) {
  if (!v.isNumber()) return false;
  out = v.asDouble();
  return true;
}

bool ReadTime(const JsonValue& v, Time& out) {
  if (!v.isString()) return false;
  auto parsed = Time::ParseRfc3339(v.asString());
  if (!parsed) return false;
  out = *parsed;
  return true;
}

}  // namespace record::detail
