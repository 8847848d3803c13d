#include "modules/admissions/season_data_service.hpp"

#include <fmt/format.h>

#include <type_traits>
#include <unordered_map>
#include <utility>

#include "common/id_utils.hpp"
#include "config/season.hpp"
#include "db/records.hpp"
#include "modules/admissions/province_rule_check.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/score_rank_check.hpp"
#include "modules/admissions/score_rank_mapper.hpp"
#include "modules/admissions/season_data_mapper.hpp"
#include "modules/admissions/subject_requirement_text.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_score_rank.hpp"
#include "record/codec.hpp"
#include "record/csv.hpp"
#include "record/csv_record.hpp"

namespace modules::admissions {

namespace {

using admissions::ZqHistoryMajorEnroll;
using admissions::ZqHistoryScoreControlLine;
using admissions::ZqProvinceRule;
using admissions::ZqSchoolMajor;
using admissions::ZqScoreRank;

// Rank tables are imported whole: their rows are checked in file order, table by table, and
// each replaces the table of its key.
template <typename T>
constexpr bool kWholeTables = std::is_same_v<T, ZqScoreRank>;

// A file this long reports its progress.
constexpr std::size_t kProgressStep = 1000;

// What a row of each data set must hold beyond what its columns accept: the members the engine
// and the list match on, a year where the table keeps several, what the set checks of a row
// besides, the key of a set that keeps one row per key, and the member (and column) naming the
// exam province a row is of (for --province).
template <typename T>
struct RowRules {
  std::vector<std::string_view> required;  // JSON keys
  std::string T::*year = nullptr;
  base::Status (*check)(const T&) = nullptr;
  std::string (*key)(const T&) = nullptr;
  std::string T::*province = nullptr;  // the exam province a row is of
  std::string_view provinceColumn{};
  bool provinceOptional = false;  // an optional column; empty = the home province
};

base::Status CheckPlan(const ZqSchoolMajor& plan) {
  return CheckSubjectRequirementText("subjectRequirement", plan.SubjectRequirement);
}

RowRules<ZqSchoolMajor> RulesFor(const ZqSchoolMajor*) {
  return {.required = {"schoolCode", "majorName", "majorType", "category", "batch"},
          .check = &CheckPlan,
          .province = &ZqSchoolMajor::ExamProvince,
          .provinceColumn = "exam_province",
          .provinceOptional = true};
}
RowRules<ZqHistoryMajorEnroll> RulesFor(const ZqHistoryMajorEnroll*) {
  return {.required = {"year", "schoolCode", "majorName", "majorType", "category", "batch"},
          .year = &ZqHistoryMajorEnroll::Year,
          .province = &ZqHistoryMajorEnroll::ExamProvince,
          .provinceColumn = "exam_province",
          .provinceOptional = true};
}
RowRules<ZqHistoryScoreControlLine> RulesFor(const ZqHistoryScoreControlLine*) {
  return {.required = {"year", "professionalCategory", "category", "batch"},
          .year = &ZqHistoryScoreControlLine::Year,
          .province = &ZqHistoryScoreControlLine::ExamProvince,
          .provinceColumn = "exam_province",
          .provinceOptional = true};
}
RowRules<ZqProvinceRule> RulesFor(const ZqProvinceRule*) {
  // CheckProvinceRule names the key members itself, in the words of the API.
  return {.required = {},
          .year = &ZqProvinceRule::Year,
          .check = &CheckProvinceRule,
          .key = &RuleKeyText,
          .province = &ZqProvinceRule::Province,
          .provinceColumn = "province"};
}

RowRules<ZqScoreRank> RulesFor(const ZqScoreRank*) {
  // Every row names its table in full: a rank is looked up by the score's province, never by
  // an empty one.
  return {.required = {"examProvince", "year", "category", "majorType", "scoreKind"},
          .year = &ZqScoreRank::Year,
          .check = &CheckScoreRankRow,
          .province = &ZqScoreRank::ExamProvince,
          .provinceColumn = "exam_province"};
}

// Whether a row of the set is of `province`: a row without an exam province is the home
// province's.
template <typename T>
bool OfProvince(const T& rec, const RowRules<T>& rules, const std::string& province) {
  const std::string& own = rec.*rules.province;
  return own == province ||
         (own.empty() && rules.provinceOptional && province == config::HomeProvince());
}

template <typename T>
base::Status CheckRow(const T& rec, const RowRules<T>& rules, const ImportOptions& options) {
  for (const auto key : rules.required) {
    const auto* f = record::detail::BindableField(T::Describe(), key);
    if (f != nullptr && record::detail::IsEmptyMember(*f, rec))
      return base::Fail(std::string(key) + " is required");
  }
  if (rules.check != nullptr)
    if (auto st = rules.check(rec); !st) return st;
  if (!options.province.empty() && !OfProvince(rec, rules, options.province))
    return base::Fail(fmt::format("province \"{}\" is not the province being imported ({})",
                                  rec.*rules.province, options.province));
  if (rules.year == nullptr) return {};
  const std::string& year = rec.*rules.year;
  if (!config::IsYear(year)) return base::Fail("year: \"" + year + "\" is not a four-digit year");
  const std::string& replaceYear = options.replaceYear;
  if (!replaceYear.empty() && year != replaceYear)
    return base::Fail("year " + year + " is not the year being replaced (" + replaceYear + ")");
  return {};
}

// Whether the table has the member's column: an optional one only where the database has it.
template <typename T>
bool Stored(const db::Executor& ex, const record::Field<T>& f) {
  return !f.flags.optionalColumn || ex.hasColumn(T::TableName(), f.column);
}

// The CSV members of the record that its table in this database has.
template <typename T>
std::vector<const record::Field<T>*> StoredCsvFields(const db::Executor& ex) {
  auto fields = record::CsvFields<T>();
  std::erase_if(fields, [&ex](const auto* f) { return !Stored(ex, *f); });
  return fields;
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
    // A column the table lacks would be dropped from every row without a word.
    for (const auto* f : layout->fields())
      if (!Stored(db_, *f))
        outcome_.problems.push_back(
            AtLine(header.line, fmt::format("column \"{}\" is not in {} (an optional column: "
                                            "artadvisor-admin schema upgrade adds it)",
                                            f->json, T::TableName())));
    if (rows->size() == 1) return outcome_.problems.push_back("no rows after the header");

    const auto rules = RulesFor(static_cast<const T*>(nullptr));
    const std::size_t total = rows->size() - 1;
    const bool large = total >= kProgressStep;
    std::unordered_map<std::string, std::size_t> lineOfID;
    std::unordered_map<std::string, std::size_t> lineOfKey;
    const record::Time now = record::Time::Now();
    records_.reserve(total);
    for (std::size_t i = 1; i < rows->size(); ++i) {
      const auto& row = (*rows)[i];
      T rec{};
      auto st = layout->Read(row.cells, rec);
      // Checked as it will be stored: an empty cell of a member with an insert default is it.
      db::ApplyInsertDefaults(rec);
      const bool read = st.ok();
      if (st) st = CheckRow(rec, rules, options_);
      // A row with a problem of its own still carries its table on, so that the rows after it
      // are checked against what the file says.
      std::string outOfOrder;
      if constexpr (kWholeTables<T>)
        if (read) outOfOrder = sequence_.Add(rec, row.line);
      if (!st) {
        outcome_.problems.push_back(AtLine(row.line, st.error().message));
      } else if (!outOfOrder.empty()) {
        outcome_.problems.push_back(AtLine(row.line, outOfOrder));
      } else {
        if (rec.ID.empty()) rec.ID = common::NewUUID();
        if constexpr (requires { rec.CreateTime; })
          if (rec.CreateTime.isZero()) rec.CreateTime = now;
        if (const auto [it, added] = lineOfID.emplace(rec.ID, row.line); !added)
          outcome_.problems.push_back(
              AtLine(row.line, fmt::format("id \"{}\" repeats line {}", rec.ID, it->second)));
        if (rules.key != nullptr)
          if (const auto [it, added] = lineOfKey.emplace(rules.key(rec), row.line); !added)
            outcome_.problems.push_back(
                AtLine(row.line, fmt::format("{} repeats line {}", it->first, it->second)));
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
      const auto rules = RulesFor(static_cast<const T*>(nullptr));
      const std::string yearFilter = rules.year == nullptr ? "" : options_.replaceYear;
      ProvinceFilter province;
      if (!options_.province.empty())
        province = {rules.provinceColumn, options_.province,
                    rules.provinceOptional && options_.province == config::HomeProvince()};
      auto removed = mapper_.DeleteRows(*tx, table, yearFilter, province);
      if (!removed) return removed.error().wrap("removing the year's rows failed");
      outcome_.replaced = *removed;
    }
    if constexpr (kWholeTables<T>) {
      const auto keys = sequence_.keys();
      for (const auto& key : keys) {
        auto removed = admissions::ScoreRankMapper{}.DeleteTable(*tx, key);
        if (!removed)
          return removed.error().wrap("removing the rows of " + KeyText(key) + " failed");
        outcome_.replaced += *removed;
      }
      outcome_.tables = keys.size();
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
    if (auto st = CheckKeysAgainst(*tx, table); !st)
      return st.error().wrap("looking up the rows of the same keys failed");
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

  // A set of one row per key: the rows the table keeps (those not being replaced) must not have
  // the key of a row of the file.
  base::Status CheckKeysAgainst(db::Executor& tx, const std::string& table) {
    const auto key = RulesFor(static_cast<const T*>(nullptr)).key;
    if (key == nullptr) return {};
    auto kept = mapper_.ReadAll<T>(tx, table);
    if (!kept) return kept.error();
    std::unordered_map<std::string, std::string> idOfKey;
    for (const auto& rec : *kept) idOfKey.emplace(key(rec), rec.ID);
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (const auto it = idOfKey.find(key(records_[i])); it != idOfKey.end())
        outcome_.problems.push_back(AtLine(lines_[i], fmt::format("{} is in {} already (id \"{}\")",
                                                                  it->first, table, it->second)));
    return {};
  }

  db::Database& db_;
  const ImportOptions& options_;
  admissions::SeasonDataMapper mapper_;
  ImportOutcome outcome_;
  std::vector<T> records_;
  std::vector<std::size_t> lines_;          // the file line of each record
  admissions::ScoreRankSequence sequence_;  // rank tables only
};

template <typename T>
base::Result<std::string> ExportTable(db::Database& db, const ExportOptions& options) {
  // A rank table reads back only in its order.
  auto rows = [&db] {
    if constexpr (kWholeTables<T>)
      return admissions::ScoreRankMapper{}.ReadAll(db);
    else
      return admissions::SeasonDataMapper{}.ReadAll<T>(db, T::TableName());
  }();
  if (!rows) return rows.error();
  const auto fields = StoredCsvFields<T>(db);
  std::string out;
  record::AppendCsvRow(out, record::CsvHeader<T>(fields, options.labels ? record::CsvNames::Labels
                                                                        : record::CsvNames::Keys));
  for (const auto& rec : *rows) record::AppendCsvRow(out, record::CsvCells(rec, fields));
  return out;
}

// Without the optional rule table no statement may name it.
base::Status RequireTableOf(const db::Executor& ex, DataSet set) {
  if (set == DataSet::ProvinceRules && !ProvinceRuleMapper::Available(ex))
    return base::Fail(std::string(kMissingRuleTable));
  if (set == DataSet::Ranks && !ScoreRankMapper::Available(ex))
    return base::Fail(std::string(kMissingRankTable));
  return {};
}

}  // namespace

std::optional<DataSet> DataSetNamed(std::string_view name) {
  constexpr std::pair<DataSet, std::string_view> kAliases[] = {
      {DataSet::Plans, "plans"},
      {DataSet::History, "history"},
      {DataSet::ControlLines, "control-lines"},
      {DataSet::ProvinceRules, "province-rules"},
      {DataSet::Ranks, "ranks"}};
  for (const auto& [set, alias] : kAliases)
    if (name == alias || name == TableOf(set)) return set;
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
    case DataSet::ProvinceRules:
      return ZqProvinceRule::TableName();
    case DataSet::Ranks:
      return ZqScoreRank::TableName();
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
  if (auto st = RequireTableOf(*db_, set); !st) return st.error();
  // The rules' and the rank tables' province is a column of their own; the others' an optional
  // one.
  if (!options.province.empty() && set != DataSet::ProvinceRules && set != DataSet::Ranks &&
      !db_->hasColumn(TableOf(set), "exam_province"))
    return base::Fail("--province: " + std::string(TableOf(set)) +
                      " has no exam_province column (artadvisor-admin schema upgrade adds it)");
  switch (set) {
    case DataSet::Plans:
      return Importer<ZqSchoolMajor>(*db_, options).Run(csv);
    case DataSet::History:
      return Importer<ZqHistoryMajorEnroll>(*db_, options).Run(csv);
    case DataSet::ControlLines:
      return Importer<ZqHistoryScoreControlLine>(*db_, options).Run(csv);
    case DataSet::ProvinceRules:
      return Importer<ZqProvinceRule>(*db_, options).Run(csv);
    case DataSet::Ranks:
      return Importer<ZqScoreRank>(*db_, options).Run(csv);
  }
  return base::Fail("unknown data set");
}

base::Result<std::string> SeasonDataService::Export(DataSet set,
                                                    const ExportOptions& options) const {
  if (auto st = RequireTableOf(*db_, set); !st) return st.error();
  switch (set) {
    case DataSet::Plans:
      return ExportTable<ZqSchoolMajor>(*db_, options);
    case DataSet::History:
      return ExportTable<ZqHistoryMajorEnroll>(*db_, options);
    case DataSet::ControlLines:
      return ExportTable<ZqHistoryScoreControlLine>(*db_, options);
    case DataSet::ProvinceRules:
      return ExportTable<ZqProvinceRule>(*db_, options);
    case DataSet::Ranks:
      return ExportTable<ZqScoreRank>(*db_, options);
  }
  return base::Fail("unknown data set");
}

base::Status SeasonDataService::CreateCalculationTable(const std::string& name) const {
  if (!config::IsPlainTableName(name))
    return base::Fail("\"" + name + "\" is not a table name (1 to 64 letters, digits or _)");
  const std::string current = config::CalculationTable();
  if (name == current) return base::Fail(name + " is the season's current calculation table");
  // A table made before the newer columns still gives the new season all of them.
  return admissions::SeasonDataMapper{}.CreateTableLike<admissions::ZqCalculationMajor>(*db_, name,
                                                                                        current);
}

}  // namespace modules::admissions
