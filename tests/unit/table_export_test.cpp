// The shared table export: CSV quoting and encoding, the XLSX workbook as a spreadsheet program
// reads it (unzipped here), and the download's file name header.
#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/table_download.hpp"
#include "common/table_export.hpp"
#include "support/zip_reader.hpp"

namespace {

namespace te = common::table_export;

// Shared by the CSV and XLSX tests. The cells cover text, numbers and empty cells, and text with a
// comma, quotes or a line break, so adding a row or column here changes the expected text and the
// row and cell positions in both.
te::Table SampleTable() {
  te::Table table;
  table.preamble = {"成绩: 560"};
  table.columns = {{"院校名称", 20, false}, {"录取概率", 10, true}, {"备注", 30, false}};
  table.rows = {
      {std::string("北京电影学院"), 87.5, std::string("a,b")},
      {std::string("中央美术学院"), 100.0, te::Cell{}},
      {std::string("说 \"好\""), te::Cell{}, std::string("两行\n文字")},
  };
  return table;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The count includes the entries . and .. and the descriptor opendir itself holds, so a single
// result means little; only two calls compared with each other tell whether something stayed open.
// It is 0 when the directory cannot be opened.
std::size_t OpenDescriptors() {
  std::size_t n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dir != nullptr && readdir(dir) != nullptr) ++n;
  if (dir != nullptr) closedir(dir);
  return n;
}

// EXPECT is used because ASSERT cannot return from a function with a result. An unreadable archive
// is reported here and yields an empty map, so the caller can go on.
std::map<std::string, std::string> Unzip(const std::string& xlsx) {
  auto entries = test_support::ReadZip(xlsx);
  EXPECT_TRUE(entries.has_value()) << "not a readable zip";
  return entries.value_or(std::map<std::string, std::string>{});
}

// An empty cell leaves nothing between its commas, and 100.0 is written as 100. Records end in
// CRLF, while the line break inside a quoted field keeps its bare LF.
TEST(TableExportCsv, StartsWithBomAndQuotesAsRfc4180) {
  const std::string csv = te::ToCsv(SampleTable());
  // The lines above the header come first, one cell each, as in the sheet.
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "成绩: 560\r\n"
            "院校名称,录取概率,备注\r\n"
            "北京电影学院,87.5,\"a,b\"\r\n"
            "中央美术学院,100,\r\n"
            "\"说 \"\"好\"\"\",,\"两行\n文字\"\r\n");
}

TEST(TableExportCsv, TextThatASpreadsheetWouldRunIsDisarmed) {
  struct Case {
    std::string text;
    std::string field;
  };
  // Only the first character decides: = + - @ bring a leading apostrophe and quotes around the
  // field. In a=b the sign stands later, so the text is unchanged; the last text starts with a
  // quote, so it only gets the usual doubling.
  const std::vector<Case> cases = {
      {"=1+1", "\"'=1+1\""},         {"+86", "\"'+86\""}, {"-2", "\"'-2\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""}, {"a=b", "a=b"},      {"\"=x\"", "\"\"\"=x\"\"\""},
  };
  for (const auto& c : cases) {
    te::Table table;
    table.columns = {{"x"}};
    table.rows = {{c.text}};
    EXPECT_EQ(te::ToCsv(table),
              "\xEF\xBB\xBF"
              "x\r\n" +
                  c.field + "\r\n")
        << c.text;
  }
  // The cell's type decides, not its look: the text -2 above gains an apostrophe, the number -2.0
  // does not.
  te::Table numbers;
  numbers.columns = {{"n", 8, true}};
  numbers.rows = {{-2.0}};
  EXPECT_EQ(te::ToCsv(numbers),
            "\xEF\xBB\xBF"
            "n\r\n-2\r\n")
      << "a negative number stays one";
}

TEST(TableExportXlsx, WorkbookHoldsPreambleBoldFrozenHeaderAndTypedCells) {
  auto xlsx = te::ToXlsx(SampleTable(), "推荐专业");
  ASSERT_TRUE(xlsx.ok()) << xlsx.error().message;
  // Every zip entry starts with the signature PK, so this tells a workbook from other output
  // before it is unzipped.
  ASSERT_EQ(xlsx->substr(0, 2), "PK");
  auto files = Unzip(*xlsx);
  // operator[] adds an empty string for a part the archive lacks, which the next check then
  // catches.
  const std::string& sheet = files["xl/worksheets/sheet1.xml"];
  ASSERT_FALSE(sheet.empty());

  // Row 1 is the preamble, row 2 the header, and rows 3 to 5 the data, hence B3 for 87.5 and B4
  // for 100 below. The space after <row keeps longer element names out of the count.
  EXPECT_EQ(Count(sheet, "<row "), 5u) << "preamble, header and three rows";
  EXPECT_NE(sheet.find("成绩: 560"), std::string::npos);
  EXPECT_NE(sheet.find("说 \"好\""), std::string::npos) << sheet;
  // Numbers are numeric cells (no type attribute), not text.
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="B3"[^>]*><v>87\.5</v>)"))) << sheet;
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="B4"[^>]*><v>100</v>)")));
  EXPECT_EQ(sheet.find(R"(<c r="B3" t=)"), std::string::npos);
  // The header row (row 2, below the preamble) is frozen and bold, the widths are set.
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<pane ySplit="2" topLeftCell="A3")")));
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="A2" s="1")")));
  EXPECT_NE(files["xl/styles.xml"].find("<b/>"), std::string::npos);
  // The pattern leaves the closing quote off, so a width written with a fraction, such as 20.7,
  // matches too.
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<col min="1" max="1" width="20)")));
  EXPECT_NE(files["xl/workbook.xml"].find("name=\"推荐专业\""), std::string::npos);
}

