/*
 * Serves the operations on a student's application forms by joining stored forms, scores,
 * recommendation rows and admission plans. Reads go through LoadWithFacts: Load passes on just its
 * form, while Check, Export and Odds work on with the score, shape and plan facts it gathered.
 * Create and Update turn requested codes into rows with ResolveEntries, whereas Generate picks its
 * rows from the recommender's list. Rows are prepared before the write transaction opens, and the
 * stored form is then read back for the answer. Parallel vectors of entries, plan keys, facts and
 * group keys are matched by position, so their order must be kept throughout.
 */
#include "modules/forms/volunteer_service.hpp"
#include "modules/admissions/record_states.hpp"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/id_utils.hpp"
#include "config/config.hpp"
#include "config/season.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/engine/score_limits.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/engine/subject_requirement.hpp"
#include "modules/forms/recommendation_index.hpp"
#include "modules/forms/volunteer_advice.hpp"
#include "modules/forms/volunteer_generation.hpp"
#include "modules/forms/volunteer_group_generation.hpp"
#include "modules/forms/volunteer_groups.hpp"
#include "modules/forms/volunteer_odds.hpp"
#include "modules/recommend/observed_rate.hpp"
#include "modules/recommend/probability_band.hpp"
#include "modules/recommend/recommend_params.hpp"
#include "record/time.hpp"

