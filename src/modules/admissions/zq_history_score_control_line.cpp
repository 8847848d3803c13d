#include "modules/admissions/zq_history_score_control_line.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

const record::Description<ZqHistoryScoreControlLine>& ZqHistoryScoreControlLine::Describe() {
  using R = ZqHistoryScoreControlLine;
  using F = record::Field<R>;
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqHistoryScoreControlLine",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"Year", "year", "year", &R::Year},
          F{"ProfessionalCategory", "professional_category", "professionalCategory", &R::ProfessionalCategory},
          F{"Category", "category", "category", &R::Category},
          F{"Batch", "batch", "batch", &R::Batch},
          F{"CulturalScore", "cultural_score", "culturalScore", &R::CulturalScore},
          F{"SpecialScore", "special_score", "specialScore", &R::SpecialScore},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime},
          F{"ExamProvince", "exam_province", "examProvince", &R::ExamProvince, {}, "招生省份(为空: 本省)", record::FieldFlags{.optionalColumn = true}},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
