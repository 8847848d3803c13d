#pragma once
// A student's application forms: listing, making (by hand or generated from the
// recommendations), reading, changing, checking, putting in use and deleting them. Every call
// names the owner; another owner's form or an unknown id is "记录不存在" (404). Every write of a
// form and its entries is one transaction.
#include <string>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "cache/redis.hpp"
#include "db/database.hpp"
#include "modules/user/service/user_score_service.hpp"
#include "modules/user/vo/volunteer_vo.hpp"
#include "modules/zq/dto/volunteer_requests.hpp"
#include "modules/zq/mapper/student_volunteer_mapper.hpp"
#include "modules/zq/mapper/zq_user_score_mapper.hpp"
#include "modules/zq/recommend/major_recommender.hpp"

namespace modules::user::service {

// A refused request (400, 404) or a failed one (500; a store outage still answers 503).
struct VolunteerFailure {
  int Status = 500;
  base::Error Error;
};
template <typename T>
using VolunteerOutcome = std::variant<T, VolunteerFailure>;

// A form as its download shows it: the form with its entries and a line naming its score.
struct VolunteerExport {
  vo::VolunteerVO Form;
  std::string ScoreLine;  // e.g. "依据成绩：美术类 文科，专业 228 分，文化 480 分"
};

// Entries one form may hold: volunteer.max_entries, 96 when unset.
std::int64_t MaxVolunteerEntries();

class VolunteerService {
 public:
  VolunteerService(db::Database& db, cache::Redis& redis)
      : db_(&db),
        scores_(NewUserScoreService(db, redis)),
        scoreMapper_(db),
        mapper_(db),
        recommender_(db) {}

  [[nodiscard]] VolunteerOutcome<std::vector<vo::VolunteerSummaryVO>> List(
      const std::string& ownerID) const;
  // A manual form on the active score, with the given entries (createType "1", state "0").
  [[nodiscard]] VolunteerOutcome<vo::VolunteerVO> Create(
      const std::string& ownerID, const zq::dto::SaveVolunteerRequest& req) const;
  [[nodiscard]] VolunteerOutcome<vo::VolunteerVO> Get(const std::string& id,
                                                      const std::string& ownerID) const;
  // Renames and/or replaces the entries; a refused change leaves the form as it was.
  [[nodiscard]] VolunteerOutcome<vo::VolunteerVO> Update(
      const std::string& id, const std::string& ownerID,
      const zq::dto::SaveVolunteerRequest& req) const;
  [[nodiscard]] VolunteerOutcome<vo::GeneratedVolunteerVO> Generate(
      const std::string& ownerID, const zq::dto::GenerateVolunteerRequest& req) const;
  [[nodiscard]] VolunteerOutcome<std::vector<vo::VolunteerAdviceVO>> Check(
      const std::string& id, const std::string& ownerID) const;
  // The form becomes the one in use; the owner's previous one becomes history.
  [[nodiscard]] VolunteerOutcome<vo::VolunteerVO> Activate(const std::string& id,
                                                           const std::string& ownerID) const;
  [[nodiscard]] VolunteerOutcome<std::monostate> Delete(const std::string& id,
                                                        const std::string& ownerID) const;
  [[nodiscard]] VolunteerOutcome<VolunteerExport> Export(const std::string& id,
                                                         const std::string& ownerID) const;

 private:
  // The stored form of the owner with its entries and their bands, read on `ex`.
  [[nodiscard]] VolunteerOutcome<vo::VolunteerVO> Load(db::Executor& ex, const std::string& id,
                                                       const std::string& ownerID) const;
  // The form's score when it is still stored (its owner's), else nullopt.
  [[nodiscard]] base::Result<std::optional<zq::entity::ZqUserScore>> ScoreOf(
      const zq::entity::ZqVolunteer& form) const;
  // The entry rows for `req` checked against the recommendations of `score`.
  [[nodiscard]] VolunteerOutcome<std::vector<zq::entity::ZqVolunteerRecord>> ResolveEntries(
      const std::vector<zq::dto::VolunteerEntryRequest>& req, const std::string& scoreID,
      const std::string& tableName, const std::string& ownerID) const;
  // Inserts the form and its entries in one transaction.
  [[nodiscard]] base::Status InsertForm(zq::entity::ZqVolunteer& form,
                                        std::vector<zq::entity::ZqVolunteerRecord>& entries) const;

  db::Database* db_;
  UserScoreService scores_;
  zq::mapper::ZqUserScoreMapper scoreMapper_;
  zq::mapper::StudentVolunteerMapper mapper_;
  zq::recommend::MajorRecommender recommender_;
};

}  // namespace modules::user::service
