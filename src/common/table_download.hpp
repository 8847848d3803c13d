#pragma once
// Answers a table as a file download in the format the request's `format` query value asks.
#include <optional>
#include <string_view>

#include "common/table_export.hpp"
#include "web/context.hpp"

namespace common::table_export {

enum class Format { Csv, Xlsx };

// "csv" (also when absent) or "xlsx"; anything else: nullopt.
std::optional<Format> ParseFormat(std::string_view text);

// The request's `format`; answers 400 "参数错误: format" and returns nullopt when it is unknown.
std::optional<Format> ReadFormat(web::Context& c);

// The table as `<fileStem>.csv` or `<fileStem>.xlsx`, with its Content-Type and
// Content-Disposition; a workbook that cannot be built answers 500.
void SendDownload(web::Context& c, Format format, const Table& table, std::string_view fileStem,
                  std::string_view sheetName);

}  // namespace common::table_export
