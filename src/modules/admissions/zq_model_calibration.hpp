#pragma once
// How one probability model's band came true when a past year was replayed (the backtest): the
// mean probability it predicted, the share of the simulated students admitted and how many there
// were. A newer, optional table.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqModelCalibration {
  std::string ID;
  std::string ExamProvince;
  std::string Year;
  std::string Model;  // "line" | "rank"
  std::string Band;   // 难录取, 可冲击, 较稳妥, 可保底
  double PredictedMean = 0;
  double ObservedRate = 0;
  std::int64_t Count = 0;
  record::Time CreateTime;

  static constexpr std::string_view TableName() { return "zq_model_calibration"; }
  static const record::Description<ZqModelCalibration>& Describe();
};

}  // namespace modules::admissions
