#pragma once
#include "modules/zq/mapper/zq_calculation_major_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"
// probability engine
#include "modules/user/vo/user_score_vo.hpp"
#include "modules/zq/dto/school_major_dto.hpp"
#include "modules/zq/service/zq_history_major_enroll_service.hpp"
#include "modules/zq/engine/control_lines.hpp"
#include "record/time.hpp"

namespace modules::zq::service {

// Ids and delegation for the calculation rows.
// The probability engine adds its operations here; the score intake writes a score's rows through
// BatchCreate with the score's calculation table name.
class ZqCalculationMajorService : public GenericService<mapper::ZqCalculationMajorMapper> {
 public:
  using GenericService::GenericService;

  // ---- recommendations (zq_calculation_major_recommend.cpp) ----
  // One page of the score's recommended majors with the total and band counts, each row with its
  // history of the last two years. Fails with "专业类型错误" when the score has no professional
  // category.
  [[nodiscard]] base::Result<dto::RecommendMajorPage> RecommendMajorList(
      dto::SchoolMajorQuery query) const;
  // Attaches the history of the last two years to every row with one query. Never fails: when
  // the history cannot be read the rows keep no map at all.
  base::Status UserMajorDTOGetHistory(std::vector<dto::UserMajorDTO>& rows) const;
  // ---- end recommendations ----

  // ---- probability engine (zq_calculation_major_service_engine.cpp) ----
  // Overloads taking an executor run on it (the score save's transaction); the others on the
  // shared handle.

  // Candidates of a professional category and subject track, each with its history by year:
  // two queries in all. The sub-categories do not narrow the candidates.
  [[nodiscard]] base::Result<std::vector<dto::SchoolMajorDTO>> ListByUserQueryType(
      const std::string& professionalCategory, const std::string& cognitioPolyclinic,
      const std::vector<std::string>& professionalCategoryChildren) const;
  [[nodiscard]] base::Result<std::vector<dto::SchoolMajorDTO>> ListByUserQueryType(
      db::Executor& ex, const std::string& professionalCategory,
      const std::string& cognitioPolyclinic,
      const std::vector<std::string>& professionalCategoryChildren) const;

  // Fills probability and converted scores of the candidates in place; performance and music
  // students get none. Never fails: a failed control-line read leaves the candidates as they are.
  base::Status CheckEnrollProbability(std::vector<dto::SchoolMajorDTO>& candidates,
                                      const user::vo::UserScoreVO& score) const;
  base::Status CheckEnrollProbability(db::Executor& ex,
                                      std::vector<dto::SchoolMajorDTO>& candidates,
                                      const user::vo::UserScoreVO& score) const;
  // The per-major loop of the pass, with this year's control lines loaded once.
  void betaRecommendMajorListSetEnrollProbability(db::Executor& ex,
                                                  std::vector<dto::SchoolMajorDTO>& candidates,
                                                  const user::vo::UserScoreVO& score) const;

  // One calculation row per candidate, in order, all with one create time and fresh UUIDs,
  // 100 rows per INSERT into `tableName` (the default table when empty).
  base::Status BatchCreateBySchoolMajorDTO(const std::string& tableName,
                                           const std::vector<dto::SchoolMajorDTO>& candidates,
                                           const std::string& scoreID) const;
  // Same inside the caller's transaction.
  base::Status BatchCreateBySchoolMajorDTO(db::Executor& tx, const std::string& tableName,
                                           const std::vector<dto::SchoolMajorDTO>& candidates,
                                           const std::string& scoreID) const;

  // The calculation record of one candidate (no id yet).
  static entity::ZqCalculationMajor ToCalculationMajor(const dto::SchoolMajorDTO& major,
                                                       const std::string& scoreID,
                                                       const record::Time& createTime);
  // "语文成绩不低于90.0分,文化成绩不低于400.0分": the minimums above 0, comma-joined.
  static std::string OtherScoreLimitationText(const dto::SchoolMajorDTO& major);

 private:
  static std::vector<entity::ZqCalculationMajor> ToCalculationMajors(
      const std::vector<dto::SchoolMajorDTO>& candidates, const std::string& scoreID);

  ZqHistoryMajorEnrollService historyMajorEnrollService_ = NewZqHistoryMajorEnrollService();
  ZqHistoryScoreControlLineService historyScoreControlLineService_ =
      NewZqHistoryScoreControlLineService();
  // ---- end probability engine ----
};

inline ZqCalculationMajorService NewZqCalculationMajorService() {
  return ZqCalculationMajorService(mapper::NewZqCalculationMajorMapper());
}

}  // namespace modules::zq::service
