#pragma once
// A student's application forms: listing, making (by hand or generated from the
// recommendations), reading, changing, checking, putting in use and deleting them. Every call
// names the owner; another owner's form or an unknown id is "记录不存在" (404). Every write of a
// form and its entries is one transaction.
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cache/redis.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_user_score_mapper.hpp"
#include "modules/forms/form_odds_vo.hpp"
#include "modules/forms/form_plan_mapper.hpp"
#include "modules/forms/form_shape.hpp"
#include "modules/forms/student_volunteer_mapper.hpp"
#include "modules/forms/volunteer_requests.hpp"
#include "modules/forms/volunteer_vo.hpp"
#include "modules/recommend/major_recommender.hpp"
#include "modules/scores/user_score_service.hpp"

namespace modules::forms {

struct VolunteerSummaryPage {
  std::vector<forms::VolunteerSummaryVO> Forms;
  std::int64_t Total = 0;
};

// A form as its download shows it: the form with its entries, a line naming its score and where
// the form lands.
struct VolunteerExport {
  forms::VolunteerVO Form;
  std::string ScoreLine;  // e.g. "依据成绩：美术类 文科，专业 228 分，文化 480 分"
  forms::FormOddsVO Odds;
};

// Entries one form may hold: volunteer.max_entries, 96 when unset. A form of 院校专业组 holds
// at most its province rule's max_entries groups, and this many majors in all.
std::int64_t MaxVolunteerEntries();
// Forms one student may keep: volunteer.max_forms, 50 when unset.
std::int64_t MaxVolunteerForms();

class VolunteerService {
 public:
  // The score service is the process's one: it remembers the active scores it has seen.
  VolunteerService(db::Database& db, std::shared_ptr<const scores::UserScoreService> scores)
      : db_(&db), scores_(std::move(scores)), scoreMapper_(db), mapper_(db), recommender_(db) {}

  // One page of the owner's forms, newest first, with how many there are in all.
  [[nodiscard]] base::Result<VolunteerSummaryPage> List(const std::string& ownerID, long long page,
                                                        long long size) const;
  // A manual form on the active score, with the given entries (createType "1", state "0").
  [[nodiscard]] base::Result<forms::VolunteerVO> Create(
      const std::string& ownerID, const forms::SaveVolunteerRequest& req) const;
  [[nodiscard]] base::Result<forms::VolunteerVO> Get(const std::string& id,
                                                     const std::string& ownerID) const;
  // Renames and/or replaces the entries; a refused change leaves the form as it was.
  [[nodiscard]] base::Result<forms::VolunteerVO> Update(
      const std::string& id, const std::string& ownerID,
      const forms::SaveVolunteerRequest& req) const;
  [[nodiscard]] base::Result<forms::GeneratedVolunteerVO> Generate(
      const std::string& ownerID, const forms::GenerateVolunteerRequest& req) const;
  [[nodiscard]] base::Result<std::vector<forms::VolunteerAdviceVO>> Check(
      const std::string& id, const std::string& ownerID) const;
  // The form becomes the one in use; the owner's previous one becomes history.
  [[nodiscard]] base::Result<forms::VolunteerVO> Activate(const std::string& id,
                                                          const std::string& ownerID) const;
  [[nodiscard]] base::Status Delete(const std::string& id, const std::string& ownerID) const;
  [[nodiscard]] base::Result<VolunteerExport> Export(const std::string& id,
                                                     const std::string& ownerID) const;
  // Where the form lands when the province's filing rule is played out over many years.
  [[nodiscard]] base::Result<forms::FormOddsVO> Odds(const std::string& id,
                                                     const std::string& ownerID) const;

 private:
  // A stored form with what its answer and its check are made of.
  struct LoadedForm {
    forms::VolunteerVO Form;
    std::optional<admissions::ZqUserScore> Score;  // nullopt once deleted
    FormShape Shape;
    std::vector<PlanFacts> Facts;  // per entry; filled when asked for (else when grouped)
  };

  // The stored form of the owner with its entries and their bands (and groups), read on `ex`.
  [[nodiscard]] base::Result<forms::VolunteerVO> Load(db::Executor& ex, const std::string& id,
                                                      const std::string& ownerID) const;
  [[nodiscard]] base::Result<LoadedForm> LoadWithFacts(db::Executor& ex, const std::string& id,
                                                       const std::string& ownerID,
                                                       bool withFacts) const;
  // How the forms of a score of this province, category and track are made up.
  [[nodiscard]] base::Result<FormShape> ShapeOf(db::Executor& ex, const PlanScope& score) const;
  // The plan facts of each of these entries (school, major, enrollment code).
  [[nodiscard]] base::Result<std::vector<PlanFacts>> FactsFor(
      db::Executor& ex, const PlanScope& scope, const std::vector<PlanKey>& entries) const;
  // The odds of a loaded form; a grouped form also reads the recommendations of its score (the
  // given ones, when the caller has read them) for the groups' majors it does not list.
  [[nodiscard]] base::Result<forms::FormOddsVO> OddsOf(
      db::Executor& ex, const LoadedForm& loaded,
      const std::vector<admissions::ZqCalculationMajor>* recommendations = nullptr) const;
  // The form's score when it is still stored (its owner's), else nullopt.
  [[nodiscard]] base::Result<std::optional<admissions::ZqUserScore>> ScoreOf(
      const admissions::ZqVolunteer& form) const;
  // The entry rows for `req` checked against the recommendations of `score` and, on a form of
  // groups, against the groups' rules.
  [[nodiscard]] base::Result<std::vector<admissions::ZqVolunteerRecord>> ResolveEntries(
      const std::vector<forms::VolunteerEntryRequest>& req, const std::string& scoreID,
      const std::string& tableName, const FormShape& shape, const std::string& ownerID) const;
  // Inserts the form and its entries in one transaction.
  [[nodiscard]] base::Status InsertForm(admissions::ZqVolunteer& form,
                                        std::vector<admissions::ZqVolunteerRecord>& entries) const;

  db::Database* db_;
  std::shared_ptr<const scores::UserScoreService> scores_;
  admissions::ZqUserScoreMapper scoreMapper_;
  forms::StudentVolunteerMapper mapper_;
  forms::FormPlanMapper planMapper_;
  recommend::MajorRecommender recommender_;
};

}  // namespace modules::forms
