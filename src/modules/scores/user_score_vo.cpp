/*
 * Maps the members of the score view to the JSON keys used when it is written, so the view needs
 * no serialisation code of its own. Some entries also carry a text saying what the value means and
 * when it is 0 or empty.
 */
#include "modules/scores/user_score_vo.hpp"

namespace modules::scores {

// The description is built on the first call, which C++ makes thread-safe, and lives until the
// program ends, so callers may keep the reference. The compiler checks the member pointers, but
// not completeness: a member added to the struct without an entry here is silently absent from the
// description.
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
          F{"Ranking", {}, "ranking", &R::Ranking, {}, "位次：成绩在考生省份招生年份一分一段表（同科类、同专业类别，按省份排位所用的分数：有综合分时为综合分，否则为文化成绩）中的累计人数；没有该表时为 0"},
          F{"EquivalentScores", {}, "equivalentScores", &R::EquivalentScores, {}, "等位分：每个历史年份中与该位次相同的分数（在该年一分一段表的相邻两行之间按累计人数插值，保留两位小数），年份从新到旧；没有该年表格的年份不列出，位次为 0 时为空对象"},
          F{"CreateTime", {}, "createTime", &R::CreateTime, {}, "保存时间"},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::scores
