#pragma once
// The JSON envelope every answer of the API uses: {"code","message","data"}.
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "record/codec.hpp"
#include "web/context.hpp"

namespace common {

// A JSON value already serialised; `null` by default.
struct RawJson {
  std::string text = "null";
};

// {"code":200,"message":"success","data":<data>} with HTTP 200.
void Success(web::Context& c, const RawJson& data = {});
template <record::Described T>
void Success(web::Context& c, const T& rec) {
  Success(c, RawJson{record::ToJson(rec)});
}
// data = {"list":<list>,"total":total,"page":page,"size":size}.
void SuccessPage(web::Context& c, const RawJson& list, std::int64_t total, long long page,
                 long long size);
// {"code":code,"message":message,"data":null} with HTTP `code`; does not stop the chain.
void Error(web::Context& c, int code, std::string_view message);

// The answer to a failure, the one place where store outages become 503: when a store the
// request needs is unavailable, 503 "服务暂不可用，请稍后再试"; otherwise `status` with the
// error's message, a driver's text replaced by "服务器内部错误". The full cause is logged
// whenever the client does not see all of it.
inline constexpr std::string_view kUnavailableMessage = "服务暂不可用，请稍后再试";
void Error(web::Context& c, int status, const base::Error& error);
// The status a failure answers by its kind, the one place kinds become statuses: Invalid 400,
// NotFound 404, Conflict 400 (the change is refused as the request stands), Forbidden 403,
// Unavailable 503, anything else 500.
int StatusOf(const base::Error& error);
// Error(c, StatusOf(error), error).
void Error(web::Context& c, const base::Error& error);
// As above, but answers `message` (not the error's) when the stores were fine.
void Error(web::Context& c, int status, std::string_view message, const base::Error& cause);
// The message a client reads for `error` (the shown part, a hidden driver text replaced).
std::string ClientMessage(const base::Error& error);

// The envelope text itself (for tests and the docs).
std::string Envelope(int code, std::string_view message, std::string_view dataJson);

}  // namespace common
