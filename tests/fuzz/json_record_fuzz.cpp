// The JSON reader and record binding: any text either fails to parse or yields a value whose
// written form reads back to the same value; binding it into described records (a table entity,
// the account entity and the login request) either fails with a message or yields records whose
// JSON form binds back to the same records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "modules/accounts/auth_handlers.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "record/codec.hpp"
#include "record/json_value.hpp"

namespace {

// The first writing may normalise (2.0 reads back as an integer); from then on the text
// must be a fixed point.
void CheckValueRoundTrip(const record::JsonValue& value) {
  const std::string first = record::ToJson(value);
  const auto reread = record::ParseJson(first);
  fuzz::Require(reread.ok(), "written JSON parses");
  const std::string second = record::ToJson(*reread);
  const auto again = record::ParseJson(second);
  fuzz::Require(again.ok(), "rewritten JSON parses");
  fuzz::Require(record::ToJson(*again) == second, "writing a read value is stable");
}

template <record::Described T>
void CheckRecordRoundTrip(const record::JsonValue& value) {
  T rec{};
  if (!record::FromJson(value, rec).ok()) return;
  const std::string written = record::ToJson(rec);
  const auto reread = record::ParseJson(written);
  fuzz::Require(reread.ok(), "a written record parses");
  T copy{};
  fuzz::Require(record::FromJson(*reread, copy).ok(), "a written record binds");
  fuzz::Require(record::ToJson(copy) == written, "a record survives writing and binding");
}

template <record::Described T>
void CheckListBinding(const record::JsonValue& value) {
  const auto list = record::ListFromJson<T>(value);
  if (!list.ok()) return;
  fuzz::Require(list->size() == value.asArray().size(), "a bound list keeps every item");
  const auto reread = record::ParseJson(record::ToJson(*list));
  fuzz::Require(reread.ok() && reread->isArray(), "a written list parses as an array");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = record::ParseJson(text);
  if (!value.ok()) {
    fuzz::Require(!value.error().message.empty(), "a parse failure says why");
    return 0;
  }
  CheckValueRoundTrip(*value);
  CheckRecordRoundTrip<modules::admissions::ZqSchoolMajor>(*value);
  CheckRecordRoundTrip<modules::accounts::SysUser>(*value);
  CheckRecordRoundTrip<modules::accounts::LoginRequest>(*value);
  CheckListBinding<modules::admissions::ZqSchoolMajor>(*value);
  return 0;
}
