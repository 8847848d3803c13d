// The recommended majors of a score: the page from the calculation table, then the history of
// the last two years for the whole page.
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "common/id_utils.hpp"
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

// History is matched by school code, major name, batch and year (not by major code).
std::string HistoryKey(const std::string& schoolCode, const std::string& majorName,
                       const std::string& batch, const std::string& year) {
  return schoolCode + "_" + majorName + "_" + batch + "_" + year;
}

dto::ZqHistoryMajorEnrollDTO Summary(const entity::ZqHistoryMajorEnroll& row) {
  dto::ZqHistoryMajorEnrollDTO d;
  d.Year = row.Year;
  d.EnrollmentCode = row.EnrollmentCode;
  d.RulesEnrollProbability = row.RulesEnrollProbability;
  d.ProbabilityOperator = row.ProbabilityOperator;
  d.AdmissionLine = row.AdmissionLine;
  d.ControlLine = row.ControlLine;
  return d;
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
  fmt::print("  历史数据查询耗时：{}\n", record::FormatDuration(elapsed));
  std::fflush(stdout);
  return page;
}

base::Status ZqCalculationMajorService::UserMajorDTOGetHistory(
    std::vector<dto::UserMajorDTO>& rows) const {
  if (rows.empty()) return {};

  std::set<std::string> majorNameSet;
  std::set<std::string> schoolCodeSet;
  for (const auto& r : rows) {
    majorNameSet.insert(r.MajorName);
    schoolCodeSet.insert(r.SchoolCode);
  }
  const std::vector<std::string> majorNames(majorNameSet.begin(), majorNameSet.end());
  const std::vector<std::string> schoolCodes(schoolCodeSet.begin(), schoolCodeSet.end());
  const std::vector<std::string> years(common::OldYearList.begin(), common::OldYearList.end());

  // The first row's category and major type stand for the whole page (one score, one category).
  auto history = historyMajorEnrollService_.ListBySchoolCodesAndMajorNames(
      schoolCodes, majorNames, rows.front().Category, rows.front().MajorType, years);
  // History is an extra: without it the rows still go out, with no map.
  if (!history) return {};

  // A later row with the same key replaces an earlier one.
  std::unordered_map<std::string, const entity::ZqHistoryMajorEnroll*> index;
  index.reserve(history->size());
  for (const auto& h : *history) index[HistoryKey(h.SchoolCode, h.MajorName, h.Batch, h.Year)] = &h;

  for (auto& r : rows) {
    std::map<std::string, dto::ZqHistoryMajorEnrollDTO> byYear;
    for (const auto& year : years) {
      const auto it = index.find(HistoryKey(r.SchoolCode, r.MajorName, r.Batch, year));
      if (it != index.end()) byYear.emplace(year, Summary(*it->second));
    }
    r.HistoryMajorEnrollMap = std::move(byYear);
  }
  return {};
}

}  // namespace modules::zq::service
