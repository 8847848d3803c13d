/*
 * Turns a request's format word into a Format and sends a table as an attachment. An empty result
 * from ReadFormat means the 400 is already sent, so the caller must stop there instead of going on
 * to SendDownload.
 */
#include "common/table_download.hpp"

#include <string>

#include "common/response.hpp"

namespace common::table_export {

// The match is exact and case-sensitive: "CSV" gives nullopt.
std::optional<Format> ParseFormat(std::string_view text) {
  if (text.empty() || text == "csv") return Format::Csv;
  if (text == "xlsx") return Format::Xlsx;
  return std::nullopt;
}

std::optional<Format> ReadFormat(web::Context& c) {
  const auto format = ParseFormat(c.query("format"));
  if (!format) common::Error(c, 400, "参数错误: format");
  return format;
}

void SendDownload(web::Context& c, Format format, const Table& table, std::string_view fileStem,
                  std::string_view sheetName) {
  std::string fileName(fileStem);
  if (format == Format::Csv) {
    fileName += ".csv";
    c.setHeader("Content-Disposition", AttachmentDisposition(fileName));
    c.data(200, "text/csv; charset=utf-8", ToCsv(table));
    return;
  }
  // The workbook is built before the download header is set, so a failure goes out as a plain JSON
  // error, not as an attachment.
  auto workbook = ToXlsx(table, sheetName);
  if (!workbook) return common::Error(c, 500, workbook.error());
  fileName += ".xlsx";
  c.setHeader("Content-Disposition", AttachmentDisposition(fileName));
  c.data(200, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
         std::move(*workbook));
}

}  // namespace common::table_export
