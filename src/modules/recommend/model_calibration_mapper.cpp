/*
 * Reads and replaces the stored backtest rows. Reading checks that the table is there and answers
 * with an empty list if not; replacing makes no such check, so its caller has to ask first.
 */
#include "modules/recommend/model_calibration_mapper.hpp"

#include "db/records.hpp"

namespace modules::recommend {

using admissions::ZqModelCalibration;

// Asks for a column rather than the table, so a table lacking observed_rate counts as unavailable
// too.
bool ModelCalibrationMapper::Available(const db::Executor& ex) {
  return ex.hasColumn(ZqModelCalibration::TableName(), "observed_rate");
}

base::Result<std::uint64_t> ModelCalibrationMapper::Replace(
    db::Executor& ex, const std::string& province, const std::string& year,
    const std::string& model, std::vector<ZqModelCalibration>& rows) const {
  static const std::string sql = "DELETE FROM " +
                                 db::QuoteIdentifier(ZqModelCalibration::TableName()) +
                                 " WHERE exam_province = ? AND year = ? AND model = ?";
  auto deleted = ex.exec(sql, {province, year, model});
  // A failed delete returns before anything is inserted. If the insert fails after it, only a
  // rollback by the caller brings the old rows back.
  if (!deleted) return deleted.error();
  // Four bands at most: one statement.
  if (auto st = db::InsertBatchesOn(ex, ZqModelCalibration::TableName(), rows, 0); !st)
    return st.error();
  return *deleted;
}

base::Result<std::vector<ZqModelCalibration>> ModelCalibrationMapper::Rows(
    db::Executor& ex, const std::optional<std::string>& province) const {
  if (!Available(ex)) return std::vector<ZqModelCalibration>{};
  // The province is not among the selected columns, so rows read for every province cannot be told
  // apart by it afterwards.
  std::string sql = "SELECT year, model, band, predicted_mean, observed_rate, count FROM " +
                    db::QuoteIdentifier(ZqModelCalibration::TableName());
  db::Args args;
  if (province) {
    sql += " WHERE exam_province = ?";
    args.emplace_back(*province);
  }
  auto rs = ex.query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<ZqModelCalibration>(*rs);
}

}  // namespace modules::recommend
