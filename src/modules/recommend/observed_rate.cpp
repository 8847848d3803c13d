/*
 * Loads the stored backtests, reduces them to one rate per model and band, and words that rate for
 * display. A missing table gives an empty set, while a failed query is passed on as an error.
 */
#include "modules/recommend/observed_rate.hpp"

#include <fmt/format.h>

#include "config/season.hpp"
#include "modules/engine/exam_province.hpp"
#include "modules/recommend/model_calibration_mapper.hpp"

namespace modules::recommend {

ObservedRates::ObservedRates(const std::vector<admissions::ZqModelCalibration>& rows) {
  for (const auto& row : rows) {
    // A new key gets a blank entry that is filled below. For years read as 2022, 2024, 2023 the
    // entry ends with 2024; on equal years the first row read stays.
    auto [it, added] = byModelBand_.try_emplace({row.Model, row.Band});
    // Years are four digits: the newest sorts last.
    if (!added && it->second.Year >= row.Year) continue;
    it->second = {row.Year, row.ObservedRate, row.Count};
  }
}

std::optional<ObservedRate> ObservedRates::Find(std::string_view model,
                                                std::string_view band) const {
  // An empty model is looked up as the line model; the band must match the stored word exactly.
  const auto it = byModelBand_.find(
      std::pair(std::string(model.empty() ? kLineModel : model), std::string(band)));
  if (it == byModelBand_.end()) return std::nullopt;
  return it->second;
}

base::Result<ObservedRates> LoadObservedRates(db::Executor& ex, std::string_view scoreProvince) {
  if (!ModelCalibrationMapper::Available(ex)) return ObservedRates{};
  // With provinces off a score reads every province's rows, as it reads every plan and line.
  const auto province = config::HomeProvince().empty()
                            ? std::nullopt
                            : std::optional(engine::ExamProvinceOf(scoreProvince));
  auto rows = ModelCalibrationMapper().Rows(ex, province);
  if (!rows) return rows.error();
  return ObservedRates(*rows);
}

std::string ObservedNote(const ObservedRate& rate) {
  // Rounded to the nearest whole percent: 0.824 shows as 82, 0.826 as 83.
  return fmt::format("过去回测中，该档位的预测有 {}% 被录取（{} 个样本）",
                     static_cast<long long>(std::lround(rate.Rate * 100)), rate.Count);
}

}  // namespace modules::recommend
