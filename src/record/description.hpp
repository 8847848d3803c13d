#pragma once
// A record is described once: member, column, JSON key, kind, insert default, flags. JSON
// reading/writing, reading rows by column label, the INSERT/UPDATE statements and the API
// description's model are generic code over this table.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "record/time.hpp"

namespace record {

class JsonValue;

// Name -> number in a fixed order (the order given, or the order of a request body), so the
// same record always writes and validates the same way.
using NumberMap = std::vector<std::pair<std::string, double>>;

// Stored kinds (String..Time) are the ones a column can hold; the others live in JSON only.
// OptionalDouble is a number that may be unknown: JSON null when it has no value.
enum class Kind {
  String,
  Int,
  Double,
  Time,
  StringList,
  NumberMap,
  Nested,
  Bool,
  IntList,
  OptionalDouble
};

// How a nested member holds its described records: one, a list, or a map keyed by text.
enum class Shape { One, List, Map };

// What the API description shows of a record (record/model.hpp), reached through a plain
// function so that a route or a nested member can name it without knowing the record's type.
struct Model;
using ModelSource = Model (*)();

// A member holding other described records (possibly optional), reached through this interface
// so that a field table can hold members of any nested type. Made by record::Nest.
template <typename T>
class Nested {
 public:
  virtual ~Nested() = default;
  [[nodiscard]] virtual Shape shape() const = 0;
  [[nodiscard]] virtual std::string_view model() const = 0;  // the nested record's model
  [[nodiscard]] virtual ModelSource modelSource() const = 0;
  // Whether it is written as null when absent (an optional member).
  [[nodiscard]] virtual bool mayBeNull() const = 0;
  virtual void write(std::string& out, const T& rec) const = 0;
  // Reads a non-null JSON value into the member; fails on a value of the wrong shape.
  virtual base::Status read(const JsonValue& v, T& rec) const = 0;
};

template <typename T>
using MemberPtr =
    std::variant<std::string T::*, std::int64_t T::*, double T::*, Time T::*,
                 std::vector<std::string> T::*, NumberMap T::*, std::shared_ptr<const Nested<T>>,
                 bool T::*, std::vector<std::int64_t> T::*, std::optional<double> T::*>;

// An insert default: written instead of a zero member on insert (empty text, 0).
using DefaultValue = std::variant<std::monostate, std::string, std::int64_t, double>;

struct FieldFlags {
  // Written as JSON null when zero: a zero Time instead of "0001-01-01T00:00:00Z", an empty
  // text instead of "".
  bool nullable = false;
  bool required = false;  // binding: the key must be present and its value non-empty
  bool present = false;   // binding: the key must be present and not null (a zero value counts)
  bool secret = false;    // never logged; the SQL log writes '***' for its bound value
  bool noJsonIn = false;  // never read from JSON (even when it has a JSON key)
  // An optional column: newer data a database may lack. Written only where the table has it
  // (the schema catalog says so); reading a row without it leaves the member zero.
  bool optionalColumn = false;
  // The API model marks it "x-nullable": a member clients are told to expect null in.
  bool nullableInModel = false;
};

template <typename T>
struct Field {
  std::string_view member;  // the C++ member name, as the docs show it
  std::string_view column;  // table column; empty when the member is not stored
  std::string_view json;    // JSON key; empty when hidden from JSON
  MemberPtr<T> ptr;
  DefaultValue insertDefault{};  // monostate: no default
  std::string_view description{};
  FieldFlags flags{};
  // Stored text: the most its column takes, in characters (code points; a list counts joined
  // with ',') and in bytes; 0 sets no limit. Checked by record::CheckTextLengths.
  std::size_t maxLength = 0;
  std::size_t maxBytes = 0;

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(ptr.index()); }
  [[nodiscard]] const Nested<T>* nested() const {
    const auto* p = std::get_if<std::shared_ptr<const Nested<T>>>(&ptr);
    return p != nullptr ? p->get() : nullptr;
  }
};

template <typename T>
struct Description {
  std::string_view model;  // model name in the API documentation
  std::string_view table;  // empty for request records
  std::vector<Field<T>> fields;

