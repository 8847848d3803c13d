#pragma once
// History of majors by year, matched the way both the engine and the recommendation list match
// it: by school code, major name, batch and year — not by major code.
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modules/admissions/history_line.hpp"
#include "modules/engine/school_major_dto.hpp"

namespace modules::engine {

// The distinct major names and school codes of some rows: what the one history query narrows by.
struct HistoryQueryKeys {
  std::vector<std::string> majorNames;
  std::vector<std::string> schoolCodes;
  std::vector<std::string> years;
};

template <typename Row>
HistoryQueryKeys CollectHistoryQueryKeys(const std::vector<Row>& rows) {
  std::set<std::string> names;
  std::set<std::string> codes;
  for (const auto& r : rows) {
    names.insert(r.MajorName);
    codes.insert(r.SchoolCode);
  }
  HistoryQueryKeys keys;
  keys.majorNames.assign(names.begin(), names.end());
  keys.schoolCodes.assign(codes.begin(), codes.end());
  return keys;
}

// The distinct (school code, major name) pairs of some rows: what a history query for a few
// rows (one page) narrows by.
template <typename Row>
std::vector<std::pair<std::string, std::string>> CollectSchoolMajorPairs(
    const std::vector<Row>& rows) {
  std::set<std::pair<std::string, std::string>> pairs;
  for (const auto& r : rows) pairs.emplace(r.SchoolCode, r.MajorName);
  return {pairs.begin(), pairs.end()};
}

engine::ZqHistoryMajorEnrollDTO HistorySummary(const admissions::HistoryLine& row);

// Gives every row a map year -> summary of its history in `years` (empty when nothing matched).
// Rows of `history` that share a key overwrite one another: the last one read stands.
template <typename Row>
void AttachHistory(std::vector<Row>& rows, const std::vector<admissions::HistoryLine>& history,
                   const std::vector<std::string>& years) {
  const auto key = [](const std::string& school, const std::string& major, const std::string& batch,
                      const std::string& year) {
    return school + "_" + major + "_" + batch + "_" + year;
  };
  std::unordered_map<std::string, const admissions::HistoryLine*> index;
  index.reserve(history.size());
  for (const auto& h : history) index[key(h.SchoolCode, h.MajorName, h.Batch, h.Year)] = &h;
  for (auto& r : rows) {
    std::map<std::string, engine::ZqHistoryMajorEnrollDTO> byYear;
    for (const auto& year : years) {
      const auto it = index.find(key(r.SchoolCode, r.MajorName, r.Batch, year));
      if (it != index.end()) byYear.emplace(year, HistorySummary(*it->second));
    }
    r.HistoryMajorEnrollMap = std::move(byYear);
  }
}

}  // namespace modules::engine
