#include "record/json_value.hpp"

// Boost.JSON is compiled here, and only here, for the whole program.
#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/src.hpp>

#include <boost/beast/core/string.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace record {

namespace {

// Builds JsonValue trees straight from the parser's events. Numbers are converted from their
// text with std::from_chars, which rounds correctly (Boost.JSON 1.81's own double conversion
// can be off by one unit in the last place).
class TreeBuilder {
 public:
  static constexpr std::size_t max_array_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_object_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_string_size = static_cast<std::size_t>(-1);
  static constexpr std::size_t max_key_size = static_cast<std::size_t>(-1);

  using error_code = boost::json::error_code;
  using string_view = boost::json::string_view;

  JsonValue takeResult() { return std::move(result_); }
  [[nodiscard]] const std::string& numberError() const { return numberError_; }

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }

  bool on_array_begin(error_code&) {
    stack_.push_back(Frame{JsonValue(JsonArray{}), {}});
    return true;
  }
  bool on_array_end(std::size_t, error_code&) { return closeContainer(); }
  bool on_object_begin(error_code&) {
    stack_.push_back(Frame{JsonValue(JsonObject{}), {}});
    return true;
  }
  bool on_object_end(std::size_t, error_code&) { return closeContainer(); }

  bool on_string_part(string_view s, std::size_t, error_code&) {
    text_.append(s.data(), s.size());
    return true;
  }
  bool on_string(string_view s, std::size_t, error_code&) {
    text_.append(s.data(), s.size());
    add(JsonValue(std::move(text_)));
    text_.clear();
    return true;
  }
  bool on_key_part(string_view s, std::size_t, error_code&) {
    text_.append(s.data(), s.size());
    return true;
  }
  bool on_key(string_view s, std::size_t, error_code&) {
    text_.append(s.data(), s.size());
    stack_.back().key = std::move(text_);
    text_.clear();
    return true;
  }

  bool on_number_part(string_view s, error_code&) {
    text_.append(s.data(), s.size());
    return true;
  }
  bool on_int64(std::int64_t i, string_view s, error_code&) {
    // "-0" is negative zero, like "-0.0": as an integer it would lose the sign that writing keeps.
    const char first = text_.empty() ? (s.empty() ? '\0' : s.front()) : text_.front();
    text_.clear();
    if (i == 0 && first == '-') {
      add(JsonValue(-0.0));
    } else {
      add(JsonValue(i));
    }
    return true;
  }
  bool on_uint64(std::uint64_t, string_view s, error_code& ec) { return addDouble(s, ec); }
  bool on_double(double, string_view s, error_code& ec) { return addDouble(s, ec); }

  bool on_bool(bool b, error_code&) {
    add(JsonValue(b));
    return true;
  }
  bool on_null(error_code&) {
    add(JsonValue(nullptr));
    return true;
  }
  bool on_comment_part(string_view, error_code&) { return true; }
  bool on_comment(string_view, error_code&) { return true; }

 private:
  struct Frame {
    JsonValue container;
    std::string key;  // pending member name (objects only)
  };

  void add(JsonValue v) {
    if (stack_.empty()) {
      result_ = std::move(v);
      return;
    }
    Frame& top = stack_.back();
    if (top.container.isArray()) {
      top.container.mutableArray().push_back(std::move(v));
    } else {
      top.container.mutableObject().emplace_back(std::move(top.key), std::move(v));
      top.key.clear();
    }
  }

  bool closeContainer() {
    JsonValue done = std::move(stack_.back().container);
    stack_.pop_back();
    add(std::move(done));
    return true;
  }

  bool addDouble(string_view tail, error_code& ec) {
    text_.append(tail.data(), tail.size());
    double d = 0;
    const auto [ptr, err] = std::from_chars(text_.data(), text_.data() + text_.size(), d);
    if (err == std::errc::result_out_of_range) {
      // Underflow reads as zero of the same sign; overflow has no double to stand for it.
      if (IsUnderflow(text_)) {
        d = text_.front() == '-' ? -0.0 : 0.0;
      } else {
        numberError_ = "number " + text_ + " out of range";
        ec = boost::json::error::exponent_overflow;
        return false;
      }
    } else if (err != std::errc() || ptr != text_.data() + text_.size()) {
      numberError_ = "invalid number " + text_;
      ec = boost::json::error::syntax;
      return false;
    }
    text_.clear();
    add(JsonValue(d));
    return true;
  }

  // True when a number too large in magnitude for a double is in fact too small: the power of
  // ten of its first significant digit, exponent included, is negative ("0.000...1", "5e-400").
  static bool IsUnderflow(std::string_view number) {
    if (!number.empty() && number.front() == '-') number.remove_prefix(1);
    const auto e = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, e);
    const auto dot = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, dot);
    std::int64_t power = 0;
    if (whole != "0") {
      power = static_cast<std::int64_t>(whole.size()) - 1;
    } else if (dot != std::string_view::npos) {
      const auto first = mantissa.find_first_not_of('0', dot + 1);
      if (first == std::string_view::npos) return true;  // all zeros: not a range problem at all
      power = -static_cast<std::int64_t>(first - dot);
    }
    if (e != std::string_view::npos) {
      std::string_view exponent = number.substr(e + 1);
      const bool negative = !exponent.empty() && exponent.front() == '-';
      if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
        exponent.remove_prefix(1);
      // Saturates far beyond any double's range, yet far from overflowing the sum.
      constexpr std::int64_t kSaturated = std::int64_t{1} << 40;
      std::int64_t value = 0;
      for (const char digit : exponent) value = std::min(kSaturated, value * 10 + (digit - '0'));
      power += negative ? -value : value;
    }
    return power < 0;
  }

  std::vector<Frame> stack_;
  std::string text_;
  JsonValue result_;
  std::string numberError_;
};

