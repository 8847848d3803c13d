#pragma once
// Errors are values: a failure carries its (Chinese) message; wrappers prepend their own text.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace base {

struct Error {
  // What the failure means to the one answering a request: a plain failure of the operation,
  // a fault whose text comes from a driver (kept for the log, never shown to a client), a store
  // that cannot be reached or refuses service right now (the request may be retried), or a
  // refusal the caller can act on: input that is not valid, a record that is not there (or not
  // theirs), a state that does not allow the change, a right they lack.
  enum class Kind { Plain, Internal, Unavailable, Invalid, NotFound, Conflict, Forbidden };

  std::string message;
  Kind kind = Kind::Plain;
  // The leading part of `message` that a client may read; the rest is a driver's text.
  std::size_t shownLength = std::string::npos;

  // A layer that wraps a failure writes its own message, ": ", then the inner one.
  [[nodiscard]] Error wrap(std::string_view outer) const {
    const std::size_t innerShown = shown().size();
    return Error{std::string(outer) + ": " + message, kind,
                 outer.size() + (innerShown > 0 ? 2 + innerShown : 0)};
  }
  // A fault is wrapped with what was being done; a refusal is already what the caller reads.
  [[nodiscard]] Error wrapFault(std::string_view outer) const {
    return refusal() ? *this : wrap(outer);
  }
  [[nodiscard]] bool unavailable() const { return kind == Kind::Unavailable; }
  [[nodiscard]] bool refusal() const {
    return kind == Kind::Invalid || kind == Kind::NotFound || kind == Kind::Conflict ||
           kind == Kind::Forbidden;
  }
  // The part of the message fit for a client.
  [[nodiscard]] std::string_view shown() const {
    return std::string_view(message).substr(0, shownLength);
  }
  // Whether part of the message must stay in the log.
  [[nodiscard]] bool hidesDetail() const { return shown().size() < message.size(); }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::move(value)) {}      // NOLINT(implicit)
  Result(Error error) : v_(std::move(error)) {}  // NOLINT(implicit)
  [[nodiscard]] bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  [[nodiscard]] const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// Result of an operation that yields nothing but may fail.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error)) {}  // NOLINT(implicit)
  [[nodiscard]] bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

inline Error Fail(std::string message) {
  return Error{std::move(message)};
}
// A driver's failure (a server error reply, a rejected statement): its text is for the log.
inline Error InternalFault(std::string message) {
  return Error{std::move(message), Error::Kind::Internal, 0};
}
// The store is unreachable, lost the connection, timed out or refuses service for now.
inline Error Unavailable(std::string message) {
  return Error{std::move(message), Error::Kind::Unavailable, 0};
}
// Refusals: the message is the client's to read.
inline Error Invalid(std::string message) {
  return Error{std::move(message), Error::Kind::Invalid};
}
inline Error NotFound(std::string message) {
  return Error{std::move(message), Error::Kind::NotFound};
}
inline Error Conflict(std::string message) {
  return Error{std::move(message), Error::Kind::Conflict};
}
inline Error Forbidden(std::string message) {
  return Error{std::move(message), Error::Kind::Forbidden};
}

}  // namespace base
