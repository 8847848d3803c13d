#include "db/sql_text.hpp"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

namespace db::detail {
namespace {

// Offsets of the '?' placeholders, skipping quoted strings and backquoted identifiers (an
// identifier may legally contain '?').
std::vector<std::size_t> PlaceholderOffsets(std::string_view sql) {
  // For a='?' AND b=? the result is the single offset 12, since the first '?' lies inside quotes.
  // A quote that is not closed swallows the rest of the text, so no later '?' counts.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (c == '?') {
      out.push_back(i);
    } else if (c == '\'' || c == '"' || c == '`') {
      // Skip to the closing quote; a doubled quote closes and reopens, which this handles.
      for (++i; i < sql.size() && sql[i] != c; ++i) {
        // A backslash hides the next character, so the quote in 'it\'s ?' does not end the string.
        // In a backquoted identifier a backslash is an ordinary character.
        if (sql[i] == '\\' && c != '`') ++i;
      }
    }
  }
  return out;
}

template <typename N>
void AppendNumber(std::string& out, N n) {
  // 32 bytes hold the longest 64-bit integer (20 characters) and the shortest round-trip form of a
  // double. to_chars ignores the locale, so the decimal point cannot turn into a comma, and it
  // writes no terminator, hence the append up to r.ptr.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

struct Writer {
  // Held by reference: the quoter must outlive the Writer.
  const StringQuoter& quote;
  bool forLog;

  base::Status append(std::string& out, const Value& value) const {
    const auto& raw = value.raw();
    if (std::holds_alternative<std::monostate>(raw)) {
      out += "NULL";
    } else if (const auto* i = std::get_if<std::int64_t>(&raw)) {
      AppendNumber(out, *i);
    } else if (const auto* d = std::get_if<double>(&raw)) {
      if (!std::isfinite(*d) && !forLog)
        return base::Fail("sql: cannot bind NaN or infinite number");
      AppendNumber(out, *d);
    } else if (const auto* s = std::get_if<std::string>(&raw)) {
      if (forLog && value.secret()) {
        out += "'***'";
      } else {
        quote(out, *s);
      }
    } else if (const auto* t = std::get_if<record::Time>(&raw)) {
      // The zero time means "unset" and is stored as NULL.
      if (t->isZero()) {
        out += "NULL";
      } else {
        out += '\'';
        out += t->toDbText();
        out += '\'';
      }
    } else {
      const auto& list = *std::get<std::shared_ptr<std::vector<Value>>>(raw);
      // "IN ()" is a syntax error; "IN (NULL)" matches nothing, which is what an empty list means.
      if (list.empty()) {
        out += "(NULL)";
        return {};
      }
      out += '(';
      for (std::size_t k = 0; k < list.size(); ++k) {
        if (k) out += ',';
        if (auto st = append(out, list[k]); !st) return st;
      }
      out += ')';
    }
    return {};
  }
};

}  // namespace

base::Result<std::string> ExpandPlaceholders(std::string_view sql, const Args& args,
                                             const StringQuoter& quote) {
  const auto offsets = PlaceholderOffsets(sql);
  // Checked before anything is written, so the loop below can index args by placeholder number.
  if (offsets.size() != args.size())
    return base::Fail("sql: expected " + std::to_string(offsets.size()) + " arguments, got " +
                      std::to_string(args.size()));
  const Writer writer{quote, false};
  std::string out;
  out.reserve(sql.size() + args.size() * 8);
  std::size_t from = 0;
  // With a=? AND b=? and the values 1 and 2, this copies "a=", writes 1, copies " AND b=" and
  // writes 2. Offsets refer to the original text, so a '?' inside an inserted value is not
  // expanded again.
  for (std::size_t k = 0; k < offsets.size(); ++k) {
    out.append(sql.substr(from, offsets[k] - from));
    if (auto st = writer.append(out, args[k]); !st) return st.error();
    from = offsets[k] + 1;
  }
  out.append(sql.substr(from));
  return out;
}

std::string ExpandForLog(std::string_view sql, const Args& args) {
  static const StringQuoter display = AppendQuotedForDisplay;
  const Writer writer{display, true};
  const auto offsets = PlaceholderOffsets(sql);
  std::string out;
  out.reserve(sql.size() + args.size() * 8);
  std::size_t from = 0;
  for (std::size_t k = 0; k < offsets.size() && k < args.size(); ++k) {
    out.append(sql.substr(from, offsets[k] - from));
    (void)writer.append(out, args[k]);  // cannot fail for display
    from = offsets[k] + 1;
  }
  out.append(sql.substr(from));
  return out;
}

std::string QuoteForDisplay(std::string_view s) {
  std::string out;
  AppendQuotedForDisplay(out, s);
  return out;
}

void AppendQuotedForDisplay(std::string& out, std::string_view s) {
  out.reserve(out.size() + s.size() + 2);
  out += '\'';
  for (const char c : s) {
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\x1a':
        out += "\\Z";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      case '"':
        out += "\\\"";
        break;
      default:
        out += c;
    }
  }
  out += '\'';
}

}  // namespace db::detail