  [[nodiscard]] const Field<T>* byColumn(std::string_view column) const {
    for (const auto& f : fields)
      if (f.column == column) return &f;
    return nullptr;
  }
  [[nodiscard]] const Field<T>* byMember(std::string_view member) const {
    for (const auto& f : fields)
      if (f.member == member) return &f;
    return nullptr;
  }
};

// Records declare `static const record::Description<T>& Describe();`.
template <typename T>
concept Described = requires {
  { T::Describe() } -> std::same_as<const Description<T>&>;
};

// Calls fn(member) for a member of a stored kind (text, integer, number, time) and returns true;
// returns false for the JSON-only kinds, which no column holds.
template <typename T, typename R, typename Fn>
requires std::same_as<std::remove_const_t<R>, T>
bool VisitStored(const Field<T>& f, R& rec, Fn&& fn) {
  return std::visit(
      [&](const auto& ptr) {
        using P = std::remove_cvref_t<decltype(ptr)>;
        if constexpr (std::is_same_v<P, std::string T::*> || std::is_same_v<P, std::int64_t T::*> ||
                      std::is_same_v<P, double T::*> || std::is_same_v<P, Time T::*>) {
          fn(rec.*ptr);
          return true;
        } else {
          return false;
        }
      },
      f.ptr);
}

namespace detail {

template <typename Derived, typename Base>
class RebasedNested final : public Nested<Derived> {
 public:
  explicit RebasedNested(std::shared_ptr<const Nested<Base>> inner) : inner_(std::move(inner)) {}
  [[nodiscard]] Shape shape() const override { return inner_->shape(); }
  [[nodiscard]] std::string_view model() const override { return inner_->model(); }
  [[nodiscard]] ModelSource modelSource() const override { return inner_->modelSource(); }
  [[nodiscard]] bool mayBeNull() const override { return inner_->mayBeNull(); }
  void write(std::string& out, const Derived& rec) const override { inner_->write(out, rec); }
  base::Status read(const JsonValue& v, Derived& rec) const override {
    return inner_->read(v, rec);
  }

 private:
  std::shared_ptr<const Nested<Base>> inner_;
};

}  // namespace detail

// The field of a base record, aimed at the same member of a record derived from it.
template <typename Derived, typename Base>
requires std::derived_from<Derived, Base> Field<Derived> Rebase(const Field<Base>& f) {
  auto ptr = std::visit(
      [](const auto& p) -> MemberPtr<Derived> {
        using P = std::remove_cvref_t<decltype(p)>;
        if constexpr (std::is_same_v<P, std::shared_ptr<const Nested<Base>>>)
          return std::make_shared<const detail::RebasedNested<Derived, Base>>(p);
        else
          return p;  // a pointer to a base member converts to one of the derived record
      },
      f.ptr);
  return {f.member,      f.column, f.json,      std::move(ptr), f.insertDefault,
          f.description, f.flags,  f.maxLength, f.maxBytes};
}

// The named fields of a described base record (in the order named), aimed at `Derived`. A record
// sharing members with others lists them once in the base and picks them in its own order.
template <typename Derived, Described Base>
std::vector<Field<Derived>> Inherit(std::initializer_list<std::string_view> members) {
  std::vector<Field<Derived>> out;
  out.reserve(members.size());
  for (const auto member : members) {
    const auto* f = Base::Describe().byMember(member);
    if (f == nullptr) throw std::logic_error("no member " + std::string(member) + " to inherit");
    out.push_back(Rebase<Derived>(*f));
  }
  return out;
}

// Every field of a described base record, in its order, aimed at `Derived`.
template <typename Derived, Described Base>
std::vector<Field<Derived>> InheritAll() {
  std::vector<Field<Derived>> out;
  for (const auto& f : Base::Describe().fields) out.push_back(Rebase<Derived>(f));
  return out;
}

// Joins single fields and runs of fields into one field table.
template <typename T, typename... Parts>
std::vector<Field<T>> Fields(Parts&&... parts) {
  std::vector<Field<T>> out;
  const auto add = [&out](auto&& part) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(part)>, Field<T>>)
      out.push_back(std::forward<decltype(part)>(part));
    else
      out.insert(out.end(), part.begin(), part.end());
  };
  (add(std::forward<Parts>(parts)), ...);
  return out;
}

}  // namespace record
