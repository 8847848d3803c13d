/*
 * Maps a year's control lines, cultural and special score side by side, to table columns. The
 * struct has no base record, so Describe names its fields itself in one plain list and hands out a
 * single shared description.
 */
#include "modules/admissions/zq_history_score_control_line.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

const record::Description<ZqHistoryScoreControlLine>& ZqHistoryScoreControlLine::Describe() {
  using R = ZqHistoryScoreControlLine;
  using F = record::Field<R>;
  // Initialised on the first call only, so later calls do not rebuild it. ExamProvince alone is
  // flagged optional; the other eleven columns are ones the table is expected to have.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqHistoryScoreControlLine",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"Year", "year", "year", &R::Year, {}, "年份"},
          F{"ProfessionalCategory", "professional_category", "professionalCategory", &R::ProfessionalCategory, {}, "专业类别"},
          F{"Category", "category", "category", &R::Category, {}, "科类"},
          F{"Batch", "batch", "batch", &R::Batch, {}, "录取批次"},
          F{"CulturalScore", "cultural_score", "culturalScore", &R::CulturalScore, {}, "文化控制线"},
          F{"SpecialScore", "special_score", "specialScore", &R::SpecialScore, {}, "专业控制线"},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy, {}, "创建人"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "创建时间"},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy, {}, "修改人"},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime, {}, "修改时间"},
          F{"ExamProvince", "exam_province", "examProvince", &R::ExamProvince, {}, "招生省份(为空: 本省)", record::FieldFlags{.optionalColumn = true}},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
