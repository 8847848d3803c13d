#pragma once
// A table written as a download: CSV text or an XLSX workbook, and the header that names the
// file. Shared by every export so that they all quote, encode and name files the same way.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace common::table_export {

struct Column {
  std::string header;
  double width = 12;     // in characters, for the XLSX
  bool numeric = false;  // numbers go into the XLSX as numbers, not text
};

// Empty, text or a number.
using Cell = std::variant<std::monostate, std::string, double>;

struct Table {
  std::vector<std::string> preamble;  // lines above the table (XLSX only)
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
};

// UTF-8 with a byte-order mark (so spreadsheet programs read Chinese), one header row, fields
// quoted as RFC 4180 asks, CRLF line ends. Text that a spreadsheet would run as a formula
// (starting with = + - @, a tab or CR) gets a leading apostrophe.
std::string ToCsv(const Table& table);

// Text as an XML 1.0 document may hold it: the code points XML forbids (control characters
// other than tab and line ends, U+FFFE, U+FFFF) dropped, bytes that are not UTF-8 replaced by
// U+FFFD. Every text of a sheet goes through it, or the sheet would not open.
std::string XmlSafeText(std::string_view text);

// An XLSX workbook of one sheet: the preamble, a bold frozen header row, the column widths and
// the rows. Built in memory: no file is left behind and concurrent exports share nothing.
base::Result<std::string> ToXlsx(const Table& table, std::string_view sheetName);

// `attachment` with an ASCII fallback name and the UTF-8 name as filename* (RFC 6266, 5987).
std::string AttachmentDisposition(std::string_view utf8FileName);

}  // namespace common::table_export
