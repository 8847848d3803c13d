#pragma once
// Checks stored text against the lengths its columns take (Field::maxLength, maxBytes), before
// it reaches the database: a value that does not fit is the client's fault, not a server error.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/result.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"

namespace record {

// Characters of UTF-8 text, counted as MariaDB counts a VARCHAR's: code points.
inline std::size_t CountCodePoints(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

namespace detail {

// `name` is how the client calls the field (its JSON key, or the column of a partial update).
inline base::Status CheckLength(std::string_view name, std::size_t chars, std::size_t bytes,
                                std::size_t maxChars, std::size_t maxBytes) {
  if (maxChars != 0 && chars > maxChars)
    return base::Fail(std::string(name) + "长度不能超过" + std::to_string(maxChars) + "个字符");
  if (maxBytes != 0 && bytes > maxBytes)
    return base::Fail(std::string(name) + "长度不能超过" + std::to_string(maxBytes) + "字节");
  return {};
}

inline bool SameColumn(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace detail

// The first text member (or list of texts) of `rec` longer than its limit, named by its JSON
// key (or member name when it has none); success when all fit.
template <Described T>
base::Status CheckTextLengths(const T& rec) {
  for (const auto& f : T::Describe().fields) {
    if (f.maxLength == 0 && f.maxBytes == 0) continue;
    const std::string_view name = f.json.empty() ? f.member : f.json;
    std::size_t chars = 0;
    std::size_t bytes = 0;
    if (const auto* text = std::get_if<std::string T::*>(&f.ptr)) {
      chars = CountCodePoints(rec.**text);
      bytes = (rec.**text).size();
    } else if (const auto* list = std::get_if<std::vector<std::string> T::*>(&f.ptr)) {
      const auto& items = rec.**list;
      for (const auto& item : items) {
        chars += CountCodePoints(item);
        bytes += item.size();
      }
      if (!items.empty()) {
        chars += items.size() - 1;
        bytes += items.size() - 1;
      }
    } else {
      continue;
    }
    if (auto st = detail::CheckLength(name, chars, bytes, f.maxLength, f.maxBytes); !st) return st;
  }
  return {};
}

// The first key of a partial update that names no stored column of the record (compared as
// MySQL compares column names); nullopt when every key names one.
template <Described T>
std::optional<std::string> UnknownColumn(const JsonObject& fields) {
  const auto& all = T::Describe().fields;
  for (const auto& entry : fields) {
    const std::string& column = entry.first;  // named, not bound: lambdas capture it
    const bool known = std::any_of(all.begin(), all.end(), [&](const auto& f) {
      return !f.column.empty() && detail::SameColumn(f.column, column);
    });
    if (!known) return column;
  }
  return std::nullopt;
}

// The same for a partial update, whose keys are column names (compared ignoring case, as
// MySQL does); only text values can be too long.
template <Described T>
base::Status CheckColumnTextLengths(const JsonObject& fields) {
  for (const auto& [column, value] : fields) {
    if (!value.isString()) continue;
    for (const auto& f : T::Describe().fields) {
      if (f.column.empty() || !detail::SameColumn(f.column, column)) continue;
      const std::string& text = value.asString();
      if (auto st = detail::CheckLength(column, CountCodePoints(text), text.size(), f.maxLength,
                                        f.maxBytes);
          !st)
        return st;
    }
  }
  return {};
}

}  // namespace record
