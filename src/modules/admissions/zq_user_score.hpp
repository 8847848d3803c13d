/*
 * Declares the row type that the score mapper reads, inserts and deletes, with its table name and
 * field description.
 */
#pragma once
// One score submission of a student; state "1" marks the student's active score.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqUserScore {
  std::string ID;
  std::string Type;
  std::string EducationalLevel;
  std::string ProfessionalCategory;
  std::string Subjects;
  double ProfessionalScore = 0;
  double CulturalScore = 0;
  std::int64_t Ranking = 0;
  // Owner of the score: the mapper's per-user queries compare this column with the user id.
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  // Empty in a new struct; the description supplies "1" as the default.
  std::string State;
  std::string Province;
  std::string CognitioPolyclinic;
  std::string Batch;
  double EnglishScore = 0;
  double ChineseScore = 0;
  double Yybysy = 0;
  double Yybyqy = 0;
  double Yyjy = 0;
  double Xjysdy = 0;
  double Xjysby = 0;
  double Fzby = 0;
  std::string ProfessionalCategoryChildren;
  std::int64_t KbdNum = 0;
  std::int64_t NlqNum = 0;
  std::int64_t KcjNum = 0;
  std::int64_t JwtNum = 0;
  // Table that holds this score's calculation rows. When it is empty, deleting the score skips
  // that table.
  std::string CalculationTableName;
  double CompositeScore = 0;  // newer, optional column; 0: no composite rule applied

  static constexpr std::string_view TableName() { return "zq_user_score"; }
  static const record::Description<ZqUserScore>& Describe();
};

}  // namespace modules::admissions
