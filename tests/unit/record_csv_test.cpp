// CSV files as the yearly import reads them and the export writes them: the text format (quotes,
// byte-order mark, line ends, line numbers) and records read and written through their
// descriptions.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "modules/admissions/zq_history_score_control_line.hpp"
#include "record/csv.hpp"
#include "record/csv_record.hpp"

namespace record {
namespace {

using modules::admissions::ZqHistoryScoreControlLine;
using Cells = std::vector<std::string>;

TEST(CsvText, RowsKeepTheLineTheyStartOn) {
  const auto rows = ParseCsv(
      "\xEF\xBB\xBFid,detail\r\n"
      "a,\"two\nlines\"\r\n"
      "\r\n"
      "b,\"say \"\"hi\"\", ok\"\n"
      "c,\n");
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 4U);
  EXPECT_EQ((*rows)[0].cells, (Cells{"id", "detail"}));  // the byte-order mark is not a name
  EXPECT_EQ((*rows)[1].line, 2U);
  EXPECT_EQ((*rows)[1].cells, (Cells{"a", "two\nlines"}));
  EXPECT_EQ((*rows)[2].line, 5U);  // after a two-line row and a blank line
  EXPECT_EQ((*rows)[2].cells, (Cells{"b", "say \"hi\", ok"}));
  // The comma before the line end opens a second cell, so the row has two cells and the last one
  // is empty.
  EXPECT_EQ((*rows)[3].cells, (Cells{"c", ""}));
}

TEST(CsvText, MalformedQuotesNameTheirLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"id\n\"open\n", "line 2: unclosed quote"},
      {"id\nx\n\"a\"b\n", "line 3: text after a closing quote"},
      {"id\nab\"c\n", "line 2: a quote inside a cell that does not start with one"},
  };
  for (const auto& c : cases) {
    const auto rows = ParseCsv(c.text);
    ASSERT_FALSE(rows.ok()) << c.text;
    EXPECT_EQ(rows.error().message, c.message);
  }
}

// Covers what could get lost on the way out and back: separators, quotes, a CRLF inside a cell, an
// empty cell and outer blanks, which must not be trimmed. Two appends to one string must give two
// rows, so the writer has to end its own row.
TEST(CsvText, WrittenRowsReadBackUnchanged) {
  const Cells cells{"plain", "with,comma", "with \"quote\"", "two\r\nlines", "", " padded "};
  std::string text;
  AppendCsvRow(text, cells);
  AppendCsvRow(text, {"美术类"});
  const auto rows = ParseCsv(text);
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 2U);
  EXPECT_EQ((*rows)[0].cells, cells);
  EXPECT_EQ((*rows)[1].cells, (Cells{"美术类"}));
}

// Mixes column names (professional_category, special_score, create_time) with the JSON key
// culturalScore and a capitalised Category. The time cell has no zone and is taken as +08:00.
TEST(CsvRecords, HeaderNamesMembersByJsonKeyOrColumn) {
  auto layout = CsvLayout<ZqHistoryScoreControlLine>::FromHeader(
      {"year", "professional_category", "Category", "batch", "culturalScore", "special_score",
       "create_time"});
  ASSERT_TRUE(layout.ok()) << layout.error().message;
  ZqHistoryScoreControlLine line;
  ASSERT_TRUE(
      layout->Read({"2026", "美术类", "文科", "本科", "430.5", "200", "2025-12-01 09:00:00"}, line)
          .ok());
  EXPECT_EQ(line.Year, "2026");
  EXPECT_EQ(line.ProfessionalCategory, "美术类");
  EXPECT_EQ(line.Category, "文科");
  EXPECT_DOUBLE_EQ(line.CulturalScore, 430.5);
  EXPECT_DOUBLE_EQ(line.SpecialScore, 200);
  EXPECT_EQ(line.CreateTime.toRfc3339(), "2025-12-01T09:00:00+08:00");

  // Refused headers: a name that matches no member, a member named twice with only the case
  // differing, and no columns at all.
  for (const Cells& bad : {Cells{"year", "nonsense"}, Cells{"year", "Year"}, Cells{}}) {
    EXPECT_FALSE(CsvLayout<ZqHistoryScoreControlLine>::FromHeader(bad).ok()) << bad.size();
  }
}

