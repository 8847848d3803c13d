#pragma once
// The stored backtests (zq_model_calibration): the backtest replaces the rows of one province,
// year and model; the answers that say how a band's predictions came true read a province's
// rows. The table is newer data a database may lack: without it no statement names it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_model_calibration.hpp"

namespace modules::recommend {

class ModelCalibrationMapper {
 public:
  // Whether the database has the table (the schema catalog says so).
  [[nodiscard]] static bool Available(const db::Executor& ex);

  // Deletes the rows of (province, year, model), then inserts `rows`; returns how many rows
  // were deleted. Run it in a transaction: a reader never sees the year half replaced.
  [[nodiscard]] base::Result<std::uint64_t> Replace(
      db::Executor& ex, const std::string& province, const std::string& year,
      const std::string& model, std::vector<admissions::ZqModelCalibration>& rows) const;

  // Every row of one exam province (as the rows name it), or of every province without one;
  // empty without the table.
  [[nodiscard]] base::Result<std::vector<admissions::ZqModelCalibration>> Rows(
      db::Executor& ex, const std::optional<std::string>& province) const;
};

}  // namespace modules::recommend
