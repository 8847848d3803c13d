#pragma once
// How often a band's predictions came true when a past year was replayed (the stored backtest):
// each answered row of a band gets the admitted share of the backtest's students of that band,
// for the model its probability came from, from the newest year stored for its province.
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_model_calibration.hpp"
#include "record/description.hpp"

namespace modules::recommend {

// The probability models a row's probability can come from.
inline constexpr std::string_view kLineModel = "line";
inline constexpr std::string_view kRankModel = "rank";

struct ObservedRate {
  std::string Year;
  double Rate = 0;  // 0 to 1
  std::int64_t Count = 0;
};

// The stored backtests of one province: the newest year of each (model, band).
class ObservedRates {
 public:
  ObservedRates() = default;
  explicit ObservedRates(const std::vector<admissions::ZqModelCalibration>& rows);

  // The rate of a band under a model (empty: the line model); nullopt when none is stored.
  [[nodiscard]] std::optional<ObservedRate> Find(std::string_view model,
                                                 std::string_view band) const;
  [[nodiscard]] bool empty() const { return byModelBand_.empty(); }

 private:
  std::map<std::pair<std::string, std::string>, ObservedRate, std::less<>> byModelBand_;
};

// The stored backtests of the rows of a score of `scoreProvince` (the home province when
// empty; with provinces off, those of every province): one statement, none without the table.
[[nodiscard]] base::Result<ObservedRates> LoadObservedRates(db::Executor& ex,
                                                            std::string_view scoreProvince);

// "过去回测中，该档位的预测有 82% 被录取（120 个样本）": the rate as a whole percent.
std::string ObservedNote(const ObservedRate& rate);

// The API text of the two keys.
inline constexpr std::string_view kObservedRateDoc =
    "该档位在已存储的最近一次回测中的实际录取比例（0–1）：回测把往年当作填报年重放，"
    "按本行的概率模型（probabilityModel，缺省为 line）与档位统计；未存储回测或概率未经评估时为 "
    "null";
inline constexpr std::string_view kObservedNoteDoc =
    "observedRate 的说明，如“过去回测中，该档位的预测有 82% 被录取（120 个样本）”；"
    "observedRate 为 null 时为 null";

// The two members as every row that answers them describes them (ObservedRate, ObservedNote).
template <typename Row>
record::Field<Row> ObservedRateField() {
  return {"ObservedRate",
          {},
          "observedRate",
          &Row::ObservedRate,
          {},
          kObservedRateDoc,
          record::FieldFlags{.nullableInModel = true}};
}
template <typename Row>
record::Field<Row> ObservedNoteField() {
  return {"ObservedNote",
          {},
          "observedNote",
          &Row::ObservedNote,
          {},
          kObservedNoteDoc,
          record::FieldFlags{.nullable = true, .nullableInModel = true}};
}

// Sets a row's ObservedRate and ObservedNote from its band (empty: no assessment, nothing set)
// and the model its probability came from.
template <typename Row>
void SetObserved(Row& row, const ObservedRates& rates, std::string_view model) {
  row.ObservedRate.reset();
  row.ObservedNote.clear();
  if (row.Band.empty()) return;
  const auto found = rates.Find(model, row.Band);
  if (!found) return;
  row.ObservedRate = found->Rate;
  row.ObservedNote = ObservedNote(*found);
}

}  // namespace modules::recommend
