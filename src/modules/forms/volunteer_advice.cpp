#include "modules/forms/volunteer_advice.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "modules/engine/batch_key.hpp"
#include "modules/recommend/probability_band.hpp"

namespace modules::forms {

namespace {

namespace rec = recommend;

using Unit = std::vector<std::size_t>;  // positions of the entries of one choice

rec::Band BandOfEntry(const forms::VolunteerEntryVO& e) {
  return rec::BandOf(e.EnrollProbability);
}

// The choices of the form: its groups, or each entry on its own.
std::vector<Unit> UnitsOf(const FormFacts& form) {
  if (!form.Groups.empty()) return form.Groups;
  std::vector<Unit> units;
  units.reserve(form.Entries.size());
  for (std::size_t i = 0; i < form.Entries.size(); ++i) units.push_back({i});
  return units;
}

// The indexs of the entries for which `pick(position)` holds.
std::vector<std::int64_t> IndexsWhere(const FormFacts& form,
                                      const std::function<bool(std::size_t)>& pick) {
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < form.Entries.size(); ++i)
    if (pick(i)) out.push_back(form.Entries[i].Indexs);
  return out;
}

// "第2志愿缺少化学, 第5志愿缺少化学或生物".
std::string MissingSubjectsText(const FormFacts& form) {
  std::string out;
  for (std::size_t i = 0; i < form.Entries.size() && i < form.MissingSubjects.size(); ++i) {
    const auto& missing = form.MissingSubjects[i];
    if (missing.empty()) continue;
    if (!out.empty()) out += ", ";
    out += "第" + std::to_string(form.Entries[i].Indexs) + "志愿缺少";
    for (std::size_t m = 0; m < missing.size(); ++m) out += (m ? "、" : "") + missing[m];
  }
  return out;
}

// A share as people read a percentage: at most one decimal.
std::string PercentText(double share) {
  return fmt::format("{}", std::round(share * 1000) / 10);
}

}  // namespace

