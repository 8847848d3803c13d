/*
 * Turns request bodies into JSON values, objects or string lists, and query parameters into
 * integers. The body binders go through BodyJson and pass its error on, adding their own when the
 * top-level type is wrong.
 */
#include "web/binding.hpp"

#include <charconv>

namespace web {

base::Result<record::JsonValue> BodyJson(const Context& c) {
  if (c.body().empty()) return base::Fail("EOF");
  return record::ParseJson(c.body());
}

base::Result<record::JsonObject> BindJsonMap(const Context& c) {
  auto v = BodyJson(c);
  if (!v) return v.error();
  if (!v->isObject()) return base::Fail("json: cannot unmarshal into object");
  return v->asObject();
}

base::Result<std::vector<std::string>> BindStringList(const Context& c) {
  auto v = BodyJson(c);
  if (!v) return v.error();
  if (!v->isArray()) return base::Fail("json: cannot unmarshal into array");
  std::vector<std::string> out;
  out.reserve(v->asArray().size());
  for (const auto& item : v->asArray()) {
    // One element of another type rejects the whole list.
    if (!item.isString()) return base::Fail("json: cannot unmarshal into array of strings");
    out.push_back(item.asString());
  }
  return out;
}

namespace {
// An optional sign and decimal digits that fit in 64 bits; anything else is 0.
long long ParseDecimal(std::string_view text) {
  // from_chars accepts '-' but not '+', so the plus is stripped here: "+5" gives 5, while "+-5"
  // gives 0.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return 0;
  }
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}
}  // namespace

// `def` applies only when the key is absent; "abc" gives 0, not `def`.
long long QueryInt(const Context& c, std::string_view name, std::string_view def) {
  return ParseDecimal(c.query(name, def));
}

}  // namespace web
