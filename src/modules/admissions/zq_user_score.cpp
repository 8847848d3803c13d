/*
 * Describes how a score submission maps to its table row. The mapper's record reads and inserts
 * work on the struct described here, so a member missing from the list is unknown to code that
 * goes by the description. The list also holds the defaults, which for several text columns differ
 * from the empty strings a new struct starts with.
 */
#include "modules/admissions/zq_user_score.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

// Returns a reference to one shared object that lives until the program ends, so callers may keep
// it. Initialisation of the local static is thread-safe and happens on the first call.
const record::Description<ZqUserScore>& ZqUserScore::Describe() {
  using R = ZqUserScore;
  using F = record::Field<R>;
  // Entries are positional: member name, column name, camelCase name, member pointer, default,
  // label, flags. Empty braces mean that no default is given. State, Type and EducationalLevel
  // default to "1", so a score described as new counts as active by the mapper's state test.
  // CompositeScore is flagged as an optional column because older tables may lack it; keep the
  // flag as long as such tables are supported.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqUserScore",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"Type", "type", "type", &R::Type, std::string("1"), "填报类型(1-普通类 2-艺术类)"},
          F{"EducationalLevel", "educational_level", "educationalLevel", &R::EducationalLevel, std::string("1"), "学历层次(1-本科,2-专科)"},
          F{"ProfessionalCategory", "professional_category", "professionalCategory", &R::ProfessionalCategory, std::string("美术类"), "专业类别(美术类/...)"},
          F{"Subjects", "subjects", "subjects", &R::Subjects, {}, "选课"},
          F{"ProfessionalScore", "professional_score", "professionalScore", &R::ProfessionalScore, double{0}, "专业成绩分"},
          F{"CulturalScore", "cultural_score", "culturalScore", &R::CulturalScore, double{0}, "文化成绩分"},
          F{"Ranking", "ranking", "ranking", &R::Ranking, std::int64_t{0}, "位次"},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy, {}, "创建人"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "创建时间"},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy, {}, "修改人"},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime, {}, "修改时间"},
          F{"State", "state", "state", &R::State, std::string("1"), "状态(0-未使用,1-使用中)"},
          F{"Province", "province", "province", &R::Province, std::string("北京"), "高考省份"},
          F{"CognitioPolyclinic", "cognitio_polyclinic", "cognitioPolyclinic", &R::CognitioPolyclinic, {}, "文理分班(文科/理科)"},
          F{"Batch", "batch", "batch", &R::Batch, {}, "录取批次"},
          F{"EnglishScore", "english_score", "englishScore", &R::EnglishScore, double{0}, "英语成绩"},
          F{"ChineseScore", "chinese_score", "chineseScore", &R::ChineseScore, double{0}, "语文成绩"},
          F{"Yybysy", "yybysy", "yybysy", &R::Yybysy, double{0}, "音乐表演声乐"},
          F{"Yybyqy", "yybyqy", "yybyqy", &R::Yybyqy, double{0}, "音乐表演器乐"},
          F{"Yyjy", "yyjy", "yyjy", &R::Yyjy, double{0}, "音乐教育"},
          F{"Xjysdy", "xjysdy", "xjysdy", &R::Xjysdy, double{0}, "戏剧影视导演"},
          F{"Xjysby", "xjysby", "xjysby", &R::Xjysby, double{0}, "戏剧影视表演"},
          F{"Fzby", "fzby", "fzby", &R::Fzby, double{0}, "服装表演"},
          F{"ProfessionalCategoryChildren", "professional_category_children", "professionalCategoryChildren", &R::ProfessionalCategoryChildren, {}, "子级专业类别"},
          F{"KbdNum", "kbd_num", "kbdNum", &R::KbdNum, std::int64_t{0}, "可保底专业数量"},
          F{"NlqNum", "nlq_num", "nlqNum", &R::NlqNum, std::int64_t{0}, "难录取专业数量"},
          F{"KcjNum", "kcj_num", "kcjNum", &R::KcjNum, std::int64_t{0}, "可冲击专业数量"},
          F{"JwtNum", "jwt_num", "jwtNum", &R::JwtNum, std::int64_t{0}, "较稳妥专业数量"},
          F{"CalculationTableName", "calculation_table_name", "calculationTableName", &R::CalculationTableName, {}, "记录结果表名"},
          F{"CompositeScore", "composite_score", "compositeScore", &R::CompositeScore, double{0}, "综合分(省份规则折算；0: 无规则)", record::FieldFlags{.optionalColumn = true}},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
