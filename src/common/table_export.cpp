#include "common/table_export.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include <fmt/format.h>
#include <xlsxwriter.h>

namespace common::table_export {

std::string XmlSafeText(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    char32_t cp = length == 1   ? lead
                  : length == 2 ? lead & 0x1F
                  : length == 3 ? lead & 0x0F
                                : lead & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not UTF-8 at all.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && cp >= kMinimum[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!valid) {
      out += kReplacement;
      ++i;
      continue;
    }
    // XML 1.0 allows tab, line feed and carriage return below U+0020, and neither U+FFFE nor
    // U+FFFF: a sheet holding them does not open.
    const bool allowed =
        cp >= 0x20 ? cp != 0xFFFE && cp != 0xFFFF : cp == 0x09 || cp == 0x0A || cp == 0x0D;
    if (allowed) out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

namespace {

// Shortest text that reads back as the same double: 228, not 228.0.
std::string NumberText(double value) {
  // 32 characters are enough for the longest shortest form of a double, such as
  // -1.7976931348623157e+308 with 24.
  std::array<char, 32> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return ec == std::errc() ? std::string(buf.data(), end) : std::string();
}

// Only the first character counts. The empty test must come first, because front() needs at least
// one character.
bool StartsLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// A guarded field is quoted even when it holds no comma, so =1+2 becomes "'=1+2". Inner quotes are
// doubled: 5" disc becomes "5"" disc".
void AppendCsvField(std::string& out, std::string_view text) {
  const bool guard = StartsLikeFormula(text);
  if (!guard && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  if (guard) out += '\'';
  for (const char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

// An empty cell adds nothing, leaving just its separators. Numbers bypass the formula guard: the
// number -5 stays -5, while the text -5 gets an apostrophe.
void AppendCsvCell(std::string& out, const Cell& cell) {
  if (const auto* text = std::get_if<std::string>(&cell)) {
    AppendCsvField(out, *text);
  } else if (const auto* number = std::get_if<double>(&cell)) {
    out += NumberText(*number);
  }
}

// A file descriptor closed on scope exit.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }

 private:
  int fd_;
};

// Reads from offset 0 with pread, so it does not matter where earlier writes left the descriptor's
// position. Short reads continue at `done` and interrupted ones are repeated; reaching the end
// before the size fstat gave is a failure.
base::Result<std::string> ReadWhole(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return base::Fail(fmt::format("读取导出文件失败: {}", errno));
  std::string out(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return base::Fail(fmt::format("读取导出文件失败: {}", errno));
    done += static_cast<std::size_t>(n);
  }
  return out;
}

base::Error XlsxFailure(lxw_error error) {
  return base::Fail(fmt::format("生成XLSX失败: {}", lxw_strerror(error)));
}

// Covers the early returns: workbook_close also frees the workbook, and its result is dropped
// because an error is already being reported.
struct WorkbookCloser {
  void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// Writes the sheet's cells in row order (the workbook streams rows in constant-memory mode).
lxw_error WriteSheet(lxw_workbook* workbook, const Table& table, std::string_view sheetName) {
  const std::string name = XmlSafeText(sheetName);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.c_str());
  lxw_format* bold = workbook_add_format(workbook);
  if (sheet == nullptr || bold == nullptr) return LXW_ERROR_MEMORY_MALLOC_FAILED;
  format_set_bold(bold);

  for (lxw_col_t col = 0; col < table.columns.size(); ++col) {
    if (const auto error = worksheet_set_column(sheet, col, col, table.columns[col].width, nullptr))
      return error;
  }
  lxw_row_t row = 0;
  for (const auto& line : table.preamble) {
    if (const auto error =
            worksheet_write_string(sheet, row++, 0, XmlSafeText(line).c_str(), nullptr))
      return error;
  }
  for (lxw_col_t col = 0; col < table.columns.size(); ++col) {
    if (const auto error = worksheet_write_string(
            sheet, row, col, XmlSafeText(table.columns[col].header).c_str(), bold))
      return error;
  }
  worksheet_freeze_panes(sheet, ++row, 0);

  for (const auto& cells : table.rows) {
    for (lxw_col_t col = 0; col < cells.size(); ++col) {
      lxw_error error = LXW_NO_ERROR;
      if (const auto* text = std::get_if<std::string>(&cells[col])) {
        if (!text->empty())
          error = worksheet_write_string(sheet, row, col, XmlSafeText(*text).c_str(), nullptr);
      } else if (const auto* number = std::get_if<double>(&cells[col])) {
        error = worksheet_write_number(sheet, row, col, *number, nullptr);
      }
      if (error != LXW_NO_ERROR) return error;
    }
    ++row;
  }
  return LXW_NO_ERROR;
}

// The characters RFC 5987 lets stand unescaped in an extended value. The apostrophe, '*' and '%'
// are left out because they have a meaning of their own there.
bool IsAttrChar(unsigned char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
         std::string_view("!#$&+-.^_`|~").find(static_cast<char>(ch)) != std::string_view::npos;
}

}  // namespace

std::string ToCsv(const Table& table) {
  std::string out = "\xEF\xBB\xBF";
  const auto endLine = [&out] { out += "\r\n"; };
  // The lines above the header, one cell each, as the sheet shows them.
  for (const auto& line : table.preamble) {
    AppendCsvField(out, line);
    endLine();
  }
  for (std::size_t col = 0; col < table.columns.size(); ++col) {
    if (col > 0) out += ',';
    AppendCsvField(out, table.columns[col].header);
  }
  endLine();
  for (const auto& cells : table.rows) {
    for (std::size_t col = 0; col < cells.size(); ++col) {
      if (col > 0) out += ',';
      AppendCsvCell(out, cells[col]);
    }
    endLine();
  }
  return out;
}

base::Result<std::string> ToXlsx(const Table& table, std::string_view sheetName) {
  // The library writes to a path; an anonymous memory file reached through /proc is private to
  // this call and vanishes with its descriptor, whatever happens.
  const UniqueFd file(::memfd_create("artadvisor-export", MFD_CLOEXEC));
  if (file.get() < 0) return base::Fail(fmt::format("生成XLSX失败: memfd {}", errno));
  const std::string path = fmt::format("/proc/self/fd/{}", file.get());

  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  // Declared after `file`, so on an early return the workbook is closed while the descriptor
  // behind its path is still open.
  WorkbookPtr workbook(workbook_new_opt(path.c_str(), &options));
  if (!workbook) return XlsxFailure(LXW_ERROR_CREATING_XLSX_FILE);
  if (const auto error = WriteSheet(workbook.get(), table, sheetName)) return XlsxFailure(error);
  // Closing is what completes the file, so it must come before ReadWhole. release() gives up
  // ownership first; otherwise the deleter would close the workbook a second time.
  if (const auto error = workbook_close(workbook.release())) return XlsxFailure(error);
  return ReadWhole(file.get());
}

// Each byte feeds both names: "报表 1.csv" gives the fallback "__ 1.csv" and the encoded
// "%E6%8A%A5%E8%A1%A8%201.csv".
std::string AttachmentDisposition(std::string_view utf8FileName) {
  std::string fallback;
  std::string encoded;
  for (std::size_t i = 0; i < utf8FileName.size(); ++i) {
    const auto ch = static_cast<unsigned char>(utf8FileName[i]);
    if (IsAttrChar(ch)) {
      encoded += static_cast<char>(ch);
    } else {
      encoded += fmt::format("%{:02X}", ch);
    }
    // One '_' per non-ASCII character (its lead byte) and per character a quoted string
    // cannot hold plainly.
    if (ch >= 0x80) {
      if ((ch & 0xC0) != 0x80) fallback += '_';
    } else if (ch < 0x20 || ch == 0x7F || ch == '"' || ch == '\\' || ch == '%') {
      fallback += '_';
    } else {
      fallback += static_cast<char>(ch);
    }
  }
  return fmt::format("attachment; filename=\"{}\"; filename*=UTF-8''{}", fallback, encoded);
}

}  // namespace common::table_export