void AppendUnicodeEscape(std::string& out, unsigned code) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  out.push_back(kHex[(code >> 12) & 0xF]);
  out.push_back(kHex[(code >> 8) & 0xF]);
  out.push_back(kHex[(code >> 4) & 0xF]);
  out.push_back(kHex[code & 0xF]);
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  std::size_t len = 0;
  unsigned minCode = 0;
  unsigned code = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    code = b0 & 0x1Fu;
    minCode = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    code = b0 & 0x0Fu;
    minCode = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    code = b0 & 0x07u;
    minCode = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = byte(i + k);
    if ((b & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (b & 0x3Fu);
  }
  if (code < minCode || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return len;
}

void AppendValue(std::string& out, const JsonValue& v) {
  switch (v.type()) {
    case JsonValue::Type::Null:
      out += "null";
      break;
    case JsonValue::Type::Bool:
      out += v.asBool() ? "true" : "false";
      break;
    case JsonValue::Type::Int:
      out += std::to_string(v.asInt());
      break;
    case JsonValue::Type::Double:
      AppendJsonNumber(out, v.asDouble());
      break;
    case JsonValue::Type::String:
      AppendJsonString(out, v.asString());
      break;
    case JsonValue::Type::Array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : v.asArray()) {
        if (!first) out.push_back(',');
        first = false;
        AppendValue(out, item);
      }
      out.push_back(']');
      break;
    }
    case JsonValue::Type::Object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, item] : v.asObject()) {
        if (!first) out.push_back(',');
        first = false;
        AppendJsonString(out, key);
        out.push_back(':');
        AppendValue(out, item);
      }
      out.push_back('}');
      break;
    }
  }
}

}  // namespace

// A repeated key counts with its last occurrence, as a decoder that assigns members in order
// would leave it.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (!isObject()) return nullptr;
  const JsonValue* found = nullptr;
  for (const auto& [name, value] : asObject())
    if (name == key) found = &value;
  return found;
}

const JsonValue* JsonValue::findIgnoreCase(std::string_view key) const {
  if (!isObject()) return nullptr;
  const JsonValue* found = nullptr;
  for (const auto& [name, value] : asObject())
    if (boost::beast::iequals(name, key)) found = &value;
  return found;
}

base::Result<JsonValue> ParseJson(std::string_view text) {
  boost::json::parse_options options;
  options.max_depth = 512;
  boost::json::basic_parser<TreeBuilder> parser(options);
  boost::json::error_code ec;
  const std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  if (ec) {
    const std::string& numberError = parser.handler().numberError();
    return base::Fail("json: " + (numberError.empty() ? ec.message() : numberError));
  }
  if (used != text.size()) return base::Fail("json: invalid character after top-level value");
  return parser.handler().takeResult();
}

std::string ToJson(const JsonValue& value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

namespace {

// Printable ASCII that goes out as it is (everything AppendJsonString does not escape).
bool IsPlainAscii(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

}  // namespace

// Escapes like the common Go encoder: quote, backslash, control characters, the HTML-sensitive
// < > &, and U+2028/U+2029 (line separators that break JavaScript); invalid UTF-8 becomes
// U+FFFD so the output is always valid JSON.
void AppendJsonString(std::string& out, std::string_view s) {
  out.push_back('"');
  std::size_t i = 0;
  while (i < s.size()) {
    // Runs of plain characters are copied in one piece.
    std::size_t plain = i;
    while (plain < s.size() && IsPlainAscii(static_cast<unsigned char>(s[plain]))) ++plain;
    if (plain != i) {
      out.append(s.data() + i, plain - i);
      i = plain;
      continue;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '<':
        case '>':
        case '&':
          AppendUnicodeEscape(out, c);
          break;
        default:
          if (c < 0x20) {
            AppendUnicodeEscape(out, c);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    const std::size_t len = Utf8SequenceLength(s, i);
    if (len == 0) {
      AppendUnicodeEscape(out, 0xFFFD);
      ++i;
      continue;
    }
    // U+2028 and U+2029 are E2 80 A8 / E2 80 A9.
    if (len == 3 && c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFEu) == 0xA8) {
      AppendUnicodeEscape(out, static_cast<unsigned char>(s[i + 2]) == 0xA8 ? 0x2028 : 0x2029);
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  out.push_back('"');
}

// Shortest round-trip digits; plain decimal unless the magnitude is below 1e-6 or at least 1e21,
// then exponent form with a trimmed negative exponent ("1e-7", "1e+21").
void AppendJsonNumber(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  const double magnitude = std::fabs(d);
  const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  char buf[64];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, d,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
  if (exponent && text.size() >= 4 && text[text.size() - 4] == 'e' &&
      text[text.size() - 3] == '-' && text[text.size() - 2] == '0') {
    out.append(text.substr(0, text.size() - 2));
    out.push_back(text.back());
    return;
  }
  out.append(text);
}

}  // namespace record
