/*
 * Builds list values from plain strings and writes identifiers as quoted SQL.
 */
#include "db/value.hpp"

namespace db {

// Each string becomes a Value of its own, so the elements are later quoted one at a time.
Value::Value(const std::vector<std::string>& list) {
  std::vector<Value> values;
  values.reserve(list.size());
  for (const auto& s : list) values.emplace_back(s);
  v_ = std::make_shared<std::vector<Value>>(std::move(values));
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('`');
  for (const char c : name) {
    // The name a`b comes out as `a``b`.
    if (c == '`') out.push_back('`');
    out.push_back(c);
  }
  out.push_back('`');
  return out;
}

}  // namespace db
