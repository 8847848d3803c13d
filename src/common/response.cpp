/*
 * Builds the JSON envelope and sends it for successes and failures. Failure answers first check
 * for a store outage, which overrides whatever status the caller chose, then log details the
 * client must not see, and finally send the message through the plain overload.
 */
#include "common/response.hpp"

#include "common/logger.hpp"
#include "record/json_value.hpp"

namespace common {

// `message` is escaped here, but `dataJson` is inserted as it stands, so it must already be valid
// JSON; empty text becomes null to keep the envelope parseable.
std::string Envelope(int code, std::string_view message, std::string_view dataJson) {
  std::string out = "{\"code\":";
  out += std::to_string(code);
  out += ",\"message\":";
  record::AppendJsonString(out, message);
  out += ",\"data\":";
  out += dataJson.empty() ? std::string_view("null") : dataJson;
  out.push_back('}');
  return out;
}

void Success(web::Context& c, const RawJson& data) {
  c.json(200, Envelope(200, "success", data.text));
}

void SuccessPage(web::Context& c, const RawJson& list, std::int64_t total, long long page,
                 long long size) {
  std::string data = "{\"list\":";
  data += list.text.empty() ? std::string("null") : list.text;
  data += ",\"total\":" + std::to_string(total);
  data += ",\"page\":" + std::to_string(page);
  data += ",\"size\":" + std::to_string(size);
  data.push_back('}');
  Success(c, RawJson{std::move(data)});
}

// `code` serves as both the HTTP status and the envelope's code, so the two agree.
void Error(web::Context& c, int code, std::string_view message) {
  c.json(code, Envelope(code, message, "null"));
}

namespace {

constexpr std::string_view kHiddenDetail = "服务器内部错误";

// True when the outage answer was given.
bool AnsweredUnavailable(web::Context& c, const base::Error& error) {
  if (!error.unavailable()) return false;
  LogError("{} {}: 存储不可用: {}", c.method(), c.path(), error.message);
  Error(c, 503, kUnavailableMessage);
  return true;
}

}  // namespace

// With a hidden detail and a shown part "save failed", the result is "save failed: 服务器内部错误"; with
// no shown part, the generic text stands alone.
std::string ClientMessage(const base::Error& error) {
  if (!error.hidesDetail()) return error.message;
  std::string out(error.shown());
  if (!out.empty()) out += ": ";
  out += kHiddenDetail;
  return out;
}

void Error(web::Context& c, int status, const base::Error& error) {
  // This must come first: it has already logged and answered, so going on would send a second
  // answer.
  if (AnsweredUnavailable(c, error)) return;
  if (error.hidesDetail()) LogError("{} {}: {}", c.method(), c.path(), error.message);
  Error(c, status, ClientMessage(error));
}

int StatusOf(const base::Error& error) {
  using Kind = base::Error::Kind;
  switch (error.kind) {
    case Kind::Invalid:
    case Kind::Conflict:
      return 400;
    case Kind::NotFound:
      return 404;
    case Kind::Forbidden:
      return 403;
    case Kind::Unavailable:
      return 503;
    // These kinds leave the switch for the 500 below, which also covers a value outside the
    // enumeration.
    case Kind::Plain:
    case Kind::Internal:
      break;
  }
  return 500;
}

void Error(web::Context& c, const base::Error& error) {
  Error(c, StatusOf(error), error);
}

void Error(web::Context& c, int status, std::string_view message, const base::Error& cause) {
  if (AnsweredUnavailable(c, cause)) return;
  if (cause.hidesDetail()) LogError("{} {}: {}", c.method(), c.path(), cause.message);
  Error(c, status, message);
}

}  // namespace common
