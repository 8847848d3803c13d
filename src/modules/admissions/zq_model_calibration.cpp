/*
 * Maps the backtest results to their table, where a row holds the figures of one model's band for
 * a replayed year and province.
 */
#include "modules/admissions/zq_model_calibration.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

const record::Description<ZqModelCalibration>& ZqModelCalibration::Describe() {
  using R = ZqModelCalibration;
  using F = record::Field<R>;
  // The two measures use different scales: a PredictedMean of 62.5 is a percentage, while an
  // ObservedRate of 0.6 is a share, so scale the rate by 100 before comparing them, here 62.5
  // against 60.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqModelCalibration",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"ExamProvince", "exam_province", "examProvince", &R::ExamProvince, {}, "省份"},
          F{"Year", "year", "year", &R::Year, {}, "回测年份"},
          F{"Model", "model", "model", &R::Model, {}, "模型(line/rank)"},
          F{"Band", "band", "band", &R::Band, {}, "概率档位"},
          F{"PredictedMean", "predicted_mean", "predictedMean", &R::PredictedMean, double{0}, "预测概率均值(0-100)"},
          F{"ObservedRate", "observed_rate", "observedRate", &R::ObservedRate, double{0}, "实际录取比例(0-1)"},
          F{"Count", "count", "count", &R::Count, std::int64_t{0}, "样本数"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "回测时间"},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
