#pragma once
// The backtest against the database: the province's history lines of the replayed year and the
// years before it (as many as the season's history years), the rank tables they need, the
// replay (backtest.hpp), and the stored outcome in zq_model_calibration, which the list,
// explain and the forms read back (observed_rate.hpp).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/recommend/backtest.hpp"

namespace modules::recommend {

inline constexpr std::string_view kNoCalibrationTable =
    "数据库缺少可选表 zq_model_calibration，请先运行 artadvisor-admin schema upgrade";
inline constexpr std::string_view kNoRankTable =
    "数据库缺少可选表 zq_score_rank，请先运行 artadvisor-admin schema upgrade";

struct BacktestOptions {
  std::string Province;  // the exam province, as the rows name it
  std::string Year;      // four digits
  BacktestModels Models;
};

struct StoredBacktest {
  std::int64_t Written = 0;   // rows inserted
  std::int64_t Replaced = 0;  // rows of the same province, year and model deleted first
};

class BacktestService {
 public:
  explicit BacktestService(db::Database& db) : db_(&db) {}

  // Replays the year. Fails (Unavailable) naming `schema upgrade` when the database lacks the
  // calibration or the rank table, and (NotFound) when the province has no usable admission line
  // in that year.
  [[nodiscard]] base::Result<BacktestReport> Run(const BacktestOptions& options) const;

  // Stores each model's bands that have students, replacing every row of the report's
  // province, year and model (a model that assessed nobody leaves none), in one transaction.
  [[nodiscard]] base::Result<StoredBacktest> Store(const BacktestReport& report) const;

 private:
  db::Database* db_;
};

}  // namespace modules::recommend
