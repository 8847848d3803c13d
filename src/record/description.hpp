#pragma once
// A record is described once: member, column, JSON key, kind, insert default, flags. JSON
// reading/writing, reading rows by column label and the INSERT/UPDATE statements are generic
// code over this table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "record/time.hpp"

namespace record {

enum class Kind { String, Int, Double, Time };

template <typename T>
using MemberPtr = std::variant<std::string T::*, std::int64_t T::*, double T::*, Time T::*>;

// An insert default: written instead of a zero member on insert (empty text, 0).
using DefaultValue = std::variant<std::monostate, std::string, std::int64_t, double>;

struct FieldFlags {
  bool nullable = false;  // a zero Time is JSON null instead of "0001-01-01T00:00:00Z"
  bool required = false;  // binding: the key must be present and its value non-empty
  bool secret = false;    // never logged; the SQL log writes '***' for its bound value
  bool noJsonIn = false;  // never read from JSON (even when it has a JSON key)
};

template <typename T>
struct Field {
  std::string_view member;       // the C++ member name, as the docs show it
  std::string_view column;       // table column; empty when the member is not stored
  std::string_view json;         // JSON key; empty when hidden from JSON
  MemberPtr<T> ptr;
  DefaultValue insertDefault{};  // monostate: no default
  std::string_view description{};
  FieldFlags flags{};

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(ptr.index()); }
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
};

// Records declare `static const record::Description<T>& Describe();`.
template <typename T>
concept Described = requires { { T::Describe() } -> std::same_as<const Description<T>&>; };

}  // namespace record
