/*
 * Answers one page of a score's recommended majors and the values its filters can take. The page
 * is read first, then its rows are marked as known or unknown, and only then do observed rates,
 * the notice and the history follow. A failed page or notice query ends the call with its error,
 * whereas rates and history are extras whose failure leaves the rows without them. Both entry
 * points share the same rule for the notice of an empty list.
 */
#include "modules/recommend/major_recommender.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "config/config.hpp"
#include "config/season.hpp"
#include "modules/engine/history_index.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/recommend/observed_rate.hpp"
#include "modules/recommend/probability_band.hpp"
#include "modules/recommend/recommend_params.hpp"
#include "record/time.hpp"

namespace modules::recommend {

// Counts down from the season's newest year: with 2024 in front and three years configured the
// result is 2024, 2023, 2022. The season list must not be empty and its first entry must be a
// number.
std::vector<std::string> ListHistoryYears() {
  const std::vector<std::string> season = config::HistoryYears();
  const std::int64_t configured = config::AppConfig().Recommend.HistoryYears;
  // The cap of 50 is applied in 64 bits, before the narrowing to int. Zero or a negative setting
  // falls back to as many years as the season lists.
  const int count = configured > 0 ? static_cast<int>(std::min<std::int64_t>(configured, 50))
                                   : static_cast<int>(season.size());
  const int newest = std::stoi(season.front());
  std::vector<std::string> years;
  for (int i = 0; i < count; ++i) years.push_back(std::to_string(newest - i));
  return years;
}

base::Result<recommend::RecommendMajorPage> MajorRecommender::List(RecommendQuery query) const {
  if (query.ProfessionalCategory.empty()) return base::Fail("专业类型错误");
  // Done before the page is read, so the mapper gets the rewritten batch; this is why the query is
  // taken by value.
  if (!query.Batch.empty()) query.Batch = WithoutBatchWord(std::move(query.Batch));

  auto page = mapper_.FindPage(query);
  if (!page) return page.error();
  // Must run before the observed rates are attached: it sets the band and clears the model of
  // unknown rows, and the rates are looked up by those two.
  MarkProbabilityKnown(page->Rows, query.ProfessionalCategory);
  AttachObservedRates(page->Rows, query.ExamProvince);
  // The total decides, not the rows of this page, so a page past the end of a filled list gets no
  // notice. The variable declared here is still in scope in the else branch, where its text is
  // moved out.
  if (auto notice = NoticeFor(query, page->Total); !notice) {
    return notice.error();
  } else {
    page->Notice = std::move(*notice);
  }

  const auto start = std::chrono::steady_clock::now();
  AttachHistory(page->Rows, query.ExamProvince);
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - start);
  // Like the timing block: a failed write to standard output is not the query's failure.
  const std::string line = fmt::format("  历史数据查询耗时：{}\n", record::FormatDuration(elapsed));
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return page;
}

base::Result<recommend::MajorFilterOptions> MajorRecommender::FilterOptions(
    const RecommendQuery& query) const {
  auto options = mapper_.FindFilterOptions(query.ScoreID, query.CalculationTableName);
  if (!options) return options.error();
  // The batch list stands for whether the score has rows at all; 0 or 1 is enough because the
  // notice only tests for more than zero.
  auto notice = NoticeFor(query, options->Batch.empty() ? 0 : 1);
  if (!notice) return notice.error();
  options->Notice = std::move(*notice);
  return options;
}

base::Result<std::string> MajorRecommender::NoticeFor(const RecommendQuery& query,
                                                      std::int64_t rows) const {
  // Only an empty list asks: a list with rows has plans.
  if (rows > 0) return std::string();
  // A province without any plan says so rather than blame the category.
  auto provinceHasPlans = mapper_.ProvinceHasPlans(query.ExamProvince);
  if (!provinceHasPlans) return provinceHasPlans.error().wrap("查询招生计划失败");
  if (!*provinceHasPlans) return std::string(recommend::kNoProvincePlansNotice);
  // Reached only when the province has plans, so a missing category is reported for that province
  // alone.
  auto hasPlans = mapper_.HasPlansOf(query.ProfessionalCategory, query.ExamProvince);
  if (!hasPlans) return hasPlans.error().wrap("查询招生计划失败");
  // Plans exist but the list is empty for some other reason: that gets no notice.
  return *hasPlans ? std::string() : std::string(recommend::kNoPlansNotice);
}

void MajorRecommender::AttachHistory(std::vector<recommend::UserMajorDTO>& rows,
                                     const std::string& examProvince) const {
  if (rows.empty()) return;

  const auto schoolMajors = engine::CollectSchoolMajorPairs(rows);
  // The same years go to the query and to the attaching step, so both work on one set.
  const std::vector<std::string> years = ListHistoryYears();
  // The first row's category and major type stand for the whole page (one score, one category).
  auto history = history_.SelectUsableOfPairs(*db_, schoolMajors, rows.front().Category,
                                              rows.front().MajorType, years, examProvince);
  // History is an extra: without it the rows still go out, with no map.
  if (!history) return;
  engine::AttachHistory(rows, *history, years);
}

void MajorRecommender::AttachObservedRates(std::vector<recommend::UserMajorDTO>& rows,
                                           const std::string& examProvince) const {
  if (rows.empty()) return;
  auto rates = LoadObservedRates(*db_, examProvince);
  // A failed read and an empty result end alike, with the rows left as they were.
  if (!rates || rates->empty()) return;
  // Every stored probability is the line model's.
  for (auto& row : rows) SetObserved(row, *rates, row.ProbabilityModel);
}

void MarkProbabilityKnown(std::vector<recommend::UserMajorDTO>& rows,
                          const std::string& professionalCategory) {
  const bool withoutModel = engine::IsProbabilityExemptCategory(professionalCategory);
  for (auto& row : rows) {
    // A reason the row already carries is kept; the category's reason only fills a blank. Filling
    // it makes the row unknown just below, which clears its model and band.
    if (withoutModel && row.ProbabilityReason.empty())
      row.ProbabilityReason = engine::reason::kCategoryWithoutModel;
    row.ProbabilityKnown = row.ProbabilityReason.empty();
    if (!row.ProbabilityKnown) row.ProbabilityModel.clear();
    // Bounds belong to the upper band: 73 is 较稳妥, 72.9 still 可冲击. An unknown row gets an empty
    // band, which later keeps it from getting an observed rate.
    row.Band = row.ProbabilityKnown ? BandWord(BandOf(row.EnrollProbability)) : "";
    row.OperatorUsed = engine::OperatorUsed(row.RuleUsed, row.OperatorUsed);
  }
}

}  // namespace modules::recommend
