#pragma once
#include <optional>
#include <string>
#include <type_traits>

// The refusals every write route answers before it reaches the database: text longer than its
// column, and a partial update's key that names no column. Each answers the request and returns
// true when it refuses.
#include "base/result.hpp"
#include "common/log_line.hpp"
#include "common/response.hpp"
#include "record/codec.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"
#include "record/text_length.hpp"
#include "web/context.hpp"

namespace common {

// Whether a partial update's value can be stored in a member of kind `kind`: a number, or a text
// that is one, for a number (the column converts "2" as it converts 2: callers send both); a
// time text for a time; text or a number for text; null for anything (the zero value).
bool FitsMember(record::Kind kind, const record::JsonValue& value);

// The first key of a partial update whose value its member cannot hold; nullopt when each fits.
template <record::Described T>
std::optional<std::string> MistypedColumn(const record::JsonObject& fields) {
  for (const auto& entry : fields) {
    const std::string& column = entry.first;
    for (const auto& f : T::Describe().fields) {
      if (f.column.empty() || !record::detail::SameColumn(f.column, column)) continue;
      if (!FitsMember(f.kind(), entry.second)) return column;
    }
  }
  return std::nullopt;
}

// A season year, as the stores and the yearly import keep it: four digits (empty: not given).
// 400 "校验失败: year必须是四位数字的年份，如 2026" for a record's `year` text, or a partial
// update's.
bool RefuseMalformedYear(web::Context& c, std::string_view year);
template <record::Described T>
bool RefuseMalformedYearOf(web::Context& c, const T& rec) {
  const auto* field = T::Describe().byColumn("year");
  if (field == nullptr) return false;
  bool refused = false;
  record::VisitStored(*field, rec, [&](const auto& member) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::string>)
      refused = RefuseMalformedYear(c, member);
  });
  return refused;
}
template <record::Described T>
bool RefuseMalformedYear(web::Context& c, const record::JsonObject& fields) {
  for (const auto& [column, value] : fields)
    if (record::detail::SameColumn(column, "year") && value.isString() &&
        RefuseMalformedYear(c, value.asString()))
      return true;
  return false;
}

// 400 "校验失败: ..." when `lengths` (a record::Check*TextLengths outcome) failed.
inline bool RefuseTooLong(web::Context& c, const base::Status& lengths) {
  if (lengths) return false;
  Error(c, 400, "校验失败: " + lengths.error().message);
  return true;
}

// A PATCH body for record T: 400 "参数错误: 未知字段 <key>" (control characters escaped) for a key
// that names no column, which must be the client's mistake and never a statement the server
// refuses; 400 "参数错误: <key>的值类型不符" for a value its member could not hold (as a create
// refuses it); then the text lengths.
template <record::Described T>
bool RefuseUnfitFields(web::Context& c, const record::JsonObject& fields) {
  if (const auto unknown = record::UnknownColumn<T>(fields)) {
    Error(c, 400, "参数错误: 未知字段 " + EscapeForLogLine(*unknown));
    return true;
  }
  if (const auto mistyped = MistypedColumn<T>(fields)) {
    Error(c, 400, "参数错误: " + EscapeForLogLine(*mistyped) + "的值类型不符");
    return true;
  }
  if (T::Describe().byColumn("year") != nullptr && RefuseMalformedYear<T>(c, fields)) return true;
  return RefuseTooLong(c, record::CheckColumnTextLengths<T>(fields));
}

}  // namespace common
