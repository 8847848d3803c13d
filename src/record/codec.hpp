#pragma once
// JSON reading and writing of described records.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"

namespace record {

namespace detail {
void WriteTime(std::string& out, const Time& t, bool nullable);
// Reads one JSON value into a member of the given kind; false on a wrong JSON type.
bool ReadString(const JsonValue& v, std::string& out);
bool ReadInt(const JsonValue& v, std::int64_t& out);
bool ReadDouble(const JsonValue& v, double& out);
bool ReadTime(const JsonValue& v, Time& out);
}  // namespace detail

// Appends the record as a JSON object, members in declaration order, hidden members left out.
template <Described T>
void WriteJson(std::string& out, const T& rec) {
  out.push_back('{');
  bool first = true;
  for (const auto& f : T::Describe().fields) {
    if (f.json.empty()) continue;
    if (!first) out.push_back(',');
    first = false;
    AppendJsonString(out, f.json);
    out.push_back(':');
    std::visit(
        [&](auto ptr) {
          using M = std::remove_cvref_t<decltype(rec.*ptr)>;
          const M& m = rec.*ptr;
          if constexpr (std::is_same_v<M, std::string>) {
            AppendJsonString(out, m);
          } else if constexpr (std::is_same_v<M, std::int64_t>) {
            out += std::to_string(m);
          } else if constexpr (std::is_same_v<M, double>) {
            AppendJsonNumber(out, m);
          } else {
            detail::WriteTime(out, m, f.flags.nullable);
          }
        },
        f.ptr);
  }
  out.push_back('}');
}

template <Described T>
std::string ToJson(const T& rec) {
  std::string out;
  WriteJson(out, rec);
  return out;
}

template <Described T>
std::string ToJson(const std::vector<T>& recs) {
  std::string out = "[";
  for (std::size_t i = 0; i < recs.size(); ++i) {
    if (i) out.push_back(',');
    WriteJson(out, recs[i]);
  }
  out.push_back(']');
  return out;
}

// Fills `rec` from a JSON object: keys matched ignoring letter case, unknown keys ignored,
// null leaves a member as it is, a value of the wrong JSON type (or a time that is not RFC 3339
// text) fails, and required members must be present and non-empty.
template <Described T>
base::Status FromJson(const JsonValue& v, T& rec) {
  if (!v.isObject()) return base::Fail("json: cannot unmarshal into object");
  for (const auto& f : T::Describe().fields) {
    if (f.json.empty() || f.flags.noJsonIn) continue;
    const JsonValue* m = v.findIgnoreCase(f.json);
    if (m == nullptr || m->isNull()) {
      if (f.flags.required) return base::Fail("Key: '" + std::string(f.member) + "' required");
      continue;
    }
    const bool ok = std::visit(
        [&](auto ptr) {
          auto& member = rec.*ptr;
          using M = std::remove_cvref_t<decltype(member)>;
          if constexpr (std::is_same_v<M, std::string>) return detail::ReadString(*m, member);
          else if constexpr (std::is_same_v<M, std::int64_t>) return detail::ReadInt(*m, member);
          else if constexpr (std::is_same_v<M, double>) return detail::ReadDouble(*m, member);
          else return detail::ReadTime(*m, member);
        },
        f.ptr);
    if (!ok) return base::Fail("json: cannot unmarshal " + std::string(f.json));
    if (f.flags.required) {
      const bool empty = std::visit(
          [&](auto ptr) {
            const auto& member = rec.*ptr;
            using M = std::remove_cvref_t<decltype(member)>;
            if constexpr (std::is_same_v<M, std::string>) return member.empty();
            else if constexpr (std::is_same_v<M, Time>) return member.isZero();
            else return member == 0;
          },
          f.ptr);
      if (empty) return base::Fail("Key: '" + std::string(f.member) + "' required");
    }
  }
  return {};
}

// A JSON array of records.
template <Described T>
base::Result<std::vector<T>> ListFromJson(const JsonValue& v) {
  if (!v.isArray()) return base::Fail("json: cannot unmarshal into array");
  std::vector<T> out;
  out.reserve(v.asArray().size());
  for (const auto& item : v.asArray()) {
    T rec{};
    if (auto st = FromJson(item, rec); !st) return st.error();
    out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace record
