// Candidate selection, the probability pass and the calculation rows of a saved score.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "config/connections.hpp"
#include "modules/zq/mapper/zq_school_major_mapper.hpp"
#include "modules/zq/service/history_index.hpp"
#include "modules/zq/service/zq_calculation_major_service.hpp"
#include "modules/zq/service/zq_calculation_major_service_pass.hpp"

namespace modules::zq::service {

namespace {

// Year of the province control lines the pass compares with.
constexpr const char* kControlLineYear = "2026";

}  // namespace

// ---- candidate selection ----

base::Result<std::vector<dto::SchoolMajorDTO>> ZqCalculationMajorService::ListByUserQueryType(
    const std::string& professionalCategory, const std::string& cognitioPolyclinic,
    const std::vector<std::string>& professionalCategoryChildren) const {
  return ListByUserQueryType(config::DB(), professionalCategory, cognitioPolyclinic,
                             professionalCategoryChildren);
}

base::Result<std::vector<dto::SchoolMajorDTO>> ZqCalculationMajorService::ListByUserQueryType(
    db::Executor& ex, const std::string& professionalCategory,
    const std::string& cognitioPolyclinic,
    const std::vector<std::string>& /*professionalCategoryChildren: every sub-category counts*/)
    const {
  dto::SchoolMajorQuery query;
  query.MajorType = professionalCategory;
  query.Category = cognitioPolyclinic;
  auto candidates = mapper::NewZqSchoolMajorMapper().SelectSchoolMajor(ex, query);
  if (!candidates) return candidates.error();

  // One history query for all candidates, narrowed by their names and codes.
  const auto keys = CollectHistoryQueryKeys(*candidates);
  auto history = historyMajorEnrollService_.ListBySchoolCodesAndMajorNames(
      ex, keys.schoolCodes, keys.majorNames, cognitioPolyclinic, professionalCategory, keys.years);
  if (!history) return history.error();
  AttachHistory(*candidates, *history, keys.years);
  return candidates;
}

// ---- probability pass ----

base::Status ZqCalculationMajorService::CheckEnrollProbability(
    std::vector<dto::SchoolMajorDTO>& candidates, const user::vo::UserScoreVO& score) const {
  // Exempt categories never read the database, so they must not touch its handle either: a
  // process without one (a tool, a unit test) would bind a reference to nothing.
  if (IsProbabilityExemptCategory(score.ProfessionalCategory)) return {};
  return CheckEnrollProbability(config::DB(), candidates, score);
}

base::Status ZqCalculationMajorService::CheckEnrollProbability(
    db::Executor& ex, std::vector<dto::SchoolMajorDTO>& candidates,
    const user::vo::UserScoreVO& score) const {
  if (IsProbabilityExemptCategory(score.ProfessionalCategory)) return {};
  betaRecommendMajorListSetEnrollProbability(ex, candidates, score);
  return {};
}

void ZqCalculationMajorService::betaRecommendMajorListSetEnrollProbability(
    db::Executor& ex, std::vector<dto::SchoolMajorDTO>& candidates,
    const user::vo::UserScoreVO& score) const {
  if (candidates.empty()) return;
  auto lines = historyScoreControlLineService_.MapsBatchByProfessionalCategoryOfYear(
      ex, kControlLineYear, score.ProfessionalCategory, score.CognitioPolyclinic);
  if (!lines) {
    // The candidates keep their zeros and are stored as they are.
    common::Warn("加载省控线失败，本次不计算录取概率: {}", lines.error().message);
    return;
  }
  SetEnrollProbabilities(*lines, candidates, score);
}

// ---- calculation rows ----

std::string ZqCalculationMajorService::OtherScoreLimitationText(const dto::SchoolMajorDTO& major) {
  std::string text;
  if (major.ChineseScoreLimitation > 0)
    text += fmt::format("语文成绩不低于{:.1f}分,", major.ChineseScoreLimitation);
  if (major.EnglishScoreLimitation > 0)
    text += fmt::format("外语成绩不低于{:.1f}分,", major.EnglishScoreLimitation);
  if (major.CulturalScoreLimitation > 0)
    text += fmt::format("文化成绩不低于{:.1f}分,", major.CulturalScoreLimitation);
  if (major.ProfessionalScoreLimitation > 0)
    text += fmt::format("专业成绩不低于{:.1f}分,", major.ProfessionalScoreLimitation);
  if (!text.empty()) text.pop_back();  // the final ASCII comma
  return text;
}

entity::ZqCalculationMajor ZqCalculationMajorService::ToCalculationMajor(
    const dto::SchoolMajorDTO& major, const std::string& scoreID, const record::Time& createTime) {
  entity::ZqCalculationMajor r;
  static_cast<entity::MajorPlan&>(r) = major;  // the plan carries over as it is
  r.ScoreID = scoreID;
  r.StudentOldConvertedScore = major.StudentScore;
  r.StudentConvertedScore = major.StudentConvertedScore;
  r.EnrollProbability = major.EnrollProbability;
  r.CreateTime = createTime;
  r.OtherScoreLimitation = OtherScoreLimitationText(major);
  r.PrivateStudentConvertedScore = major.PrivateStudentScore;
  return r;
}

std::vector<entity::ZqCalculationMajor> ZqCalculationMajorService::ToCalculationMajors(
    const std::vector<dto::SchoolMajorDTO>& candidates, const std::string& scoreID) {
  // One time for the whole call, at the column's millisecond precision.
  const auto createTime = record::Time::FromUnixMillis(record::Time::Now().unixMillis());
  std::vector<entity::ZqCalculationMajor> records;
  records.reserve(candidates.size());
  for (const auto& major : candidates)
    records.push_back(ToCalculationMajor(major, scoreID, createTime));
  return records;
}

base::Status ZqCalculationMajorService::BatchCreateBySchoolMajorDTO(
    const std::string& tableName, const std::vector<dto::SchoolMajorDTO>& candidates,
    const std::string& scoreID) const {
  auto records = ToCalculationMajors(candidates, scoreID);
  return BatchCreate(tableName, records);
}

base::Status ZqCalculationMajorService::BatchCreateBySchoolMajorDTO(
    db::Executor& tx, const std::string& tableName,
    const std::vector<dto::SchoolMajorDTO>& candidates, const std::string& scoreID) const {
  auto records = ToCalculationMajors(candidates, scoreID);
  for (auto& rec : records) rec.ID = common::NewUUID();
  return mapper().BatchCreateOn(tx, tableName, records,
                                mapper::ZqCalculationMajorMapper::kBatchSize);
}

}  // namespace modules::zq::service
