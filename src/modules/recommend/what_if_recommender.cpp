/*
 * Answers a what-if query. List selects candidate majors for a score, lets the probability pass
 * fill in their figures, looks up the chosen schools and hands everything to ListInMemory, which
 * turns candidates into list rows, then filters, counts, sorts and cuts them. The helpers in the
 * unnamed namespace restate in C++ what the stored list does in SQL, so the two have to be changed
 * together. Order matters: the pass runs before anything reads a probability, and rounding and
 * history come last, on the cut page alone.
 */
#include "modules/recommend/what_if_recommender.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "modules/engine/history_index.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/recommend/probability_band.hpp"
#include "modules/recommend/recommend_params.hpp"

namespace modules::recommend {

namespace {

constexpr int kMaxSize = 100;

// The list's LIKE '%text%' under a case-insensitive collation, for ASCII letters.
bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values, and
  // the bytes of UTF-8 Chinese text are negative where char is signed.
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// An empty list means the filter is not set, so any value passes.
bool AnyOf(const std::vector<std::string>& values, const std::string& value) {
  return values.empty() || std::find(values.begin(), values.end(), value) != values.end();
}

// The row the list reads from the calculation table and the chosen school: the plan as stored,
// without the members the list does not select.
recommend::UserMajorDTO ListRow(const engine::SchoolMajorDTO& major, const SchoolFacts* school) {
  recommend::UserMajorDTO row;
  // Assigning through the base reference copies the MajorPlan part alone; the computed figures are
  // copied member by member below.
  static_cast<admissions::MajorPlan&>(row) = major;
  row.ChineseScoreLimitation = 0;
  row.EnglishScoreLimitation = 0;
  row.CulturalScoreLimitation = 0;
  row.ProfessionalScoreLimitation = 0;
  row.Kslx.clear();
  row.PrivateRulesEnrollProbability.clear();
  row.PrivateProbabilityOperator.clear();
  row.SchoolName.clear();
  row.EnrollProbability = major.EnrollProbability;
  row.StudentScore = major.StudentScore;
  row.ProbabilityReason = major.ProbabilityReason;
  row.ProbabilityModel = major.ProbabilityModel;
  // Taken from major, because the row's own copies of the rule and the operator were cleared
  // above.
  row.RuleUsed = major.PrivateRulesEnrollProbability;
  row.OperatorUsed = major.PrivateProbabilityOperator;
  // A candidate whose school has no facts is still turned into a row, with an empty school name,
  // and has to pass the filters like the others.
  if (school != nullptr) {
    row.SchoolName = school->SchoolName;
    row.SchoolIcon = school->SchoolIcon;
    row.Province = school->Province;
    row.SchoolNature = school->SchoolNature;
    row.InstitutionType = school->InstitutionType;
  }
  return row;
}

// The list's band filter: a band of the stored probability, or the rows not known.
bool InBand(const std::string& filter, const recommend::UserMajorDTO& row, bool withoutModel) {
  // Unknown overlaps the bands: a row with a ProbabilityReason matches the unknown word and also
  // the band its EnrollProbability falls in.
  if (filter.empty()) return true;
  if (filter == kUnknownBandWord) return withoutModel || !row.ProbabilityReason.empty();
  return filter == BandWord(BandOf(row.EnrollProbability));
}

// Adds the row to one band counter and, independently, to Unknown, so the five counters can add up
// to more than Total. Five rows, two of them with a reason, give band counters summing to 5 and
// Unknown 2.
void Count(recommend::ProbabilityCountDTO& counts, const recommend::UserMajorDTO& row,
           bool withoutModel) {
  switch (BandOf(row.EnrollProbability)) {
    case Band::Hard:
      ++counts.Hard;
      break;
    case Band::Risky:
      ++counts.Risky;
      break;
    case Band::Stable:
      ++counts.Stable;
      break;
    case Band::Safe:
      ++counts.Safe;
      break;
  }
  if (withoutModel || !row.ProbabilityReason.empty()) ++counts.Unknown;
}

// The list's ORDER BY: the key in its direction, then school code, major code and enrolment
// code ascending. Rows equal on all of them keep the candidates' order (the table breaks them by
// a random id).
bool Before(const recommend::UserMajorDTO& a, const recommend::UserMajorDTO& b,
            const RecommendQuery& query) {
  // The direction applies to the chosen key alone; a tie leaves the switch for the ascending
  // comparison below. By PlanNum descending, 5, 3, 5 becomes 5, 5, 3, with the two fives ordered
  // by school code.
  const bool asc = query.IsAscending();
  switch (query.Sort) {
    case SortKey::Probability:
      if (a.EnrollProbability != b.EnrollProbability)
        return asc ? a.EnrollProbability < b.EnrollProbability
                   : a.EnrollProbability > b.EnrollProbability;
      break;
    case SortKey::PlanNum:
      if (a.PlanNum != b.PlanNum) return asc ? a.PlanNum < b.PlanNum : a.PlanNum > b.PlanNum;
      break;
    case SortKey::SchoolCode:
      if (a.SchoolCode != b.SchoolCode)
        return asc ? a.SchoolCode < b.SchoolCode : a.SchoolCode > b.SchoolCode;
      break;
  }
  return std::tie(a.SchoolCode, a.MajorCode, a.EnrollmentCode) <
         std::tie(b.SchoolCode, b.MajorCode, b.EnrollmentCode);
}

}  // namespace

recommend::RecommendMajorPage ListInMemory(const std::vector<engine::SchoolMajorDTO>& candidates,
                                           const std::map<std::string, SchoolFacts>& schools,
                                           const std::set<std::string>& schoolNameMatches,
                                           const RecommendQuery& query) {
  recommend::RecommendMajorPage page;
  std::vector<recommend::UserMajorDTO> rows;
  // Depends on the query's category, which List copies from the score before calling here.
  const bool withoutModel = engine::IsProbabilityExemptCategory(query.ProfessionalCategory);
  for (const auto& major : candidates) {
    // The calculation rows the list reads are those of state > 0; candidates all are.
    const auto school = schools.find(major.SchoolCode);
    auto row = ListRow(major, school == schools.end() ? nullptr : &school->second);
    // A keyword hit on either side is enough: the major's name, or a school code that the name
    // lookup returned.
    if (!query.Keyword.empty() && !ContainsIgnoringCase(row.MajorName, query.Keyword) &&
        !schoolNameMatches.contains(row.SchoolCode))
      continue;
    if (!query.Batch.empty() && !SameBatch(row.Batch, query.Batch)) continue;
    if (!AnyOf(query.Provinces, row.Province) || !AnyOf(query.SchoolNatures, row.SchoolNature) ||
        !AnyOf(query.InstitutionTypes, row.InstitutionType) ||
        !AnyOf(query.MajorTypeChildren, row.MajorTypeChild))
      continue;
    // Counted before the band filter, so choosing a band changes the rows but not the totals. With
    // 30 matching rows, 8 of them Hard, the Hard filter yields at most 8 rows while Total stays
    // 30.
    ++page.Total;
    Count(page.ProbCount, row, withoutModel);
    if (InBand(query.Probability, row, withoutModel)) rows.push_back(std::move(row));
  }
  // A size below 1 becomes 20 and a size above kMaxSize is clipped: 0 gives 20, 500 gives 100.
  const auto size = static_cast<std::size_t>(query.Size < 1 ? 20 : std::min(query.Size, kMaxSize));
  const auto cut = std::min(size, rows.size());
  // Only the rows that will be returned are put in order; the unsorted rest is dropped by the
  // resize. Bounding cut by rows.size() keeps the middle iterator in range: size 20 with 7 rows
  // gives 7.
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(cut), rows.end(),
                    [&query](const auto& a, const auto& b) { return Before(a, b, query); });
  rows.resize(cut);
  page.Rows = std::move(rows);
  return page;
}

