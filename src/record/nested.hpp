/*
 * Reads and writes the members of a record that hold other records, and reports their shape to the
 * model. Nest wraps a pointer to such a member in a NestedMember, whose type M picks a
 * NestedTraits specialization at compile time. Calls through the Nested interface then go to that
 * specialization's static Write and Read, which hand each inner record to WriteJson or FromJson,
 * so nesting can go to any depth. Errors pass up unchanged as a base::Status.
 */
#pragma once
// Members that hold other described records: one record, a list of them, a map of them keyed by
// text (std::map: keys in ascending order), each possibly optional (JSON null when absent).
// Declared in a field table as `record::Nest(&R::Member)`.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "record/codec.hpp"
#include "record/description.hpp"
#include "record/model.hpp"

namespace record {

namespace detail {

// Has no definition, so a member of another shape fails to compile instead of failing at run time.
template <typename M>
struct NestedTraits;  // only the shapes below

template <Described U>
struct NestedTraits<U> {
  using Record = U;
  static constexpr Shape kShape = Shape::One;
  static constexpr bool kMayBeNull = false;
  static void Write(std::string& out, const U& v) { WriteJson(out, v); }
  static base::Status Read(const JsonValue& json, U& v) { return FromJson(json, v); }
};

template <Described U>
struct NestedTraits<std::vector<U>> {
  using Record = U;
  static constexpr Shape kShape = Shape::List;
  static constexpr bool kMayBeNull = false;
  static void Write(std::string& out, const std::vector<U>& v) {
    out.push_back('[');
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i) out.push_back(',');
      WriteJson(out, v[i]);
    }
    out.push_back(']');
  }
  static base::Status Read(const JsonValue& json, std::vector<U>& v) {
    auto list = ListFromJson<U>(json);
    if (!list) return list.error();
    // Assigned only once the whole list has been read, so a bad element leaves v as it was.
    v = std::move(*list);
    return {};
  }
};

template <Described U>
struct NestedTraits<std::map<std::string, U>> {
  using Record = U;
  static constexpr Shape kShape = Shape::Map;
  static constexpr bool kMayBeNull = false;
  static void Write(std::string& out, const std::map<std::string, U>& v) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, item] : v) {
      if (!first) out.push_back(',');
      first = false;
      AppendJsonString(out, key);
      out.push_back(':');
      WriteJson(out, item);
    }
    out.push_back('}');
  }
  static base::Status Read(const JsonValue& json, std::map<std::string, U>& v) {
    if (!json.isObject()) return base::Fail("json: cannot unmarshal into object");
    std::map<std::string, U> out;
    for (const auto& [key, item] : json.asObject()) {
      U rec{};
      if (auto st = FromJson(item, rec); !st) return st;
      // A JsonObject is a vector and may hold a key twice; the later entry then replaces the
      // earlier one.
      out.insert_or_assign(key, std::move(rec));
    }
    v = std::move(out);
    return {};
  }
};

template <typename M>
struct NestedTraits<std::optional<M>> {
  using Record = typename NestedTraits<M>::Record;
  // The shape is that of the wrapped type: an optional vector reports Shape::List with kMayBeNull
  // true, which ModelOf turns into markedNullable.
  static constexpr Shape kShape = NestedTraits<M>::kShape;
  static constexpr bool kMayBeNull = true;
  static void Write(std::string& out, const std::optional<M>& v) {
    if (v)
      NestedTraits<M>::Write(out, *v);
    else
      out += "null";
  }
  // A successful read always leaves v holding a value; a failed one leaves it unchanged.
  static base::Status Read(const JsonValue& json, std::optional<M>& v) {
    M value{};
    if (auto st = NestedTraits<M>::Read(json, value); !st) return st;
    v = std::move(value);
    return {};
  }
};

template <typename T, typename M>
class NestedMember final : public Nested<T> {
 public:
  using Traits = NestedTraits<M>;
  explicit NestedMember(M T::*ptr) : ptr_(ptr) {}
  [[nodiscard]] Shape shape() const override { return Traits::kShape; }
  [[nodiscard]] std::string_view model() const override { return Traits::Record::Describe().model; }
  // Gives the function, not its result. ModelOf asks this of each nested member, so building the
  // model here would never end for a record that holds a list of its own type.
  [[nodiscard]] ModelSource modelSource() const override {
    return &ModelOf<typename Traits::Record>;
  }
  [[nodiscard]] bool mayBeNull() const override { return Traits::kMayBeNull; }
  void write(std::string& out, const T& rec) const override { Traits::Write(out, rec.*ptr_); }
  base::Status read(const JsonValue& v, T& rec) const override {
    return Traits::Read(v, rec.*ptr_);
  }

 private:
  // Points into the type T, not into one record, so a single object serves every T passed to write
  // and read.
  M T::*ptr_;
};

}  // namespace detail

template <typename T, typename M>
std::shared_ptr<const Nested<T>> Nest(M T::*ptr) {
  return std::make_shared<const detail::NestedMember<T, M>>(ptr);
}

}  // namespace record