// Cells pair with the header by position, so a row of 3 under a header of 4 is refused rather than
// padded. Empty number and time cells are accepted. "43O" ends in a letter, and "inf" is refused
// although C's own number parsing would take it. The last case is 65 characters against a limit of
// 64.
TEST(CsvRecords, CellsAreCheckedAsTheirMembersKind) {
  auto layout = CsvLayout<ZqHistoryScoreControlLine>::FromHeader(
      {"year", "culturalScore", "createTime", "batch"});
  ASSERT_TRUE(layout.ok());
  const struct {
    Cells cells;
    std::string message;  // empty: accepted
  } cases[] = {
      {{"2026", "430", "2025-12-01T09:00:00+08:00", "本科"}, ""},
      {{"2026", "", "", ""}, ""},
      {{"2026", "43O", "", ""}, "culturalScore: \"43O\" is not a number"},
      {{"2026", "inf", "", ""}, "culturalScore: \"inf\" is not a number"},
      {{"2026", "1", "yesterday", ""},
       "createTime: \"yesterday\" is not a time (RFC 3339, or YYYY-MM-DD HH:MM:SS in +08:00)"},
      {{"2026", "1", "", "\xFF\xFE"}, "batch: not UTF-8 text"},
      {{"2026", "1", ""}, "3 cells where the header has 4"},
      {{"2026", "1", "", std::string(65, 'x')}, "batch长度不能超过64个字符"},
  };
  for (const auto& c : cases) {
    // A fresh record per case keeps values read from one row out of the next.
    ZqHistoryScoreControlLine line;
    const auto st = layout->Read(c.cells, line);
    if (c.message.empty()) {
      EXPECT_TRUE(st.ok()) << st.error().message;
    } else {
      ASSERT_FALSE(st.ok()) << c.message;
      EXPECT_EQ(st.error().message, c.message);
    }
  }
}

TEST(CsvRecords, ExportedCellsImportToTheSameRecord) {
  ZqHistoryScoreControlLine line;
  line.ID = "line-1";
  line.Year = "2026";
  line.ProfessionalCategory = "美术类";
  line.Batch = "本科A段";
  line.CulturalScore = 430.25;
  // Large enough to be written with an exponent, so the import has to accept that form too.
  line.SpecialScore = 1e21;
  line.CreateTime = *Time::ParseRfc3339("2025-12-01T09:00:00.123+08:00");

  auto layout =
      CsvLayout<ZqHistoryScoreControlLine>::FromHeader(CsvHeader<ZqHistoryScoreControlLine>());
  ASSERT_TRUE(layout.ok()) << layout.error().message;
  ZqHistoryScoreControlLine back;
  ASSERT_TRUE(layout->Read(CsvCells(line), back).ok());
  // Comparing the JSON of both records covers their described members at once, including the
  // milliseconds of CreateTime.
  EXPECT_EQ(ToJson(back), ToJson(line));
  EXPECT_TRUE(back.UpdateTime.isZero());  // an empty cell stays unset
}

// Text a spreadsheet would run goes out behind a quote and reads back as it was stored;
// numbers (a negative line) are no text and stay as they are.
TEST(CsvRecords, FormulaLikeTextIsDisarmedOnExportAndRestoredOnImport) {
  ZqHistoryScoreControlLine line;
  line.ID = "line-2";
  line.Year = "2026";
  line.ProfessionalCategory = "=HYPERLINK(\"http://x.example\")";
  line.Category = "+cmd|' /C calc'!A0";
  line.Batch = "@SUM(1)";
  line.CulturalScore = -18.75;
  const auto cells = CsvCells(line);
  const auto header = CsvHeader<ZqHistoryScoreControlLine>();
  // Finds a cell through its header name, which relies on CsvCells and CsvHeader using the same
  // column order. The key must exist: an unknown one would index past the last cell.
  const auto at = [&](std::string_view key) {
    return cells[std::find(header.begin(), header.end(), key) - header.begin()];
  };
  EXPECT_EQ(at("professionalCategory"), "'=HYPERLINK(\"http://x.example\")");
  EXPECT_EQ(at("category"), "'+cmd|' /C calc'!A0");
  EXPECT_EQ(at("batch"), "'@SUM(1)");
  // Starts with a minus sign yet gets no quote, since the member is a number; quoted, it would not
  // read back as one.
  EXPECT_EQ(at("culturalScore"), "-18.75");
  EXPECT_EQ(at("id"), "line-2");

  auto layout = CsvLayout<ZqHistoryScoreControlLine>::FromHeader(header);
  ASSERT_TRUE(layout.ok());
  ZqHistoryScoreControlLine back;
  ASSERT_TRUE(layout->Read(cells, back).ok());
  EXPECT_EQ(ToJson(back), ToJson(line));
}

}  // namespace
}  // namespace record