namespace modules::forms {

namespace {

using admissions::ZqCalculationMajor;
using admissions::ZqVolunteer;
using admissions::ZqVolunteerRecord;

constexpr std::int64_t kDefaultMaxEntries = 96;
constexpr std::int64_t kDefaultMaxForms = 50;
constexpr std::string_view kTooManyForms = "志愿单数量超过上限";

// Another owner's form or an unknown id.
base::Error FormNotFound() {
  return base::NotFound("记录不存在");
}

// "10001/101" or "10001/101/E1" when the entry names its enrollment code, comma-joined.
std::string CodesOf(const std::vector<const forms::VolunteerEntryRequest*>& entries) {
  // An item adds at least its slash, so `out` is empty only before the first one and no comma
  // leads the text. Two entries give "10001/101, 10002/205/E1".
  std::string out;
  for (const auto* e : entries) {
    if (!out.empty()) out += ", ";
    out += e->SchoolCode + "/" + e->MajorCode;
    if (!e->EnrollmentCode.empty()) out += "/" + e->EnrollmentCode;
  }
  return out;
}

// All four marks are doubles, so swapped arguments would still compile. Keep the order Chinese,
// English, cultural, professional at the call sites.
engine::StudentMarks MarksOf(double chinese, double english, double cultural, double professional) {
  return {chinese, english, cultural, professional};
}

// Copies the figures of a recommendation row into a new entry. The row's ID is kept in
// CalculationMajorID, by which Check and OddsOf later match the entry to its recommendation.
// `index` is the place on the form counted from 1, and `volunteerID` may be empty as long as the
// caller fills it in before the insert.
ZqVolunteerRecord EntryOf(const ZqCalculationMajor& row, const std::string& volunteerID,
                          std::int64_t index, std::int64_t fctj, const std::string& ownerID,
                          const record::Time& at) {
  ZqVolunteerRecord e;
  e.ID = common::GenerateStringID();
  e.VolunteerID = volunteerID;
  e.SchoolCode = row.SchoolCode;
  e.MajorCode = row.MajorCode;
  e.EnrollmentCode = row.EnrollmentCode;
  e.Indexs = index;
  e.CreateBy = ownerID;
  e.CreateTime = at;
  e.Batch = row.Batch;
  e.EnrollProbability = row.EnrollProbability;
  e.StudentConvertedScore = row.StudentOldConvertedScore;  // what the list shows
  e.Fctj = fctj;
  e.CalculationMajorID = row.ID;
  return e;
}

// A form starts out not in use whatever its origin; putting it in use is left to Activate. The ID
// is made here, before any insert, so that entries can refer to the form while they are still
// being prepared.
ZqVolunteer NewForm(std::string name, std::string scoreID, admissions::FormOrigin origin,
                    const std::string& ownerID, const record::Time& at) {
  ZqVolunteer form;
  form.ID = common::GenerateStringID();
  form.VolunteerName = std::move(name);
  form.ScoreID = std::move(scoreID);
  form.CreateType = admissions::StoredText(origin);
  form.State = admissions::StoredText(admissions::FormState::NotInUse);
  form.CreateBy = ownerID;
  form.CreateTime = at;
  return form;
}

// A converted score as people read it: at most two decimals (the engine keeps four).
double ForPeople(double score) {
  return engine::round(score, 2);
}

// The calculation table of a score; a score without one uses the season's table.
std::string TableOf(const std::string& tableName) {
  // Recommendation rows are looked up by score ID and table name, so saving, reading and checking
  // must share this fallback to reach the same rows.
  return tableName.empty() ? config::CalculationTable() : tableName;
}

// The subjects of a stored score, as the save joined them.
std::vector<std::string> SubjectsOf(const std::string& joined) {
  // Empty parts are skipped: "A,,B," gives A and B, and an empty string gives nothing. Without a
  // further comma, `end` is clamped to the length, so `start` becomes length + 1 and the loop
  // stops.
  std::vector<std::string> out;
  for (std::size_t start = 0; start <= joined.size();) {
    const auto end = std::min(joined.find(',', start), joined.size());
    if (end > start) out.push_back(joined.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Accepts any score type that has these three fields. They fill PlanScope by position, as
// province, category and track.
template <typename Score>
PlanScope ScopeOf(const Score& score) {
  return {score.Province, score.ProfessionalCategory, score.CognitioPolyclinic};
}

// `facts[i]` must belong to `entries[i]`, which FactsFor ensures by answering once per key in the
// given order. The school is part of the key, so equal group codes at two schools remain two
// groups.
std::vector<GroupKey> GroupKeysOf(const std::vector<PlanKey>& entries,
                                  const std::vector<PlanFacts>& facts) {
  std::vector<GroupKey> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    keys.push_back({std::get<0>(entries[i]), facts[i].GroupCode});
  return keys;
}

template <typename Entry>
std::vector<PlanKey> PlanKeysOf(const std::vector<Entry>& entries) {
  std::vector<PlanKey> keys;
  keys.reserve(entries.size());
  for (const auto& e : entries) keys.emplace_back(e.SchoolCode, e.MajorCode, e.EnrollmentCode);
  return keys;
}

// The pointers must not be null. ResolveEntries calls this only after it has refused requests with
// unknown majors, and Generate and OddsOf collect only rows they found.
std::vector<PlanKey> PlanKeysOf(const std::vector<const ZqCalculationMajor*>& rows) {
  std::vector<PlanKey> keys;
  keys.reserve(rows.size());
  for (const auto* r : rows) keys.emplace_back(r->SchoolCode, r->MajorCode, r->EnrollmentCode);
  return keys;
}

}  // namespace

std::int64_t MaxVolunteerForms() {
  const std::int64_t configured = config::AppConfig().Volunteer.MaxForms;
  // Zero and negative settings count as unset, so neither can block all forms or lift the limit:
  // -1 gives 50. MaxVolunteerEntries follows the same rule with 96.
  return configured > 0 ? configured : kDefaultMaxForms;
}

std::int64_t MaxVolunteerEntries() {
  const std::int64_t configured = config::AppConfig().Volunteer.MaxEntries;
  return configured > 0 ? configured : kDefaultMaxEntries;
}

base::Result<VolunteerSummaryPage> VolunteerService::List(const std::string& ownerID,
                                                          long long page, long long size) const {
  auto forms = mapper_.ListByOwner(ownerID, page, size);
  if (!forms) return forms.error().wrap("查询志愿单失败");
  auto total = mapper_.CountOfOwner(*db_, ownerID);
  if (!total) return total.error().wrap("查询志愿单失败");
  return VolunteerSummaryPage{std::move(*forms), *total};
}

// Makes a form on the owner's active score. Entries are optional, and without them the form is
// stored empty. When given, they are resolved before InsertForm runs, so a refused entry ends the
// call with nothing written. The name is required here, while Update takes an empty one as "keep
// the name".
base::Result<forms::VolunteerVO> VolunteerService::Create(
    const std::string& ownerID, const forms::SaveVolunteerRequest& req) const {
  if (req.VolunteerName.empty()) return base::Invalid("校验失败: volunteerName不能为空");
  auto score = scores_->GetActiveByID(ownerID);
  if (!score) return score.error();
  const auto at = record::Time::Now();
  ZqVolunteer form =
      NewForm(req.VolunteerName, score->ID, admissions::FormOrigin::Manual, ownerID, at);
  std::vector<ZqVolunteerRecord> entries;
  if (req.Entries) {
    auto shape = ShapeOf(*db_, ScopeOf(*score));
    if (!shape) return shape.error().wrap("查询省份规则失败");
    auto resolved = ResolveEntries(*req.Entries, score->ID, TableOf(score->CalculationTableName),
                                   *shape, ownerID);
    if (!resolved) return resolved.error();
    entries = std::move(resolved).value();
    // ResolveEntries leaves VolunteerID empty, so the rows must be tied to the form before they
    // are inserted.
    for (auto& e : entries) e.VolunteerID = form.ID;
  }
  if (auto st = InsertForm(form, entries); !st) return st.error().wrapFault("保存志愿单失败");
  return Load(*db_, form.ID, ownerID);
}

base::Result<forms::VolunteerVO> VolunteerService::Get(const std::string& id,
                                                       const std::string& ownerID) const {
  return Load(*db_, id, ownerID);
}

base::Result<forms::VolunteerVO> VolunteerService::Update(
    const std::string& id, const std::string& ownerID,
    const forms::SaveVolunteerRequest& req) const {
  auto found = mapper_.FindOfOwner(*db_, id, ownerID);
  if (!found) return found.error().wrap("查询志愿单失败");
  if (!found->has_value()) return FormNotFound();
  const ZqVolunteer& form = **found;

  std::vector<ZqVolunteerRecord> entries;
  if (req.Entries) {
    // Entries are checked against the score the form was made on, not the owner's active one. A
    // form therefore stays on its own score after the student enters a newer one.
    auto score = ScoreOf(form);
    if (!score) return score.error().wrap("查询成绩记录失败");
    const std::string table = TableOf(score->has_value() ? (*score)->CalculationTableName : "");
    // A form whose score is gone follows no province's rule.
    FormShape shape;
    if (score->has_value()) {
      auto shaped = ShapeOf(*db_, ScopeOf(**score));
      if (!shaped) return shaped.error().wrap("查询省份规则失败");
      shape = std::move(shaped).value();
    }
    auto resolved = ResolveEntries(*req.Entries, form.ScoreID, table, shape, ownerID);
    if (!resolved) return resolved.error();
    entries = std::move(resolved).value();
    for (auto& e : entries) e.VolunteerID = form.ID;
  }

  const auto at = record::Time::Now();
  auto saved = db::InTransaction(
      *db_, db::Database::Isolation::ReadCommitted, [&](db::Transaction& tx) -> base::Status {
        // The first lookup ran before the transaction and may be out of date by now. This one
        // decides whether there is still a form to write to.
        auto locked = mapper_.FindOfOwner(tx, id, ownerID, true);
        if (!locked) return locked.error();
        if (!locked->has_value()) return FormNotFound();  // deleted
        // An empty name keeps the stored one. Touch then takes the place of Rename with the same
        // owner and time, so a change of entries alone goes through it too.
        if (!req.VolunteerName.empty()) {
          if (auto st = mapper_.Rename(tx, id, req.VolunteerName, ownerID, at); !st) return st;
        } else if (auto st = mapper_.Touch(tx, id, ownerID, at); !st) {
          return st;
        }
        // Absent entries and an empty list differ: absent leaves the stored rows alone, while an
        // empty list is handed on as the new, empty set.
        if (req.Entries) return mapper_.ReplaceEntries(tx, id, entries);
        return {};
      });
  if (!saved) return saved.error().wrapFault("保存志愿单失败");
  return Load(*db_, id, ownerID);
}

// Builds a form from counts of risky, stable and safe choices. The recommender decides which
// majors qualify and in what order, the pickers choose among them, and the picks are stored in the
// order they come back. Name and counts are checked before anything is read.
base::Result<forms::GeneratedVolunteerVO> VolunteerService::Generate(
    const std::string& ownerID, const forms::GenerateVolunteerRequest& req) const {
  if (req.VolunteerName.empty()) return base::Invalid("校验失败: volunteerName不能为空");
  const auto& counts = req.Counts;
  if (counts.Risky < 0 || counts.Stable < 0 || counts.Safe < 0)
    return base::Invalid("参数错误: counts");
  const std::int64_t max = MaxVolunteerEntries();
  // Each count is held against the limit by itself before the sum is formed. With a limit of 96
  // the sum can reach 288 at most, so huge counts cannot overflow it and slip past the check.
  if (counts.Risky > max || counts.Stable > max || counts.Safe > max ||
      counts.Risky + counts.Stable + counts.Safe > max)
    return base::Invalid("志愿数量超过上限");

  auto score = scores_->GetActiveByID(ownerID);
  if (!score) return score.error();
  const std::string table = TableOf(score->CalculationTableName);
  auto shape = ShapeOf(*db_, ScopeOf(*score));
  if (!shape) return shape.error().wrap("查询省份规则失败");
  // In a province of 院校专业组 the counts are of groups.
  if (shape->Groups && counts.Risky + counts.Stable + counts.Safe > shape->MaxGroups)
    return base::Invalid(fmt::format("院校专业组数量超过上限: 最多{}个", shape->MaxGroups));

  // The majors the list shows for these filters, in its order, each once.
  namespace rec = recommend;
  rec::RecommendQuery query;
  // The picks choose from the whole filtered list, not from one page of it.
  query.AllRows = true;
  query.ScoreID = score->ID;
  query.ProfessionalCategory = score->ProfessionalCategory;
  query.CalculationTableName = table;
  query.ExamProvince = score->Province;
  query.Keyword = req.Filters.Keyword;
  query.Batch = req.Filters.Batch;
  query.Provinces = rec::SplitAnyOf(req.Filters.Province);
  query.SchoolNatures = rec::SplitAnyOf(req.Filters.SchoolNature);
  query.InstitutionTypes = rec::SplitAnyOf(req.Filters.InstitutionType);
  query.MajorTypeChildren = rec::SplitAnyOf(req.Filters.MajorTypeChild);
  auto listed = recommender_.List(std::move(query));
  if (!listed) return listed.error();
  auto rows = mapper_.FindRecommendations(score->ID, table);
  if (!rows) return rows.error().wrap("查询推荐专业失败");
  const RecommendationIndex index(*rows);
  // The list gives the order, but the entries are made from stored rows, so each listed major is
  // looked up and one without a stored row is left out. These pointers, and those in
  // `picks.Entries`, come from `rows` through `index`; both must stay in scope until the entries
  // have been copied out.
  std::vector<const ZqCalculationMajor*> bestFirst;
  bestFirst.reserve(listed->Rows.size());
  for (const auto& major : listed->Rows)
    if (const auto* row = index.Find(major.SchoolCode, major.MajorCode, major.EnrollmentCode))
      bestFirst.push_back(row);

  const auto marks = MarksOf(score->ChineseScore, score->EnglishScore, score->CulturalScore,
                             score->ProfessionalScore);
  GeneratedPicks picks;
  // For a grouped form the counts limit groups, not majors, so `max` goes along as a separate cap
  // on the entries. The plan facts supply the group code of each row, at the same position as in
  // `bestFirst`.
  if (shape->Groups) {
    const auto plans = PlanKeysOf(bestFirst);
    auto facts = FactsFor(*db_, shape->Plans, plans);
    if (!facts) return facts.error().wrap("查询招生计划失败");
    picks = PickGroupsForForm(bestFirst, GroupKeysOf(plans, *facts), counts, marks, max);
  } else {
    picks = PickForForm(bestFirst, counts, marks);
  }
  const auto at = record::Time::Now();
  ZqVolunteer form =
      NewForm(req.VolunteerName, score->ID, admissions::FormOrigin::Generated, ownerID, at);
  std::vector<ZqVolunteerRecord> entries;
  // The place is the number of entries so far plus one, so the first pick gets 1 and the second 2.
  // Fctj is 1 on every generated entry.
  entries.reserve(picks.Entries.size());
  for (const auto* row : picks.Entries)
    entries.push_back(
        EntryOf(*row, form.ID, static_cast<std::int64_t>(entries.size()) + 1, 1, ownerID, at));
  if (auto st = InsertForm(form, entries); !st) return st.error().wrapFault("保存志愿单失败");

  auto loaded = Load(*db_, form.ID, ownerID);
  if (!loaded) return loaded.error();
  forms::GeneratedVolunteerVO out;
  // Only the VolunteerVO part comes from the reload. The shortfall is known from the picks alone
  // and is not passed to the insert, so it has to be added here.
  static_cast<forms::VolunteerVO&>(out) = std::move(loaded).value();
  out.Shortfall = picks.Shortfall;
  return out;
}

// Gathers facts about the form and leaves the wording of the advice to AdviseOn. The per-entry
// facts follow the order of the form's entries. A deleted score still allows a check, but without
// subject or score-limit findings.
base::Result<std::vector<forms::VolunteerAdviceVO>> VolunteerService::Check(
    const std::string& id, const std::string& ownerID) const {
  // Subject requirements belong to the provinces' rules: with provinces off the check is as it
  // always was.
  const bool provincesOn = !config::HomeProvince().empty();
  auto loaded = LoadWithFacts(*db_, id, ownerID, provincesOn);
  if (!loaded) return loaded.error();
  auto& form = loaded->Form;

  auto activeID = scoreMapper_.ActiveIDOfUser(ownerID);
  if (!activeID) return activeID.error().wrap("查询成绩记录失败");
  const auto& score = loaded->Score;

  FormFacts facts;
  // The form counts as stale when it was made on a score other than the one active now.
  facts.StaleScore = *activeID != form.ScoreID;
  // Entries start out as meeting their limits. One whose recommendation row is gone, or whose form
  // has lost its score, therefore raises no complaint about limits.
  facts.MeetsLimits.assign(form.Entries.size(), true);
  if (form.Groups) {
    // The groups hold the entries in order.
    std::size_t next = 0;
    // Turns the groups into lists of entry positions. Groups of 2 and 3 majors become {0, 1} and
    // {2, 3, 4}, as `next` moves on by the size of each group.
    for (const auto& group : *form.Groups) {
      std::vector<std::size_t> positions(group.Majors.size());
      std::iota(positions.begin(), positions.end(), next);
      next += positions.size();
      facts.Groups.push_back(std::move(positions));
    }
  }
  // Declared outside the block because OddsOf borrows the rows further down, which saves reading
  // them a second time. It stays empty when the score is gone.
  std::optional<std::vector<ZqCalculationMajor>> recommendations;
  if (score.has_value()) {
    const auto& s = *score;
    if (provincesOn) {
      // The subjects held are worked out once and compared with each entry's plan facts. With
      // provinces off, MissingSubjects stays empty instead of holding one item per entry.
      const auto held = engine::SubjectsHeld(s.CognitioPolyclinic, SubjectsOf(s.Subjects));
      facts.MissingSubjects.reserve(form.Entries.size());
      for (const auto& f : loaded->Facts)
        facts.MissingSubjects.push_back(engine::MissingSubjects(f.SubjectRequirement, held));
    }
    auto rows = mapper_.FindRecommendations(s.ID, TableOf(s.CalculationTableName));
    if (!rows) return rows.error().wrap("查询推荐专业失败");
    recommendations = std::move(rows).value();
    // The map points into `recommendations`, so that vector must not be changed while the map is
    // in use.
    std::map<std::string, const ZqCalculationMajor*> byID;
    for (const auto& row : *recommendations) byID.emplace(row.ID, &row);
    const auto marks =
        MarksOf(s.ChineseScore, s.EnglishScore, s.CulturalScore, s.ProfessionalScore);
    for (std::size_t i = 0; i < form.Entries.size(); ++i) {
      const auto it = byID.find(form.Entries[i].CalculationMajorID);
      if (it != byID.end())
        facts.MeetsLimits[i] = engine::MeetsScoreLimits(it->second->OtherScoreLimitation, marks);
    }
  }
  // Must come before the entries are moved into `facts` below. OddsOf reads them through `loaded`,
  // and after the move it would no longer find them there.
  auto odds = OddsOf(*db_, *loaded, recommendations ? &*recommendations : nullptr);
  if (!odds) return odds.error();
  facts.Slide = SlideFigure{odds->SlideProbability, odds->FormRule, odds->Draws};
  facts.Entries = std::move(form.Entries);
  return AdviseOn(facts);
}

base::Result<forms::VolunteerVO> VolunteerService::Activate(const std::string& id,
                                                            const std::string& ownerID) const {
  auto activated = db::InTransaction(
      *db_, db::Database::Isolation::ReadCommitted, [&](db::Transaction& tx) -> base::Status {
        // One student's activations run one after the other, so one form at most stays in use.
        if (auto st = scoreMapper_.LockOwner(tx, ownerID); !st) return st;
        // The lookup follows the owner's lock, so it sees what an earlier activation of the same
        // student has committed. InsertForm also takes that lock first; Update and Delete work on
        // a single form and go without it.
        auto found = mapper_.FindOfOwner(tx, id, ownerID, true);
        if (!found) return found.error();
        if (!found->has_value()) return FormNotFound();
        return mapper_.Activate(tx, id, ownerID, record::Time::Now());
      });
  if (!activated) return activated.error().wrapFault("启用志愿单失败");
  return Load(*db_, id, ownerID);
}

// Looks the form up and deletes it in one transaction. When there is no such form the answer is
// FormNotFound, so repeating a delete is reported as an error rather than as success.
base::Status VolunteerService::Delete(const std::string& id, const std::string& ownerID) const {
  auto deleted = db::InTransaction(*db_, db::Database::Isolation::ReadCommitted,
                                   [&](db::Transaction& tx) -> base::Status {
                                     auto found = mapper_.FindOfOwner(tx, id, ownerID, true);
                                     if (!found) return found.error();
                                     if (!found->has_value()) return FormNotFound();
                                     return mapper_.Delete(tx, id);
                                   });
  if (!deleted) return deleted.error().wrapFault("删除志愿单失败");
  return {};
}

base::Result<VolunteerExport> VolunteerService::Export(const std::string& id,
                                                       const std::string& ownerID) const {
  auto loaded = LoadWithFacts(*db_, id, ownerID, false);
  if (!loaded) return loaded.error();
  auto odds = OddsOf(*db_, *loaded);
  if (!odds) return odds.error();
  // The odds are computed first because the form is moved out here. The move takes only Form, so
  // `loaded->Score` can still be read for the score line below.
  VolunteerExport out{std::move(loaded->Form), {}, std::move(odds).value()};
  if (!loaded->Score.has_value()) {
    // With the score deleted, the ID kept on the form is all that is left to name it by.
    out.ScoreLine = "依据成绩：" + out.Form.ScoreID + "（已删除）";
    return out;
  }
  const auto& s = *loaded->Score;
  out.ScoreLine =
      fmt::format("依据成绩：{} {}，专业 {} 分，文化 {} 分（成绩ID {}）", s.ProfessionalCategory,
                  s.CognitioPolyclinic, s.ProfessionalScore, s.CulturalScore, s.ID);
  return out;
}

base::Result<forms::FormOddsVO> VolunteerService::Odds(const std::string& id,
                                                       const std::string& ownerID) const {
  auto loaded = LoadWithFacts(*db_, id, ownerID, false);
  if (!loaded) return loaded.error();
  return OddsOf(*db_, *loaded);
}

// Plays the filing rule out over the form. Ungrouped forms, forms without a score and categories
// without a model need only their own entries. For the others it also collects, per group, the
// probabilities of majors the student did not list. Without `recommendations` it reads them
// itself.
base::Result<forms::FormOddsVO> VolunteerService::OddsOf(
    db::Executor& ex, const LoadedForm& loaded,
    const std::vector<ZqCalculationMajor>* recommendations) const {
  const auto& form = loaded.Form;
  const FilingRule rule = FilingRuleOf(loaded.Shape.FormRule);
  // Only a group takes a student through majors the form does not list, and only through
  // assessed ones (a category without a model has none).
  if (!form.Groups || !loaded.Score.has_value() ||
      engine::IsProbabilityExemptCategory(loaded.Score->ProfessionalCategory))
    return OddsOfForm(form, rule);
  const auto& score = *loaded.Score;
  // Holds the rows when the caller gave none. It must live as long as `recommendations` and
  // `others`, which point into it.
  std::vector<ZqCalculationMajor> read;
  if (recommendations == nullptr) {
    auto rows = mapper_.FindRecommendations(score.ID, TableOf(score.CalculationTableName));
    if (!rows) return rows.error().wrap("查询推荐专业失败");
    read = std::move(rows).value();
    recommendations = &read;
  }
  // The assessed recommendations of the form's schools that are no entry of it, by group.
  std::set<std::string> schools, entered;
  // Suppose a school on the form has five recommended majors, two of them entered and one carrying
  // a reason for having no probability. Two then remain in `others`.
  for (const auto& group : *form.Groups) schools.insert(group.SchoolCode);
  for (const auto& e : form.Entries) entered.insert(e.CalculationMajorID);
  std::vector<const ZqCalculationMajor*> others;
  for (const auto& row : *recommendations)
    if (schools.count(row.SchoolCode) && !entered.count(row.ID) && row.ProbabilityReason.empty())
      others.push_back(&row);
  const auto plans = PlanKeysOf(others);
  auto facts = FactsFor(ex, loaded.Shape.Plans, plans);
  if (!facts) return facts.error().wrap("查询招生计划失败");
  const auto keys = GroupKeysOf(plans, *facts);
  // Rows were chosen by school, which is wider than by group, because a row's group is known only
  // from its plan. Those in groups the form does not have end up here too, but are never looked up
  // below.
  std::map<GroupKey, std::vector<double>> byGroup;
  for (std::size_t i = 0; i < others.size(); ++i)
    byGroup[keys[i]].push_back(others[i]->EnrollProbability);
  std::vector<std::vector<double>> unlisted;
  // One list per group of the form, in the same order. A group with nothing unlisted gets an empty
  // list, as skipping it would shift the later ones onto the wrong groups.
  for (const auto& group : *form.Groups) {
    const auto it = byGroup.find({group.SchoolCode, group.GroupCode});
    unlisted.push_back(it == byGroup.end() ? std::vector<double>{} : it->second);
  }
  return OddsOfForm(form, rule, unlisted);
}

base::Result<forms::VolunteerVO> VolunteerService::Load(db::Executor& ex, const std::string& id,
                                                        const std::string& ownerID) const {
  // `false` still brings the facts of a grouped form, so its groups are filled in either way.
  auto loaded = LoadWithFacts(ex, id, ownerID, false);
  if (!loaded) return loaded.error();
  return std::move(loaded->Form);
}

// The steps build on one another: the form names its score, the score names the table for the
// entries and the scope for the shape, and the shape tells whether plan facts are needed. A
// missing score is no error; the form then comes back with its entries, a default shape and no
// groups.
base::Result<VolunteerService::LoadedForm> VolunteerService::LoadWithFacts(
    db::Executor& ex, const std::string& id, const std::string& ownerID, bool withFacts) const {
  auto found = mapper_.FindOfOwner(ex, id, ownerID);
  if (!found) return found.error().wrap("查询志愿单失败");
  if (!found->has_value()) return FormNotFound();
  LoadedForm loaded;
  auto& out = loaded.Form;
  // Fills the stored part of the answer. ScoreOf needs it in place, since it looks the score up by
  // the ScoreID and CreateBy set here.
  static_cast<ZqVolunteer&>(out) = std::move(**found);
  auto score = ScoreOf(out);
  if (!score) return score.error().wrap("查询成绩记录失败");
  loaded.Score = std::move(score).value();
  auto entries = mapper_.FindEntries(
      ex, id, TableOf(loaded.Score.has_value() ? loaded.Score->CalculationTableName : ""));
  if (!entries) return entries.error().wrap("查询志愿失败");
  // The stored calculation row says whether its probability was assessed (a score of a category
  // without a model, saved before rows kept their reason, has none of its own).
  const bool withoutModel = loaded.Score.has_value() &&
                            engine::IsProbabilityExemptCategory(loaded.Score->ProfessionalCategory);
  // An empty reason means the probability was assessed. The missing reason is therefore filled in
  // first; otherwise an entry of a category without a model would pass as known and be given a
  // band.
  for (auto& e : *entries) {
    if (withoutModel && e.ProbabilityReason.empty())
      e.ProbabilityReason = engine::reason::kCategoryWithoutModel;
    e.ProbabilityKnown = e.ProbabilityReason.empty();
    if (!e.ProbabilityKnown) e.ProbabilityModel.clear();
    // The band is taken from the full probability, before the rounding below. Rounded first, 79.96
    // would be read as 80.0 and could land in a different band.
    e.Band = e.ProbabilityKnown
                 ? std::string(recommend::BandWord(recommend::BandOf(e.EnrollProbability)))
                 : std::string();
    e.EnrollProbability = engine::round(e.EnrollProbability, 1);
    e.StudentConvertedScore = ForPeople(e.StudentConvertedScore);
  }
  // As on the list, an extra: without the backtests the entries go out without the rates. A
  // form whose score is gone is read as of the home province.
  if (auto rates = recommend::LoadObservedRates(
          ex, loaded.Score.has_value() ? loaded.Score->Province : std::string());
      rates && !rates->empty()) {
    // Every stored probability is the line model's.
    for (auto& e : *entries) recommend::SetObserved(e, *rates, e.ProbabilityModel);
  }
  out.Entries = std::move(*entries);

  // A form whose score is gone follows no province's rule: it shows its entries alone.
  if (!loaded.Score.has_value()) return loaded;
  auto shape = ShapeOf(ex, ScopeOf(*loaded.Score));
  if (!shape) return shape.error().wrap("查询省份规则失败");
  loaded.Shape = std::move(shape).value();
  out.FormUnit = loaded.Shape.Unit;
  // Ungrouped forms skip the plan query unless the caller asks for facts. Facts is then empty, so
  // code that needs one per entry must pass `withFacts` as true, as Check does when provinces are
  // on.
  if (!withFacts && !loaded.Shape.Groups) return loaded;
  const auto plans = PlanKeysOf(out.Entries);
  auto facts = FactsFor(ex, loaded.Shape.Plans, plans);
  if (!facts) return facts.error().wrap("查询招生计划失败");
  loaded.Facts = std::move(facts).value();
  if (loaded.Shape.Groups) out.Groups = GroupEntries(out.Entries, GroupKeysOf(plans, loaded.Facts));
  return loaded;
}

base::Result<FormShape> VolunteerService::ShapeOf(db::Executor& ex, const PlanScope& score) const {
  return ShapeOfForms(ex, score, MaxVolunteerEntries());
}

// Answers with exactly one item per entry, in the given order. The plans are read by school in one
// call and then matched on the full key. An entry without a plan gets default facts, so such
// entries of one school share the same group key.
base::Result<std::vector<PlanFacts>> VolunteerService::FactsFor(
    db::Executor& ex, const PlanScope& scope, const std::vector<PlanKey>& entries) const {
  std::vector<std::string> schools;
  schools.reserve(entries.size());
  for (const auto& e : entries) schools.push_back(std::get<0>(e));
  auto byPlan = planMapper_.FactsOf(ex, scope, schools);
  if (!byPlan) return byPlan.error();
  std::vector<PlanFacts> out;
  out.reserve(entries.size());
  for (const auto& e : entries) {
    const auto it = byPlan->find(e);
    out.push_back(it == byPlan->end() ? PlanFacts{} : it->second);
  }
  return out;
}

base::Result<std::optional<admissions::ZqUserScore>> VolunteerService::ScoreOf(
    const ZqVolunteer& form) const {
  return scoreMapper_.FindByIDOfUser(form.ScoreID, form.CreateBy);
}

// Checks the cheap rules first, then that each major is recommended, that none is repeated and, on
// a grouped form, that the layout holds. It writes nothing. The rows come back in request order,
// numbered from 1, with VolunteerID still empty for the caller to set.
base::Result<std::vector<ZqVolunteerRecord>> VolunteerService::ResolveEntries(
    const std::vector<forms::VolunteerEntryRequest>& req, const std::string& scoreID,
    const std::string& tableName, const FormShape& shape, const std::string& ownerID) const {
  if (static_cast<std::int64_t>(req.size()) > MaxVolunteerEntries())
    return base::Invalid("志愿数量超过上限");
  for (const auto& e : req)
    if (e.Fctj != 0 && e.Fctj != 1) return base::Invalid("参数错误: fctj");

  auto rows = mapper_.FindRecommendations(scoreID, tableName);
  if (!rows) return rows.error().wrap("查询推荐专业失败");
  const RecommendationIndex index(*rows);

  std::vector<const ZqCalculationMajor*> chosen;
  std::vector<const forms::VolunteerEntryRequest*> unknown;
  for (const auto& e : req) {
    const auto* row = index.Find(e.SchoolCode, e.MajorCode, e.EnrollmentCode);
    if (row == nullptr) unknown.push_back(&e);
    // A null is kept as well, so that `chosen[i]` stays matched to `req[i]`. All unknown majors
    // are collected to be named in one message, and past the check below no pointer is null.
    chosen.push_back(row);
  }
  if (!unknown.empty()) return base::Invalid("志愿专业不在推荐列表中: " + CodesOf(unknown));

  std::set<const ZqCalculationMajor*> seen;
  std::vector<const forms::VolunteerEntryRequest*> repeated;
  // Compares the rows found, not the codes sent, so two spellings that lead to the same row count
  // as a repeat. For A, B, A only the third entry is reported.
  for (std::size_t i = 0; i < req.size(); ++i)
    if (!seen.insert(chosen[i]).second) repeated.push_back(&req[i]);
  if (!repeated.empty()) return base::Invalid("志愿重复: " + CodesOf(repeated));

  if (shape.Groups) {
    const auto plans = PlanKeysOf(chosen);
    auto facts = FactsFor(*db_, shape.Plans, plans);
    if (!facts) return facts.error().wrap("查询招生计划失败");
    std::vector<std::int64_t> fctj;
    fctj.reserve(req.size());
    for (const auto& e : req) fctj.push_back(e.Fctj);
    if (auto st = CheckGroupLayout(GroupKeysOf(plans, *facts), fctj, shape.MaxGroups); !st)
      return st.error();
  }

  const auto at = record::Time::Now();
  std::vector<ZqVolunteerRecord> out;
  out.reserve(req.size());
  for (std::size_t i = 0; i < req.size(); ++i)
    out.push_back(
        EntryOf(*chosen[i], "", static_cast<std::int64_t>(i) + 1, req[i].Fctj, ownerID, at));
  return out;
}

base::Status VolunteerService::InsertForm(ZqVolunteer& form,
                                          std::vector<ZqVolunteerRecord>& entries) const {
  return db::InTransaction(*db_, db::Database::Isolation::ReadCommitted,
                           [&](db::Transaction& tx) -> base::Status {
                             // Under the owner's lock, so two forms made at once cannot both pass
                             // the limit.
                             if (auto st = scoreMapper_.LockOwner(tx, form.CreateBy); !st)
                               return st;
                             auto count = mapper_.CountOfOwner(tx, form.CreateBy);
                             if (!count) return count.error();
                             // The form about to be added is not yet counted, hence `>=`: with a
                             // limit of 50, an owner with 49 forms may add one and an owner with
                             // 50 may not.
                             if (*count >= MaxVolunteerForms())
                               return base::Conflict(std::string(kTooManyForms));
                             if (auto st = mapper_.Insert(tx, form); !st) return st;
                             return mapper_.ReplaceEntries(tx, form.ID, entries);
                           });
}

}  // namespace modules::forms
