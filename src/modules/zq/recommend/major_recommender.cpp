// The recommended majors of a score: the page from the calculation table, then the history of
// the last two years for the whole page.
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "modules/zq/engine/history_index.hpp"
#include "modules/zq/service/zq_calculation_major_service.hpp"
#include "record/time.hpp"

namespace modules::zq::service {

namespace {

constexpr std::string_view kBatchWord = "批";

// "本科提前批" -> "本科提前": the list matches batches by the words around "批".
std::string WithoutBatchWord(std::string batch) {
  for (auto at = batch.find(kBatchWord); at != std::string::npos; at = batch.find(kBatchWord, at))
    batch.erase(at, kBatchWord.size());
  return batch;
}

}  // namespace

base::Result<dto::RecommendMajorPage> ZqCalculationMajorService::RecommendMajorList(
    dto::SchoolMajorQuery query) const {
  if (query.UserScoreVO.ProfessionalCategory.empty()) return base::Fail("专业类型错误");
  if (!query.Batch.empty()) query.Batch = WithoutBatchWord(std::move(query.Batch));

  auto page = mapper().FindRecommendList(std::move(query));
  if (!page) return page.error();

  const auto start = std::chrono::steady_clock::now();
  (void)UserMajorDTOGetHistory(page->Rows);
  const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now() - start);
  // Like the timing block: a failed write to standard output is not the query's failure.
  const std::string line = fmt::format("  历史数据查询耗时：{}\n", record::FormatDuration(elapsed));
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  return page;
}

base::Status ZqCalculationMajorService::UserMajorDTOGetHistory(
    std::vector<dto::UserMajorDTO>& rows) const {
  if (rows.empty()) return {};

  const auto keys = CollectHistoryQueryKeys(rows);
  // The first row's category and major type stand for the whole page (one score, one category).
  auto history = historyMajorEnrollService_.ListBySchoolCodesAndMajorNames(
      keys.schoolCodes, keys.majorNames, rows.front().Category, rows.front().MajorType, keys.years);
  // History is an extra: without it the rows still go out, with no map.
  if (!history) return {};
  AttachHistory(rows, *history, keys.years);
  return {};
}

}  // namespace modules::zq::service
