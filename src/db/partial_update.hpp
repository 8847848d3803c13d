#pragma once
// The SET list of a partial update (PATCH): body keys are column names, values are bound.
#include <string>
#include <string_view>
#include <vector>

#include "db/value.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"

namespace db {

struct SetList {
  std::string sql;  // "`a`=?,`b`=?"; empty when there is nothing to set
  Args args;
};

// Columns in ascending key order, a key given twice keeping its last value; each key a quoted
// identifier, each value bound: integers exact, other numbers as floating point, text, booleans,
// null as NULL, arrays and objects as their JSON text. Values of `secretColumns` (compared
// ignoring letter case, as MySQL compares column names) are bound as secrets.
SetList BuildSetList(const record::JsonObject& fields,
                     const std::vector<std::string_view>& secretColumns);

// The same over a described record: its secret members' columns are the secret ones.
template <record::Described T>
SetList BuildSetList(const record::JsonObject& fields) {
  static const std::vector<std::string_view> secrets = [] {
    std::vector<std::string_view> out;
    for (const auto& f : T::Describe().fields)
      if (f.flags.secret && !f.column.empty()) out.push_back(f.column);
    return out;
  }();
  return BuildSetList(fields, secrets);
}

}  // namespace db
