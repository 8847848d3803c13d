#pragma once
// Values bound to statements. Every value reaches the server escaped against the connection's
// character set; a list bound to "IN ?" becomes a parenthesised list of bound values.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "record/time.hpp"

namespace db {

class Value {
 public:
  Value() = default;                                           // SQL NULL
  Value(std::nullptr_t) {}                                     // NOLINT
  Value(bool b) : v_(static_cast<std::int64_t>(b ? 1 : 0)) {}  // NOLINT
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}           // NOLINT
  Value(std::int64_t i) : v_(i) {}                             // NOLINT
  Value(double d) : v_(d) {}                                   // NOLINT
  Value(std::string s) : v_(std::move(s)) {}                   // NOLINT
  Value(const char* s) : v_(std::string(s)) {}                 // NOLINT
  Value(std::string_view s) : v_(std::string(s)) {}            // NOLINT
  Value(record::Time t) : v_(t) {}                             // NOLINT (zero time binds as NULL)
  Value(std::vector<Value> list)                               // NOLINT
      : v_(std::make_shared<std::vector<Value>>(std::move(list))) {}
  Value(const std::vector<std::string>& list);  // NOLINT

  // A value whose text must not reach a log (password hashes, salts): logged as '***'.
  static Value Secret(std::string s) {
    Value v(std::move(s));
    v.secret_ = true;
    return v;
  }

  [[nodiscard]] bool secret() const { return secret_; }
  [[nodiscard]] const auto& raw() const { return v_; }

 private:
  std::variant<std::monostate, std::int64_t, double, std::string, record::Time,
               std::shared_ptr<std::vector<Value>>>
      v_;
  bool secret_ = false;
};

using Args = std::vector<Value>;

// Quotes an identifier (a table or column name) with backquotes, an inner backquote doubled.
std::string QuoteIdentifier(std::string_view name);

}  // namespace db
