/*
 * Builds the export table in two passes: the columns first, then one row of cells per major. A
 * cell is tied to its column by position alone, so the order of the pushes in the row loop must
 * match the order in which the columns were declared. The rows arrive by value, which lets their
 * texts be moved out instead of copied.
 */
#include "modules/recommend/major_export_table.hpp"

#include <utility>

#include "modules/engine/probability_model.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/recommend/probability_band.hpp"
#include "modules/recommend/recommend_params.hpp"

namespace modules::recommend {

namespace {

namespace te = common::table_export;

// Null covers both a row without a map and a map without that year. The pointer leads into the
// row's own map, so it must not outlive the row.
const engine::ZqHistoryMajorEnrollDTO* HistoryOf(const recommend::UserMajorDTO& row,
                                                 const std::string& year) {
  if (!row.HistoryMajorEnrollMap) return nullptr;
  const auto found = row.HistoryMajorEnrollMap->find(year);
  return found == row.HistoryMajorEnrollMap->end() ? nullptr : &found->second;
}

}  // namespace

te::Table MajorExportTable(std::vector<recommend::UserMajorDTO> rows,
                           const std::vector<std::string>& years) {
  te::Table table;
  table.columns = {
      {"院校代码", 10, false}, {"院校名称", 24, false}, {"专业代码", 10, false},
      {"专业名称", 28, false}, {"批次", 12, false},     {"录取概率", 10, true},
      {"档位", 8, false},      {"折合分", 10, true},    {"计划人数", 10, true},
      {"学费", 12, false},     {"省份", 10, false},     {"办学性质", 10, false},
  };
  // With the years 2024 and 2023 the 12 fixed columns are followed by four, admission line before
  // control line in each year, and the two closing ones make 18.
  for (const auto& year : years) {
    table.columns.push_back({year + "年录取线", 13, true});
    table.columns.push_back({year + "年控制线", 13, true});
  }
  // Last, so the columns before them stay where readers of older files expect them.
  table.columns.push_back({"评估说明", 40, false});
  table.columns.push_back({"概率模型", 10, false});

  table.rows.reserve(rows.size());
  for (auto& row : rows) {
    std::vector<te::Cell> cells;
    cells.reserve(table.columns.size());
    // Going through pointers lets one loop empty several members. Nothing below reads these five
    // again.
    for (std::string* text :
         {&row.SchoolCode, &row.SchoolName, &row.MajorCode, &row.MajorName, &row.Batch})
      cells.emplace_back(std::move(*text));
    // Rounded for people: a probability to one decimal, a score to two.
    cells.emplace_back(engine::round(row.EnrollProbability, 1));
    // A stored probability that is no assessment is not a chance of zero.
    cells.emplace_back(std::string(row.ProbabilityKnown ? BandWord(BandOf(row.EnrollProbability))
                                                        : kUnknownBandWord));
    cells.emplace_back(engine::round(row.StudentScore, 2));
    cells.emplace_back(static_cast<double>(row.PlanNum));
    for (std::string* text : {&row.Tuition, &row.Province, &row.SchoolNature})
      cells.emplace_back(std::move(*text));
    for (const auto& year : years) {
      if (const auto* history = HistoryOf(row, year)) {
        cells.emplace_back(history->AdmissionLine);
        cells.emplace_back(history->ControlLine);
      } else {
        // Two blank cells keep the place of a year without history; without them the later cells
        // would slide under the wrong titles.
        cells.emplace_back();
        cells.emplace_back();
      }
    }
    cells.emplace_back(std::string(engine::reason::Text(row.ProbabilityReason)));
    cells.emplace_back(std::string(engine::model::Text(row.ProbabilityModel)));
    table.rows.push_back(std::move(cells));
  }
  return table;
}

}  // namespace modules::recommend
