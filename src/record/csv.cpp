/*
 * Turns CSV text into rows of cells and back, and tests bytes for well-formed UTF-8. ParseCsv
 * scans once with a single index, counting lines as it goes so that rows and errors can name
 * theirs; it copies cell bytes without checking their encoding, which is IsUtf8's job.
 * AppendCsvRow writes the quoting that ParseCsv undoes.
 */
#include "record/csv.hpp"

namespace record {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Spaces at either end count too, so that a reader which trims bare cells keeps them.
bool NeedsQuotes(std::string_view cell) {
  return cell.find_first_of(",\"\r\n") != std::string_view::npos ||
         (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
}

}  // namespace

base::Result<std::vector<CsvRow>> ParseCsv(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<CsvRow> rows;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    // A blank line holds no row.
    if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      i += text[i] == '\r' ? 2 : 1;
      ++line;
      continue;
    }
    CsvRow row;
    row.line = line;
    std::string cell;
    bool rowDone = false;
    // Each pass takes one cell and the separator after it. The text "a," still yields two cells:
    // after the comma the index is at the end, and the next pass adds an empty one.
    while (!rowDone) {
      if (i < text.size() && text[i] == '"') {
        // A quoted cell may span lines, so the error names where the quote opened, not where the
        // text ran out.
        const std::size_t openedOn = line;
        ++i;
        for (;;) {
          if (i >= text.size())
            return base::Fail("line " + std::to_string(openedOn) + ": unclosed quote");
          const char ch = text[i++];
          if (ch == '"') {
            if (i < text.size() && text[i] == '"') {
              cell += '"';
              ++i;
              continue;
            }
            break;
          }
          if (ch == '\n') ++line;
          cell += ch;
        }
        if (i < text.size() && text[i] != ',' && text[i] != '\n' && text[i] != '\r')
          return base::Fail("line " + std::to_string(line) + ": text after a closing quote");
      } else {
        // A carriage return with no line feed after it is ordinary text in an unquoted cell.
        while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
               !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
          if (text[i] == '"')
            return base::Fail("line " + std::to_string(line) +
                              ": a quote inside a cell that does not start with one");
          cell += text[i++];
        }
      }
      row.cells.push_back(std::move(cell));
      cell.clear();
      if (i >= text.size()) {
        rowDone = true;
      } else if (text[i] == ',') {
        ++i;
      } else {
        i += text[i] == '\r' ? 2 : 1;
        ++line;
        rowDone = true;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool IsUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    unsigned min = 0;
    unsigned cp = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, min = 0x80, cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, min = 0x800, cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, min = 0x10000, cp = lead & 0x07u;
    } else {
      return false;
    }
    // The last byte needed is at i + extra: E2 82 alone has size 2 and extra 2, so it fails before
    // the loop can read past the end.
    if (i + extra >= text.size()) return false;  // cut short
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3Fu);
    }
    // `min` is the smallest code point that needs this many bytes. C0 80 decodes to 0, below 0x80,
    // and fails; E2 82 AC decodes to 0x20AC, above 0x800, and passes.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void AppendCsvRow(std::string& out, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    const std::string& cell = cells[i];
    if (!NeedsQuotes(cell)) {
      out += cell;
      continue;
    }
    out += '"';
    for (const char ch : cell) {
      // Doubles an inner quote, so a"b goes out as "a""b".
      if (ch == '"') out += '"';
      out += ch;
    }
    out += '"';
  }
  out += "\r\n";
}

}  // namespace record
