#include "modules/admissions/season_data_service.hpp"

#include <fmt/format.h>

#include <unordered_map>
#include <utility>

#include "common/id_utils.hpp"
#include "config/season.hpp"
#include "modules/admissions/season_data_mapper.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "record/codec.hpp"
#include "record/csv.hpp"
#include "record/csv_record.hpp"

namespace modules::admissions {

namespace {

using admissions::ZqHistoryMajorEnroll;
using admissions::ZqHistoryScoreControlLine;
using admissions::ZqSchoolMajor;

// A file this long reports its progress.
constexpr std::size_t kProgressStep = 1000;

// What a row of each data set must hold beyond what its columns accept: the members the engine
// and the list match on, and a year where the table keeps several.
template <typename T>
struct RowRules {
  std::vector<std::string_view> required;  // JSON keys
  std::string T::*year = nullptr;
};

RowRules<ZqSchoolMajor> RulesFor(const ZqSchoolMajor*) {
  return {{"schoolCode", "majorName", "majorType", "category", "batch"}};
}
RowRules<ZqHistoryMajorEnroll> RulesFor(const ZqHistoryMajorEnroll*) {
  return {{"year", "schoolCode", "majorName", "majorType", "category", "batch"},
          &ZqHistoryMajorEnroll::Year};
}
RowRules<ZqHistoryScoreControlLine> RulesFor(const ZqHistoryScoreControlLine*) {
  return {{"year", "professionalCategory", "category", "batch"}, &ZqHistoryScoreControlLine::Year};
}

template <typename T>
base::Status CheckRow(const T& rec, const RowRules<T>& rules, const std::string& replaceYear) {
  for (const auto key : rules.required) {
    const auto* f = record::detail::BindableField(T::Describe(), key);
    if (f != nullptr && record::detail::IsEmptyMember(*f, rec))
      return base::Fail(std::string(key) + " is required");
  }
  if (rules.year == nullptr) return {};
  const std::string& year = rec.*rules.year;
  if (!config::IsYear(year)) return base::Fail("year: \"" + year + "\" is not a four-digit year");
  if (!replaceYear.empty() && year != replaceYear)
    return base::Fail("year " + year + " is not the year being replaced (" + replaceYear + ")");
  return {};
}

std::string AtLine(std::size_t line, const std::string& message) {
  return fmt::format("line {}: {}", line, message);
}

template <typename T>
class Importer {
 public:
  Importer(db::Database& db, const ImportOptions& options) : db_(db), options_(options) {}

  base::Result<ImportOutcome> Run(std::string_view csv) {
    ReadRows(csv);
    if (!outcome_.problems.empty()) return std::move(outcome_);
    return Load();
  }

 private:
  void Note(const std::string& text) const {
    if (options_.progress) options_.progress(text);
  }

  void ReadRows(std::string_view csv) {
    auto rows = record::ParseCsv(csv);
    if (!rows) return outcome_.problems.push_back(rows.error().message);
    if (rows->empty()) return outcome_.problems.push_back("line 1: no header row");
    const auto& header = rows->front();
    auto layout = record::CsvLayout<T>::FromHeader(header.cells);
    if (!layout) return outcome_.problems.push_back(AtLine(header.line, layout.error().message));
    if (rows->size() == 1) return outcome_.problems.push_back("no rows after the header");

    const auto rules = RulesFor(static_cast<const T*>(nullptr));
    const std::size_t total = rows->size() - 1;
    const bool large = total >= kProgressStep;
    std::unordered_map<std::string, std::size_t> lineOfID;
    const record::Time now = record::Time::Now();
    records_.reserve(total);
    for (std::size_t i = 1; i < rows->size(); ++i) {
      const auto& row = (*rows)[i];
      T rec{};
      auto st = layout->Read(row.cells, rec);
      if (st) st = CheckRow(rec, rules, options_.replaceYear);
      if (!st) {
        outcome_.problems.push_back(AtLine(row.line, st.error().message));
      } else {
        if (rec.ID.empty()) rec.ID = common::NewUUID();
        if (rec.CreateTime.isZero()) rec.CreateTime = now;
        if (const auto [it, added] = lineOfID.emplace(rec.ID, row.line); !added)
          outcome_.problems.push_back(
              AtLine(row.line, fmt::format("id \"{}\" repeats line {}", rec.ID, it->second)));
        records_.push_back(std::move(rec));
        lines_.push_back(row.line);
      }
      if (large && i % kProgressStep == 0) Note(fmt::format("checked {} of {} rows", i, total));
    }
  }

