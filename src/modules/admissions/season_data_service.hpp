#pragma once
// A season's admissions data as CSV files: the plans, the enrolment history, the province
// control lines, the province rules and the score-to-rank tables are imported whole (every row
// checked first, then all of them in one transaction) and exported in the same format; a new
// season gets its calculation table. Optional columns (and the optional rule and rank tables)
// are read and written only where the database has them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"

namespace modules::admissions {

enum class DataSet { Plans, History, ControlLines, ProvinceRules, Ranks };

// "plans", "history", "control-lines", "province-rules", "ranks", or the name of their table.
std::optional<DataSet> DataSetNamed(std::string_view name);
std::string_view TableOf(DataSet set);

struct ImportOptions {
  bool dryRun = false;      // check and load in a transaction that is then rolled back
  std::string replaceYear;  // non-empty: that year's rows are replaced by the file's
  // Non-empty: every row of the file is of this exam province (a row without one is the home
  // province's, season.home_province), and --replace-year replaces only this province's rows.
  std::string province;
  std::function<void(const std::string&)> progress;  // notes on large files; may be empty
};

struct ImportOutcome {
  // "line N: ..." for every row that cannot be loaded; when any, nothing was written.
  std::vector<std::string> problems;
  std::size_t rows = 0;        // rows of the file loaded (or, in a dry run, loadable)
  std::uint64_t replaced = 0;  // rows removed by --replace-year, or of the rank tables replaced
  std::size_t tables = 0;      // rank tables the file holds (each replaces the stored one)
};

struct ExportOptions {
  // The header names the columns by their Chinese labels (年份, 省份, ...; the JSON key where a
  // column has none) instead of their JSON keys; the import reads either.
  bool labels = false;
};

class SeasonDataService {
 public:
  explicit SeasonDataService(db::Database& db) : db_(&db) {}

  // Loads CSV text (a header row of JSON keys, column names or Chinese labels, then one row per
  // record). A row without an id gets one. Plans carry no year: their table holds the admission
  // year's plans (season.control_line_year), and replacing that year replaces them all. A
  // province rule is one per province, year and category. A rank table (one province, year,
  // track, art category and score kind) comes whole: its rows in the file replace the rows the
  // table holds for it, and tables the file does not name stay. The error is a failure of the
  // database, a wrong option or a missing rule or rank table, never a row's.
  [[nodiscard]] base::Result<ImportOutcome> Import(DataSet set, std::string_view csv,
                                                   const ImportOptions& options) const;

  // The table's rows in the import format, by id (rank tables table by table, highest score
  // first): the columns the database has.
  [[nodiscard]] base::Result<std::string> Export(DataSet set,
                                                 const ExportOptions& options = {}) const;

  // Creates a calculation table shaped like the season's current one.
  base::Status CreateCalculationTable(const std::string& name) const;

 private:
  db::Database* db_;
};

}  // namespace modules::admissions