// A form name or a school name holding a code point XML 1.0 forbids would make the sheet a file
// no program opens: such code points are dropped, bytes that are not UTF-8 replaced.
TEST(TableExportXlsx, TextsHoldOnlyWhatXmlAllows) {
  // The second input needs its explicit length of 6, as a plain literal would end at the NUL, and
  // it is split before the c because \x01c would be read as one hex escape. Each byte that is not
  // UTF-8 gets its own U+FFFD: the cut two-byte sequence gives two, the surrogate three.
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"志愿单\xEF\xBF\xBE\xEF\xBF\xBF", "志愿单"},  // U+FFFE, U+FFFF
      {std::string("a\0b\x01"
                   "c\x1F",
                   6),
       "abc"},
      {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"cut \xE4\xB8", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is no UTF-8
      {"\xF0\x9F\x8E\xA8 美术", "\xF0\x9F\x8E\xA8 美术"},
  };
  for (const auto& c : cases) EXPECT_EQ(te::XmlSafeText(c.in), c.out) << c.in;

  // The forbidden code points now enter through the preamble, a cell and the sheet name, to show
  // that the workbook writer filters them as XmlSafeText does.
  te::Table table = SampleTable();
  table.preamble = {"志愿单：\xEF\xBF\xBE\xEF\xBF\xBF"};
  table.rows.push_back({std::string("院校\x02名"), 1.0, te::Cell{}});
  auto xlsx = te::ToXlsx(table, "志愿单\x01");
  ASSERT_TRUE(xlsx.ok()) << xlsx.error().message;
  auto files = Unzip(*xlsx);
  // All parts are searched together, so the checks do not depend on which part of the workbook
  // holds a text.
  std::string all;
  for (const auto& [name, text] : files) all += text;
  EXPECT_EQ(all.find("\xEF\xBF\xBE"), std::string::npos);
  EXPECT_EQ(all.find('\x02'), std::string::npos);
  EXPECT_NE(all.find("院校名"), std::string::npos);
}

TEST(TableExportXlsx, ConcurrentExportsStayApartAndLeaveNothingOpen) {
  const std::size_t before = OpenDescriptors();
  constexpr int kThreads = 4;
  // Sized before the threads start, so the vector never reallocates, and each thread writes only
  // its own element; no lock is needed.
  std::vector<std::string> outputs(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([i, &outputs] {
      te::Table table;
      table.columns = {{"名称"}};
      for (int r = 0; r < 200; ++r) table.rows.push_back({"表" + std::to_string(i)});
      auto xlsx = te::ToXlsx(table, "Sheet1");
      // A failed export leaves its element empty, and Unzip reports that on the main thread after
      // the join.
      if (xlsx) outputs[static_cast<std::size_t>(i)] = std::move(*xlsx);
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    auto files = Unzip(outputs[static_cast<std::size_t>(i)]);
    const std::string& sheet = files["xl/worksheets/sheet1.xml"];
    // Each row must carry its own thread's text; one taken from another export would lower the
    // count. The thread numbers have one digit, so no text is a prefix of another. The header
    // makes 201 rows.
    EXPECT_EQ(Count(sheet, "表" + std::to_string(i)), 200u) << i;
    EXPECT_EQ(Count(sheet, "<row "), 201u) << i;
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST(TableExportDownload, FileNameIsQuotedAsciiPlusUtf8Encoded) {
  // The plain name takes one underscore per character, not per byte: 推荐专业 gives four, while its 12
  // UTF-8 bytes give 12 percent codes in filename*.
  EXPECT_EQ(te::AttachmentDisposition("推荐专业-2026-12-15.csv"),
            "attachment; filename=\"____-2026-12-15.csv\"; "
            "filename*=UTF-8''%E6%8E%A8%E8%8D%90%E4%B8%93%E4%B8%9A-2026-12-15.csv");
  // Quotes, backslash and percent sign become underscores in the plain name; the space and the
  // semicolon may stay inside its quotes. The encoded name escapes all five.
  EXPECT_EQ(te::AttachmentDisposition("a \"b\"\\;%.xlsx"),
            "attachment; filename=\"a _b__;_.xlsx\"; "
            "filename*=UTF-8''a%20%22b%22%5C%3B%25.xlsx");
}

TEST(TableExportDownload, FormatIsCsvOrXlsx) {
  // No format given means CSV. Names are matched exactly, without folding case or trimming spaces.
  EXPECT_EQ(te::ParseFormat(""), te::Format::Csv);
  EXPECT_EQ(te::ParseFormat("csv"), te::Format::Csv);
  EXPECT_EQ(te::ParseFormat("xlsx"), te::Format::Xlsx);
  for (const char* bad : {"CSV", "xls", "pdf", "csv "}) EXPECT_FALSE(te::ParseFormat(bad)) << bad;
}

}  // namespace