  base::Result<ImportOutcome> Load() {
    const std::string table(T::TableName());
    auto tx = db_.begin();
    if (!tx) return tx.error().wrap("starting the transaction failed");
    if (!options_.replaceYear.empty()) {
      // Plans have no year column: their table is the admission year's, replaced whole.
      const std::string yearFilter =
          RulesFor(static_cast<const T*>(nullptr)).year == nullptr ? "" : options_.replaceYear;
      auto removed = mapper_.DeleteRows(*tx, table, yearFilter);
      if (!removed) return removed.error().wrap("removing the year's rows failed");
      outcome_.replaced = *removed;
    }
    std::vector<std::string> ids;
    ids.reserve(records_.size());
    for (const auto& rec : records_) ids.push_back(rec.ID);
    auto existing = mapper_.ExistingIDs(*tx, table, ids);
    if (!existing) return existing.error().wrap("looking up existing ids failed");
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (existing->contains(records_[i].ID))
        outcome_.problems.push_back(
            AtLine(lines_[i], fmt::format("id \"{}\" is in {} already", records_[i].ID, table)));
    if (!outcome_.problems.empty()) {
      outcome_.replaced = 0;
      return std::move(outcome_);  // the transaction rolls back as it goes out of scope
    }

    const bool large = records_.size() >= kProgressStep;
    for (std::size_t start = 0; start < records_.size(); start += kProgressStep) {
      const std::size_t end = std::min(records_.size(), start + kProgressStep);
      std::vector<T> chunk(std::make_move_iterator(records_.begin() + start),
                           std::make_move_iterator(records_.begin() + end));
      if (auto st = mapper_.Insert(*tx, table, chunk); !st)
        return st.error().wrap(fmt::format("inserting the rows of lines {} to {} failed",
                                           lines_[start], lines_[end - 1]));
      if (large) Note(fmt::format("inserted {} of {} rows", end, records_.size()));
    }
    outcome_.rows = records_.size();
    if (options_.dryRun) {
      tx->rollback();
    } else if (auto st = tx->commit(); !st) {
      return st.error().wrap("committing the import failed");
    }
    return std::move(outcome_);
  }

  db::Database& db_;
  const ImportOptions& options_;
  admissions::SeasonDataMapper mapper_;
  ImportOutcome outcome_;
  std::vector<T> records_;
  std::vector<std::size_t> lines_;  // the file line of each record
};

template <typename T>
base::Result<std::string> ExportTable(db::Database& db) {
  auto rows = admissions::SeasonDataMapper{}.ReadAll<T>(db, T::TableName());
  if (!rows) return rows.error();
  std::string out;
  record::AppendCsvRow(out, record::CsvHeader<T>());
  for (const auto& rec : *rows) record::AppendCsvRow(out, record::CsvCells(rec));
  return out;
}

}  // namespace

std::optional<DataSet> DataSetNamed(std::string_view name) {
  for (const auto set : {DataSet::Plans, DataSet::History, DataSet::ControlLines}) {
    const std::string_view alias = set == DataSet::Plans     ? "plans"
                                   : set == DataSet::History ? "history"
                                                             : "control-lines";
    if (name == alias || name == TableOf(set)) return set;
  }
  return std::nullopt;
}

std::string_view TableOf(DataSet set) {
  switch (set) {
    case DataSet::Plans:
      return ZqSchoolMajor::TableName();
    case DataSet::History:
      return ZqHistoryMajorEnroll::TableName();
    case DataSet::ControlLines:
      return ZqHistoryScoreControlLine::TableName();
  }
  return {};
}

base::Result<ImportOutcome> SeasonDataService::Import(DataSet set, std::string_view csv,
                                                      const ImportOptions& options) const {
  if (!options.replaceYear.empty()) {
    if (!config::IsYear(options.replaceYear))
      return base::Fail("--replace-year: \"" + options.replaceYear + "\" is not a four-digit year");
    if (set == DataSet::Plans && options.replaceYear != config::ControlLineYear())
      return base::Fail("plans are the admission year's (" + config::ControlLineYear() +
                        ", season.control_line_year); --replace-year " + options.replaceYear +
                        " names another year");
  }
  switch (set) {
    case DataSet::Plans:
      return Importer<ZqSchoolMajor>(*db_, options).Run(csv);
    case DataSet::History:
      return Importer<ZqHistoryMajorEnroll>(*db_, options).Run(csv);
    case DataSet::ControlLines:
      return Importer<ZqHistoryScoreControlLine>(*db_, options).Run(csv);
  }
  return base::Fail("unknown data set");
}

base::Result<std::string> SeasonDataService::Export(DataSet set) const {
  switch (set) {
    case DataSet::Plans:
      return ExportTable<ZqSchoolMajor>(*db_);
    case DataSet::History:
      return ExportTable<ZqHistoryMajorEnroll>(*db_);
    case DataSet::ControlLines:
      return ExportTable<ZqHistoryScoreControlLine>(*db_);
  }
  return base::Fail("unknown data set");
}

base::Status SeasonDataService::CreateCalculationTable(const std::string& name) const {
  if (!config::IsPlainTableName(name))
    return base::Fail("\"" + name + "\" is not a table name (1 to 64 letters, digits or _)");
  const std::string current = config::CalculationTable();
  if (name == current) return base::Fail(name + " is the season's current calculation table");
  return admissions::SeasonDataMapper{}.CreateTableLike(*db_, name, current);
}

}  // namespace modules::admissions
