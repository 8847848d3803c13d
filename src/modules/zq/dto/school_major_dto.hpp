#pragma once
// The engine's working records: a candidate major with its history summaries, one history
// year of a major, and the query record of candidates and recommendations.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modules/user/vo/user_score_vo.hpp"
#include "modules/zq/entity/major_plan.hpp"
#include "modules/zq/entity/zq_history_major_enroll.hpp"
#include "record/description.hpp"

namespace modules::zq::dto {

// One history year of a major.
struct ZqHistoryMajorEnrollDTO {
  std::string Year;
  std::string EnrollmentCode;
  std::int64_t EnrollmentCount = 0;  // never filled
  std::string RulesEnrollProbability;
  std::string ProbabilityOperator;
  double AdmissionLine = 0;
  double ControlLine = 0;

  static const record::Description<ZqHistoryMajorEnrollDTO>& Describe();
};

// A candidate major. The described fields (the plan) are the columns of the candidate query
// (read by column label); the rest is filled by the history join and the probability pass.
struct SchoolMajorDTO : entity::MajorPlan {
  std::map<std::string, ZqHistoryMajorEnrollDTO> HistoryMajorEnrollMap;  // by year
  std::vector<entity::ZqHistoryMajorEnroll> HistoryMajorEnrollList;      // never filled
  double EnrollProbability = 0;
  double StudentScore = 0;
  double PrivateStudentScore = 0;
  double StudentConvertedScore = 0;  // never filled

  static const record::Description<SchoolMajorDTO>& Describe();
};

// Query record of candidate selection and the recommended-major query. No JSON form.
struct SchoolMajorQuery {
  int Page = 0;
  int Size = 0;
  std::string Keyword;
  std::string MajorType;
  std::string Category;
  std::string Batch;
  std::vector<std::string> MajorTypeChildren;
  std::string MainSubjects;
  std::string Probability;
  std::string ScoreId;
  std::vector<std::string> TagList;
  std::vector<std::string> SchoolNatureList;
  std::vector<std::string> AddressList;
  std::vector<std::string> KyjxList;
  std::vector<std::string> RulesEnrollProbabilityList;
  std::string LoginUserId;
  user::vo::UserScoreVO UserScoreVO;
  std::string CalculationTableName;
};

}  // namespace modules::zq::dto
