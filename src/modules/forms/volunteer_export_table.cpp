#include "modules/forms/volunteer_export_table.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/recommend_params.hpp"

namespace modules::forms {

namespace {

// A share of the draws in percent, as the probabilities beside it are written (65.66).
double Percent(double share) {
  return std::round(share * 10000) / 100;
}

}  // namespace

common::table_export::Table VolunteerTable(const VolunteerExport& form) {
  namespace te = common::table_export;
  te::Table table;
  const auto& odds = form.Odds;
  table.preamble = {"志愿单：" + form.Form.VolunteerName, form.ScoreLine,
                    fmt::format("滑档概率：{}%（按{}志愿模拟 {} 次，落点概率为在该志愿录取的概率）",
                                Percent(odds.SlideProbability), odds.FormRule, odds.Draws)};
  table.columns = {{"志愿序号", 10, true}, {"院校代码", 12},       {"院校名称", 24},
                   {"专业代码", 12},       {"专业名称", 24},       {"批次", 12},
                   {"录取概率", 10, true}, {"落点概率", 10, true}, {"档位", 10},
                   {"服从调剂", 10},       {"评估说明", 40}};
  // The odds list the entries in the form's order, as the rows come.
  std::size_t position = 0;
  const auto rowOf = [&odds, &position](const VolunteerEntryVO& e) {
    const std::size_t at = position++;
    const double landing = at < odds.Landing.size() ? odds.Landing[at].LandingProbability : 0;
    return std::vector<te::Cell>{
        static_cast<double>(e.Indexs),
        e.SchoolCode,
        e.SchoolName,
        e.MajorCode,
        e.MajorName,
        e.Batch,
        e.EnrollProbability,
        Percent(landing),
        e.ProbabilityKnown ? e.Band : std::string(recommend::kUnknownBandWord),
        std::string(e.Fctj == 1 ? "是" : "否"),
        std::string(engine::reason::Text(e.ProbabilityReason))};
  };
  if (!form.Form.Groups) {
    for (const auto& e : form.Form.Entries) table.rows.push_back(rowOf(e));
    return table;
  }
  // A form of groups says which group each major belongs to, right after the school.
  constexpr std::size_t kGroupColumn = 3;
  table.columns.insert(table.columns.begin() + kGroupColumn, te::Column{"专业组代码", 12});
  for (const auto& group : *form.Form.Groups)
    for (const auto& e : group.Majors) {
      auto row = rowOf(e);
      row.insert(row.begin() + kGroupColumn, group.GroupCode);
      table.rows.push_back(std::move(row));
    }
  return table;
}

}  // namespace modules::forms