base::Result<recommend::RecommendMajorPage> WhatIfRecommender::List(
    const engine::StudentScore& score, RecommendQuery query, engine::RankTableReads& tables) const {
  if (score.ProfessionalCategory.empty()) return base::Fail("专业类型错误");
  // The query was taken by value, so these changes stay local. ListInMemory compares batches with
  // the word already removed.
  if (!query.Batch.empty()) query.Batch = WithoutBatchWord(std::move(query.Batch));
  query.ProfessionalCategory = score.ProfessionalCategory;
  query.ExamProvince = score.Province;

  db::Database& db = *db_;
  auto candidates = selector_.Select(db, score);
  if (!candidates) return candidates.error().wrap("查询专业信息失败");
  // The pass works on the candidates in place; band filter, counts and probability order all read
  // what it leaves there.
  if (auto st = pass_.Run(db, *candidates, score, tables); !st) return st.error();

  const auto keys = engine::CollectHistoryQueryKeys(*candidates);
  auto schools = schools_.FindChosen(keys.schoolCodes);
  if (!schools) return schools.error().wrap("查询院校信息失败");
  auto nameMatches = schools_.FindCodesWithSchoolNameContaining(keys.schoolCodes, query.Keyword);
  if (!nameMatches) return nameMatches.error().wrap("查询院校信息失败");

  auto page = ListInMemory(*candidates, *schools, *nameMatches, query);
  MarkProbabilityKnown(page.Rows, score.ProfessionalCategory);
  // Nothing of a what-if is stored: its figures go out rounded for people.
  for (auto& row : page.Rows) {
    // Done after banding and sorting, so a row close to a band's edge keeps the band and place of
    // its unrounded figure.
    row.EnrollProbability = engine::round(row.EnrollProbability, 1);
    row.StudentScore = engine::round(row.StudentScore, 2);
  }
  recommender_.AttachHistory(page.Rows, score.Province);
  recommender_.AttachObservedRates(page.Rows, score.Province);
  return page;
}

}  // namespace modules::recommend
