/*
 * Runs a backtest against the database and saves its outcome, as two separate steps. Run checks
 * the tables and the year, loads the rows and rank tables, and leaves the arithmetic to Replay; it
 * saves nothing itself. Store takes a finished report and replaces the saved rows for its
 * province, year and models.
 */
#include "modules/recommend/backtest_service.hpp"

#include <vector>

#include "common/id_utils.hpp"
#include "config/season.hpp"
#include "modules/engine/exam_province.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/recommend/backtest_mapper.hpp"
#include "modules/recommend/model_calibration_mapper.hpp"
#include "record/time.hpp"

namespace modules::recommend {

namespace {

// The years before `year` the replay reads: as many as the engine reads for a season.
std::vector<std::string> PriorYears(const std::string& year) {
  // std::stoi throws on text that is not a number, so Run checks the year first. For 2024 and
  // three history years the result is 2023, 2022, 2021.
  const int first = std::stoi(year);
  const auto count = static_cast<int>(config::HistoryYears().size());
  std::vector<std::string> years;
  for (int i = 1; i <= count; ++i) years.push_back(std::to_string(first - i));
  return years;
}

}  // namespace

base::Result<BacktestReport> BacktestService::Run(const BacktestOptions& options) const {
  db::Database& db = *db_;
  if (!ModelCalibrationMapper::Available(db))
    return base::Unavailable(std::string(kNoCalibrationTable));
  if (!engine::RankTableMapper::Available(db)) return base::Unavailable(std::string(kNoRankTable));
  if (!config::IsYear(options.Year))
    return base::Invalid("year 须为四位数字，而不是 \"" + options.Year + "\"");
  const std::string province = engine::ExamProvinceOf(options.Province);

  std::vector<std::string> years = PriorYears(options.Year);
  // The replayed year goes in last: the query needs it too, and pop_back takes it off again before
  // the list becomes the report's PriorYears.
  years.push_back(options.Year);
  auto rows = BacktestMapper().LinesOf(db, province, years);
  if (!rows) return rows.error().wrap("读取历年录取数据失败");
  const auto majors = MajorsOf(*rows, options.Year);
  if (majors.empty())
    return base::NotFound(province + " 没有 " + options.Year +
                          " 年的录取线（该考试省份有录取规则且录取线大于 0 的历年录取数据），"
                          "无法回测");

  RankTables tables;
  const engine::RankTableMapper ranks;
  for (const auto& id : TablesNeeded(majors)) {
    // An id carries no province, so it is added for the load. A table that comes back empty is
    // still stored; FindTable treats it as missing.
    auto table = ranks.Load(db, {province, id.Year, id.Category, id.MajorType, id.Kind});
    if (!table) return table.error().wrap("读取一分一段表失败");
    tables.emplace(id, std::move(*table));
  }
  BacktestReport report = Replay(majors, tables, options.Year, options.Models);
  report.Province = province;
  years.pop_back();
  report.PriorYears = std::move(years);
  return report;
}

base::Result<StoredBacktest> BacktestService::Store(const BacktestReport& report) const {
  db::Database& db = *db_;
  if (!ModelCalibrationMapper::Available(db))
    return base::Unavailable(std::string(kNoCalibrationTable));
  const ModelCalibrationMapper mapper;
  const record::Time now = record::Time::Now();
  StoredBacktest stored;
  // One transaction covers all models, so a failure on the second does not leave the first already
  // replaced.
  auto st = db::InTransaction(
      db, db::Database::Isolation::ReadCommitted, [&](db::Transaction& tx) -> base::Status {
        for (const auto& model : report.Models) {
          std::vector<admissions::ZqModelCalibration> rows;
          for (const auto& band : model.Bands) {
            // A band without students has no rate to save. Replace still runs when no rows are
            // left, and a model the report lacks is not touched.
            if (band.Count == 0) continue;
            admissions::ZqModelCalibration row;
            row.ID = common::NewUUID();
            row.ExamProvince = report.Province;
            row.Year = report.Year;
            row.Model = model.Model;
            row.Band = band.Band;
            row.PredictedMean = band.PredictedMean;
            row.ObservedRate = band.ObservedRate;
            row.Count = band.Count;
            row.CreateTime = now;
            rows.push_back(std::move(row));
          }
          auto replaced = mapper.Replace(tx, report.Province, report.Year, model.Model, rows);
          if (!replaced) return replaced.error();
          stored.Replaced += static_cast<std::int64_t>(*replaced);
          stored.Written += static_cast<std::int64_t>(rows.size());
        }
        return {};
      });
  if (!st) return st.error().wrap("保存回测结果失败");
  return stored;
}

}  // namespace modules::recommend
