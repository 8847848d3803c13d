#pragma once
// The admission rules of one exam province for one year and art category (a newer, optional
// table): which tracks and subjects a score names, how the composite score (综合分) is made and
// how the province's forms are shaped.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

// The track systems a rule names.
inline constexpr std::string_view kTrackSystemOld = "文理";   // 文科 / 理科
inline constexpr std::string_view kTrackSystem312 = "3+1+2";  // 物理类 / 历史类 + two subjects
inline constexpr std::string_view kTrackSystem33 = "3+3";     // 综合 + three subjects
// The units a province's forms are made of.
inline constexpr std::string_view kFormUnitGroup = "院校专业组";
inline constexpr std::string_view kFormUnitMajorSchool = "专业+院校";
inline constexpr std::string_view kFormUnitSchoolMajor = "院校+专业";

struct ZqProvinceRule {
  std::string ID;
  std::string Province;
  std::string Year;
  std::string MajorType;  // the art category as the plans name it
  std::string TrackSystem;
  double CultureWeight = 0;
  double ProfessionalWeight = 0;
  double CultureFull = 750;
  double ProfessionalFull = 0;
  double ScaleTo = 750;
  std::int64_t RoundDigits = 0;
  std::string TieBreak;  // ordered, ','-separated: "文化,专业,语文,外语"
  std::string FormUnit;
  std::int64_t MaxEntries = 0;
  std::string FormRule;  // "平行" | "顺序"
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;

  static constexpr std::string_view TableName() { return "zq_province_rule"; }
  static const record::Description<ZqProvinceRule>& Describe();
};

}  // namespace modules::admissions
