#pragma once
// CSV text as spreadsheets write it (RFC 4180): comma-separated cells, double quotes around a
// cell that holds a comma, quote or line break, "" for a quote inside one. UTF-8 with or without
// a byte-order mark; LF or CRLF line ends.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace record {

struct CsvRow {
  std::size_t line = 0;  // the line of the file where the row starts (1-based)
  std::vector<std::string> cells;
};

// Every row of the text, the header included; blank lines are skipped. An unclosed quote or a
// stray character after a closing quote fails, naming its line.
base::Result<std::vector<CsvRow>> ParseCsv(std::string_view text);

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool IsUtf8(std::string_view text);

// Appends one row and its line end ("\r\n", as RFC 4180 has it), quoting the cells that need it.
void AppendCsvRow(std::string& out, const std::vector<std::string>& cells);

}  // namespace record
