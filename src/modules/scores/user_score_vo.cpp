#include "modules/scores/user_score_vo.hpp"

namespace modules::scores {

const record::Description<UserScoreVO>& UserScoreVO::Describe() {
  using R = UserScoreVO;
  using F = record::Field<R>;
  // clang-format off
  static const record::Description<R> description{
      "vo.UserScoreVO",
      {},
      {
          F{"ID", {}, "id", &R::ID},
          F{"Type", {}, "type", &R::Type},
          F{"EducationalLevel", {}, "educationalLevel", &R::EducationalLevel},
          F{"CognitioPolyclinic", {}, "cognitioPolyclinic", &R::CognitioPolyclinic},
          F{"SubjectList", {}, "subjectList", &R::SubjectList},
          F{"ProfessionalCategory", {}, "professionalCategory", &R::ProfessionalCategory},
          F{"ProfessionalCategoryChildren", {}, "professionalCategoryChildren", &R::ProfessionalCategoryChildren},
          F{"ProfessionalCategoryChildrenScore", {}, "professionalCategoryChildrenScore", &R::ProfessionalCategoryChildrenScore},
          F{"ProfessionalScore", {}, "professionalScore", &R::ProfessionalScore},
          F{"CulturalScore", {}, "culturalScore", &R::CulturalScore},
          F{"EnglishScore", {}, "englishScore", &R::EnglishScore},
          F{"ChineseScore", {}, "chineseScore", &R::ChineseScore},
          F{"Province", {}, "province", &R::Province},
          F{"State", {}, "state", &R::State},
          F{"CalculationTableName", {}, "calculationTableName", &R::CalculationTableName},
          F{"CompositeScore", {}, "compositeScore", &R::CompositeScore, {}, "综合分：按考生省份当年该专业类别的规则由文化、专业成绩折算；省份无规则时为 0"},
          F{"CreateTime", {}, "createTime", &R::CreateTime, {}, "保存时间"},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::scores
