/*
 * Turns a JSON object into the text and arguments of an SQL SET list, both filled in one pass over
 * the sorted keys, so the nth '?' belongs to the nth argument.
 */
#include "db/partial_update.hpp"

#include <algorithm>
#include <boost/beast/core/string.hpp>
#include <map>

namespace db {

namespace {

Value Bound(const record::JsonValue& v) {
  using Type = record::JsonValue::Type;
  switch (v.type()) {
    case Type::Null:
      return {};
    case Type::Bool:
      return v.asBool();
    case Type::Int:
      return v.asInt();
    case Type::Double:
      return v.asDouble();
    case Type::String:
      return v.asString();
    case Type::Array:
    case Type::Object:
      return record::ToJson(v);
  }
  return {};
}

}  // namespace

SetList BuildSetList(const record::JsonObject& fields,
                     const std::vector<std::string_view>& secretColumns) {
  // Holds views and pointers into `fields` rather than copies, so it must not outlive this call.
  std::map<std::string_view, const record::JsonValue*> sorted;
  for (const auto& [key, value] : fields) sorted[key] = &value;
  SetList out;
  out.args.reserve(sorted.size());
  for (const auto& [key, value] : sorted) {
    if (!out.sql.empty()) out.sql += ',';
    out.sql += QuoteIdentifier(key) + "=?";
    const bool secret = std::any_of(
        secretColumns.begin(), secretColumns.end(),
        [column = key](std::string_view c) { return boost::beast::iequals(c, column); });
    // A secret that is not text is bound as its JSON text, not as a typed value; a null one goes
    // through Bound and stays NULL.
    if (secret && !value->isNull())
      out.args.push_back(
          Value::Secret(value->isString() ? value->asString() : record::ToJson(*value)));
    else
      out.args.push_back(Bound(*value));
  }
  return out;
}

}  // namespace db
