#pragma once
// The refusals every write route answers before it reaches the database: text longer than its
// column, and a partial update's key that names no column. Each answers the request and returns
// true when it refuses.
#include "base/result.hpp"
#include "common/log_line.hpp"
#include "common/response.hpp"
#include "record/json_value.hpp"
#include "record/text_length.hpp"
#include "web/context.hpp"

namespace common {

// 400 "校验失败: ..." when `lengths` (a record::Check*TextLengths outcome) failed.
inline bool RefuseTooLong(web::Context& c, const base::Status& lengths) {
  if (lengths) return false;
  Error(c, 400, "校验失败: " + lengths.error().message);
  return true;
}

// A PATCH body for record T: 400 "参数错误: 未知字段 <key>" (control characters escaped) for a key
// that names no column, which must be the client's mistake and never a statement the server
// refuses; then the text lengths.
template <record::Described T>
bool RefuseUnfitFields(web::Context& c, const record::JsonObject& fields) {
  if (const auto unknown = record::UnknownColumn<T>(fields)) {
    Error(c, 400, "参数错误: 未知字段 " + EscapeForLogLine(*unknown));
    return true;
  }
  return RefuseTooLong(c, record::CheckColumnTextLengths<T>(fields));
}

}  // namespace common
