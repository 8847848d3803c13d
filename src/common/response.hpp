#pragma once
// The JSON envelope every answer of the API uses: {"code","message","data"}.
#include <cstdint>
#include <string>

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

// The envelope text itself (for tests and the docs).
std::string Envelope(int code, std::string_view message, std::string_view dataJson);

}  // namespace common
