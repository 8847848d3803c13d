#pragma once
// Described records as CSV rows: a header names stored members by JSON key, column or Chinese
// label (the short form of the member's description), and each cell is read as its member's kind
// and checked like a JSON body (required members, types, the lengths the columns take). Numbers
// are written in their shortest form, times in RFC 3339.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "record/codec.hpp"
#include "record/csv.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"
#include "record/text_length.hpp"
#include "record/time.hpp"

namespace record {

namespace detail {

// Text a spreadsheet would run as a formula ("=HYPERLINK(…)", "+cmd|…") is written behind a
// quote ('), as every export of the service writes it; reading takes the quote off again, so a
// file written by the export reads back as it was stored.
inline bool StartsLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}
inline std::string WithFormulaGuard(std::string text) {
  return StartsLikeFormula(text) ? "'" + text : text;
}
inline std::string WithoutFormulaGuard(const std::string& cell) {
  if (cell.size() > 1 && cell.front() == '\'' &&
      StartsLikeFormula(std::string_view(cell).substr(1)))
    return cell.substr(1);
  return cell;
}

// A cell as the JSON value its member reads; the message names what the cell is not.
template <typename T>
base::Result<JsonValue> CellValue(const Field<T>& f, const std::string& cell) {
  const auto notA = [&](std::string_view what) {
    return base::Fail(std::string(f.json) + ": \"" + cell + "\" is not " + std::string(what));
  };
  switch (f.kind()) {
    case Kind::Int: {
      std::int64_t n = 0;
      const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), n);
      if (ec != std::errc{} || end != cell.data() + cell.size()) return notA("an integer");
      return JsonValue(n);
    }
    case Kind::Double: {
      double d = 0;
      const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), d);
      if (ec != std::errc{} || end != cell.data() + cell.size() || !std::isfinite(d))
        return notA("a number");
      return JsonValue(d);
    }
    case Kind::Time: {
      auto t = Time::ParseRfc3339(cell);
      if (!t) t = Time::ParseDbText(cell);
      if (!t) return notA("a time (RFC 3339, or YYYY-MM-DD HH:MM:SS in +08:00)");
      return JsonValue(t->toRfc3339());
    }
    default:
      if (!IsUtf8(cell)) return base::Fail(std::string(f.json) + ": not UTF-8 text");
      return JsonValue(WithoutFormulaGuard(cell));
  }
}

inline bool IsStoredScalar(Kind kind) {
  return kind == Kind::String || kind == Kind::Int || kind == Kind::Double || kind == Kind::Time;
}

inline std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace detail

// What people call a member: its description up to the first parenthesis ("招生省份(为空: 本省)"
// gives "招生省份"); empty for a member without a description.
template <typename T>
std::string_view CsvLabel(const Field<T>& f) {
  std::string_view text = f.description;
  for (const std::string_view open : {"(", "（"}) text = text.substr(0, text.find(open));
  return detail::TrimSpaces(text);
}

// The stored members of a record that CSV carries: a column, a JSON key and a scalar kind.
template <Described T>
std::vector<const Field<T>*> CsvFields() {
  std::vector<const Field<T>*> out;
  for (const auto& f : T::Describe().fields)
    if (!f.column.empty() && !f.json.empty() && detail::IsStoredScalar(f.kind())) out.push_back(&f);
  return out;
}

// Which member each column of a CSV file fills, from its header row.
template <Described T>
class CsvLayout {
 public:
  // Each header cell names a member by JSON key or column name (letter case ignored) or by its
  // label (CsvLabel); an unknown or repeated name fails.
  static base::Result<CsvLayout> FromHeader(const std::vector<std::string>& header) {
    const auto fields = CsvFields<T>();
    CsvLayout layout;
    for (const auto& rawName : header) {
      const std::string_view name = detail::TrimSpaces(rawName);
      const Field<T>* match = nullptr;
      for (const auto* f : fields) {
        const std::string_view label = CsvLabel(*f);
        if (detail::SameKey(f->json, name) || detail::SameColumn(f->column, name) ||
            (!label.empty() && label == name))
          match = f;
      }
      if (match == nullptr) return base::Fail("unknown column \"" + std::string(name) + "\"");
      for (const auto* seen : layout.fields_)
        if (seen == match) return base::Fail("column \"" + std::string(name) + "\" given twice");
      layout.fields_.push_back(match);
    }
    if (layout.fields_.empty()) return base::Fail("the header names no column");
    return layout;
  }

  [[nodiscard]] std::size_t width() const { return fields_.size(); }
  // The member of each column, in the file's order.
  [[nodiscard]] const std::vector<const Field<T>*>& fields() const { return fields_; }

  // Fills `rec` from one row; an empty cell leaves its member unset (zero, or the insert
  // default). Fails with the first problem, named by the member's JSON key.
  base::Status Read(const std::vector<std::string>& cells, T& rec) const {
    if (cells.size() != fields_.size())
      return base::Fail(std::to_string(cells.size()) + " cells where the header has " +
                        std::to_string(fields_.size()));
    JsonObject object;
    object.reserve(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (cells[i].empty()) continue;
      auto value = detail::CellValue(*fields_[i], cells[i]);
      if (!value) return value.error();
      object.emplace_back(std::string(fields_[i]->json), std::move(*value));
    }
    if (auto st = FromJson(JsonValue(std::move(object)), rec); !st) return st;
    return CheckTextLengths(rec);
  }

 private:
  std::vector<const Field<T>*> fields_;
};

// How an export names its columns: by JSON key, or by label (the key where a member has none).
enum class CsvNames { Keys, Labels };

// The header an export writes for `fields` (some of CsvFields(), in their order).
template <Described T>
std::vector<std::string> CsvHeader(const std::vector<const Field<T>*>& fields,
                                   CsvNames names = CsvNames::Keys) {
  std::vector<std::string> out;
  for (const auto* f : fields) {
    const std::string_view label = CsvLabel(*f);
    out.emplace_back(names == CsvNames::Labels && !label.empty() ? label : f->json);
  }
  return out;
}

// The header of every CSV member, by JSON key.
template <Described T>
std::vector<std::string> CsvHeader() {
  return CsvHeader<T>(CsvFields<T>());
}

// A record's cells under CsvHeader(fields); a zero time is an empty cell.
template <Described T>
std::vector<std::string> CsvCells(const T& rec, const std::vector<const Field<T>*>& fields) {
  std::vector<std::string> out;
  for (const auto* f : fields) {
    std::string cell;
    VisitStored(*f, rec, [&cell](const auto& m) {
      using M = std::remove_cvref_t<decltype(m)>;
      if constexpr (std::is_same_v<M, std::string>)
        cell = detail::WithFormulaGuard(m);
      else if constexpr (std::is_same_v<M, std::int64_t>)
        cell = std::to_string(m);
      else if constexpr (std::is_same_v<M, double>)
        AppendJsonNumber(cell, m);
      else if (!m.isZero())
        cell = m.toRfc3339();
    });
    out.push_back(std::move(cell));
  }
  return out;
}

template <Described T>
std::vector<std::string> CsvCells(const T& rec) {
  return CsvCells(rec, CsvFields<T>());
}

}  // namespace record
