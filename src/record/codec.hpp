#pragma once
// JSON reading and writing of described records.
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "base/result.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"

namespace record {

namespace detail {
void WriteTime(std::string& out, const Time& t, bool nullable);
void WriteStringList(std::string& out, const std::vector<std::string>& list);
void WriteNumberMap(std::string& out, const NumberMap& map);
void WriteIntList(std::string& out, const std::vector<std::int64_t>& list);
// Reads one JSON value into a member of the given kind; false on a wrong JSON type.
bool ReadString(const JsonValue& v, std::string& out);
bool ReadInt(const JsonValue& v, std::int64_t& out);
bool ReadDouble(const JsonValue& v, double& out);
bool ReadBool(const JsonValue& v, bool& out);
bool ReadTime(const JsonValue& v, Time& out);
// An array of strings; a null item reads as "".
bool ReadStringList(const JsonValue& v, std::vector<std::string>& out);
// An array of whole numbers (as ReadInt takes them); no null items.
bool ReadIntList(const JsonValue& v, std::vector<std::int64_t>& out);
// An object of numbers; a null number reads as 0, and a repeated name keeps its first place and
// takes its last value, as a map would.
bool ReadNumberMap(const JsonValue& v, NumberMap& out);
// JSON keys of a record match ignoring ASCII letter case.
bool SameKey(std::string_view a, std::string_view b);
base::Error TypeError(std::string_view key);
base::Error RequiredError(std::string_view member);

template <typename T>
void WriteMember(std::string& out, const Field<T>& f, const T& rec) {
  std::visit(
      [&](const auto& ptr) {
        using P = std::remove_cvref_t<decltype(ptr)>;
        if constexpr (std::is_same_v<P, std::shared_ptr<const Nested<T>>>) {
          ptr->write(out, rec);
        } else {
          const auto& m = rec.*ptr;
          using M = std::remove_cvref_t<decltype(m)>;
          if constexpr (std::is_same_v<M, std::string>) {
            if (f.flags.nullable && m.empty())
              out += "null";
            else
              AppendJsonString(out, m);
          } else if constexpr (std::is_same_v<M, std::int64_t>)
            out += std::to_string(m);
          else if constexpr (std::is_same_v<M, double>)
            AppendJsonNumber(out, m);
          else if constexpr (std::is_same_v<M, bool>)
            out += m ? "true" : "false";
          else if constexpr (std::is_same_v<M, Time>)
            WriteTime(out, m, f.flags.nullable);
          else if constexpr (std::is_same_v<M, NumberMap>)
            WriteNumberMap(out, m);
          else if constexpr (std::is_same_v<M, std::vector<std::int64_t>>)
            WriteIntList(out, m);
          else if constexpr (std::is_same_v<M, std::optional<double>>) {
            if (m)
              AppendJsonNumber(out, *m);
            else
              out += "null";
          } else
            WriteStringList(out, m);
        }
      },
      f.ptr);
}

template <typename T>
base::Status ReadMember(const Field<T>& f, const JsonValue& v, T& rec) {
  return std::visit(
      [&](const auto& ptr) -> base::Status {
        using P = std::remove_cvref_t<decltype(ptr)>;
        if constexpr (std::is_same_v<P, std::shared_ptr<const Nested<T>>>) {
          return ptr->read(v, rec);
        } else {
          auto& m = rec.*ptr;
          using M = std::remove_cvref_t<decltype(m)>;
          bool ok = false;
          if constexpr (std::is_same_v<M, std::string>)
            ok = ReadString(v, m);
          else if constexpr (std::is_same_v<M, std::int64_t>)
            ok = ReadInt(v, m);
          else if constexpr (std::is_same_v<M, double>)
            ok = ReadDouble(v, m);
          else if constexpr (std::is_same_v<M, bool>)
            ok = ReadBool(v, m);
          else if constexpr (std::is_same_v<M, Time>)
            ok = ReadTime(v, m);
          else if constexpr (std::is_same_v<M, NumberMap>)
            ok = ReadNumberMap(v, m);
          else if constexpr (std::is_same_v<M, std::vector<std::int64_t>>)
            ok = ReadIntList(v, m);
          else if constexpr (std::is_same_v<M, std::optional<double>>) {
            double value = 0;
            ok = ReadDouble(v, value);
            if (ok) m = value;
          } else
            ok = ReadStringList(v, m);
          if (!ok) return TypeError(f.json);
          return {};
        }
      },
      f.ptr);
}

// Whether a required member holds its zero value (empty text, list or map; 0; the zero time).
template <typename T>
bool IsEmptyMember(const Field<T>& f, const T& rec) {
  return std::visit(
      [&](const auto& ptr) {
        using P = std::remove_cvref_t<decltype(ptr)>;
        if constexpr (std::is_same_v<P, std::shared_ptr<const Nested<T>>>) {
          return false;
        } else {
          const auto& m = rec.*ptr;
          using M = std::remove_cvref_t<decltype(m)>;
          if constexpr (std::is_same_v<M, Time>)
            return m.isZero();
          else if constexpr (std::is_same_v<M, std::optional<double>>)
            return !m.has_value();
          else if constexpr (std::is_arithmetic_v<M>)
            return m == 0;
          else
            return m.empty();
        }
      },
      f.ptr);
}

// The field with JSON key `key` (letter case ignored) that JSON may set, or nullptr.
template <typename T>
const Field<T>* BindableField(const Description<T>& d, std::string_view key) {
  for (const auto& f : d.fields)
    if (!f.json.empty() && !f.flags.noJsonIn && SameKey(f.json, key)) return &f;
  return nullptr;
}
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
    detail::WriteMember(out, f, rec);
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

// Fills `rec` from a JSON object the way a decoder assigning members in body order would: keys
// matched ignoring letter case, unknown keys ignored, null leaves a member as it is (and counts
// as absent), a value of the wrong JSON type (or a time that is not RFC 3339 text) fails.
// Afterwards required members must be present and non-empty, and members flagged `present`
// present and not null.
template <Described T>
base::Status FromJson(const JsonValue& v, T& rec) {
  if (!v.isObject()) return base::Fail("json: cannot unmarshal into object");
  const auto& d = T::Describe();
  std::vector<bool> given(d.fields.size(), false);
  for (const auto& [key, value] : v.asObject()) {
    const auto* f = detail::BindableField(d, key);
    if (f == nullptr) continue;
    const auto i = static_cast<std::size_t>(f - d.fields.data());
    given[i] = !value.isNull();
    if (!given[i]) continue;
    if (auto st = detail::ReadMember(*f, value, rec); !st) return st;
  }
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const auto& f = d.fields[i];
    if (f.json.empty() || f.flags.noJsonIn || (!f.flags.required && !f.flags.present)) continue;
    if (!given[i] || (f.flags.required && detail::IsEmptyMember(f, rec)))
      return detail::RequiredError(f.member);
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