std::vector<forms::VolunteerAdviceVO> AdviseOn(const FormFacts& form) {
  const auto& entries = form.Entries;
  const auto units = UnitsOf(form);
  std::vector<forms::VolunteerAdviceVO> advice;
  const auto add = [&advice](std::string code, std::string message,
                             std::vector<std::int64_t> indexs) {
    advice.push_back({std::move(code), std::move(message), std::move(indexs)});
  };
  const auto bandAt = [&entries](std::size_t i) { return BandOfEntry(entries[i]); };
  // A group's chance is its best major's: any of them taking the student admits them.
  std::vector<rec::Band> unitBand;
  std::vector<std::size_t> unitOf(entries.size(), 0);
  for (std::size_t u = 0; u < units.size(); ++u) {
    rec::Band best = rec::Band::Hard;
    for (const auto i : units[u]) {
      best = std::max(best, bandAt(i));
      unitOf[i] = u;
    }
    unitBand.push_back(best);
  }
  // The entries of the units for which `pick(unit)` holds.
  const auto indexsOfUnits = [&](const std::function<bool(std::size_t)>& pick) {
    return IndexsWhere(form, [&](std::size_t i) { return pick(unitOf[i]); });
  };

  if (std::none_of(unitBand.begin(), unitBand.end(),
                   [](rec::Band b) { return b == rec::Band::Safe; }))
    add("no_safe", "志愿单中没有可保底的志愿，建议至少填报一个可保底专业", {});

  const auto reaching = std::count_if(unitBand.begin(), unitBand.end(), [](rec::Band b) {
    return b == rec::Band::Hard || b == rec::Band::Risky;
  });
  const bool anyAssessed =
      std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.ProbabilityKnown; });
  if (form.Slide && anyAssessed && form.Slide->Probability > kSlideRiskAbove)
    add("slide_risk",
        fmt::format("按{}志愿模拟 {} 次，约 {}% 的情况下所有志愿都未被录取（滑档），"
                    "建议在志愿单后部增加可保底的志愿",
                    form.Slide->FormRule, form.Slide->Draws, PercentText(form.Slide->Probability)),
        {});

  if (static_cast<std::size_t>(reaching) * 2 > units.size())
    add("too_risky", "可冲击和难录取的志愿超过一半，整体风险偏高，建议增加较稳妥和可保底的专业",
        indexsOfUnits([&](std::size_t u) {
          return unitBand[u] == rec::Band::Hard || unitBand[u] == rec::Band::Risky;
        }));

  if (auto hard = indexsOfUnits([&](std::size_t u) { return unitBand[u] == rec::Band::Hard; });
      !hard.empty())
    add("hard", "这些志愿属于难录取，录取希望很小", std::move(hard));

  // A choice stands out of order when a later choice lies in a lower band; inside a group a
  // major does when a later major of the group does (the first major that takes the student
  // admits them, so a safer one earlier hides the ones after it).
  std::vector<int> lowestAfter(units.size(), INT_MAX);
  for (std::size_t u = units.size(); u-- > 1;)
    lowestAfter[u - 1] = std::min(lowestAfter[u], static_cast<int>(unitBand[u]));
  std::set<std::size_t> early;
  for (std::size_t u = 0; u < units.size(); ++u) {
    if (static_cast<int>(unitBand[u]) > lowestAfter[u])
      early.insert(units[u].begin(), units[u].end());
    if (form.Groups.empty()) continue;
    int lowest = INT_MAX;
    for (auto it = units[u].rbegin(); it != units[u].rend(); ++it) {
      if (static_cast<int>(bandAt(*it)) > lowest) early.insert(*it);
      lowest = std::min(lowest, static_cast<int>(bandAt(*it)));
    }
  }
  if (!early.empty())
    add("order", "录取概率较高的志愿排在了概率较低的志愿之前，建议按冲、稳、保的顺序排列",
        IndexsWhere(form, [&](std::size_t i) { return early.count(i) > 0; }));

  // The chances should rise from the first choice to the last: an assessed choice below the one
  // before it is a fall (a group's chance is its best assessed major's).
  std::vector<std::pair<std::size_t, double>> assessed;  // unit, probability
  for (std::size_t u = 0; u < units.size(); ++u) {
    std::optional<double> best;
    for (const auto i : units[u])
      if (entries[i].ProbabilityKnown)
        best = std::max(best.value_or(entries[i].EnrollProbability), entries[i].EnrollProbability);
    if (best) assessed.emplace_back(u, *best);
  }
  std::set<std::size_t> falling;
  std::string firstFall;
  const auto unitName = [&](std::size_t u) {
    return form.Groups.empty() ? fmt::format("第{}志愿", entries[units[u].front()].Indexs)
                               : fmt::format("第{}个院校专业组", u + 1);
  };
  for (std::size_t k = 1; k < assessed.size(); ++k) {
    const auto& [before, high] = assessed[k - 1];
    const auto& [after, low] = assessed[k];
    if (!(low < high)) continue;
    if (firstFall.empty())
      firstFall =
          fmt::format("{}（{}%）排在{}（{}%）之前", unitName(before), high, unitName(after), low);
    falling.insert(units[before].begin(), units[before].end());
    falling.insert(units[after].begin(), units[after].end());
  }
  if (!falling.empty())
    add("no_gradient",
        "录取概率没有从前到后逐步升高：" + firstFall +
            "。志愿依次投档，概率较高的志愿排在前面会使其后的志愿失去作用，"
            "建议按录取概率从低到高排列",
        IndexsWhere(form, [&](std::size_t i) { return falling.count(i) > 0; }));

  if (form.StaleScore)
    add("stale_score",
        "志愿单所依据的成绩已不是当前使用的成绩，录取概率可能已变化，建议重新生成或检查", {});

  // A group's reassignment is stored on each of its entries.
  if (auto refusing = IndexsWhere(form, [&](std::size_t i) { return entries[i].Fctj == 0; });
      !refusing.empty())
    add("no_reassignment", "这些志愿不服从调剂，增加了退档的风险", std::move(refusing));

  if (auto unmet = IndexsWhere(
          form, [&](std::size_t i) { return i < form.MeetsLimits.size() && !form.MeetsLimits[i]; });
      !unmet.empty())
    add("limit_not_met", "这些志愿的最低分数要求未达到", std::move(unmet));

  if (auto unmet = IndexsWhere(form,
                               [&](std::size_t i) {
                                 return i < form.MissingSubjects.size() &&
                                        !form.MissingSubjects[i].empty();
                               });
      !unmet.empty())
    add("subject_not_met", "这些志愿的选考科目要求未满足: " + MissingSubjectsText(form),
        std::move(unmet));

  // Several choices of one school (for groups: several of its groups).
  std::map<std::string, int> perSchool;
  for (const auto& unit : units) ++perSchool[entries[unit.front()].SchoolCode];
  if (auto shared =
          IndexsWhere(form, [&](std::size_t i) { return perSchool[entries[i].SchoolCode] > 1; });
      !shared.empty())
    add("duplicate_school", "多个志愿属于同一所院校（仅供参考）", std::move(shared));

  if (auto unknown = IndexsWhere(form, [&](std::size_t i) { return !entries[i].ProbabilityKnown; });
      !unknown.empty())
    add("unknown_probability",
        "这些志愿的录取概率无法评估（例如未设定录取规则或没有可用的历年数据），显示的数字不代表"
        "录取机会，请另行核实",
        std::move(unknown));

  // Each batch is admitted on its own: a form mixing them is not one ordered list of chances.
  std::set<std::string> batches;
  for (const auto& e : entries) batches.insert(engine::BatchKey(e.Batch));
  if (batches.size() > 1)
    add("mixed_batch", "志愿单中的志愿来自不同的录取批次，各批次分别投档录取，建议按批次分别填报",
        IndexsWhere(form, [](std::size_t) { return true; }));
  return advice;
}

}  // namespace modules::forms
