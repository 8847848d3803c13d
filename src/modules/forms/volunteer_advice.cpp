#include "modules/forms/volunteer_advice.hpp"

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "modules/engine/batch_key.hpp"
#include "modules/recommend/probability_band.hpp"

namespace modules::forms {

namespace {

namespace rec = recommend;

rec::Band BandOfEntry(const forms::VolunteerEntryVO& e) {
  return rec::BandOf(e.EnrollProbability);
}

// The indexs of the entries for which `pick(position)` holds.
std::vector<std::int64_t> IndexsWhere(const FormFacts& form,
                                      const std::function<bool(std::size_t)>& pick) {
  std::vector<std::int64_t> out;
  for (std::size_t i = 0; i < form.Entries.size(); ++i)
    if (pick(i)) out.push_back(form.Entries[i].Indexs);
  return out;
}

}  // namespace

std::vector<forms::VolunteerAdviceVO> AdviseOn(const FormFacts& form) {
  const auto& entries = form.Entries;
  std::vector<forms::VolunteerAdviceVO> advice;
  const auto add = [&advice](std::string code, std::string message,
                             std::vector<std::int64_t> indexs) {
    advice.push_back({std::move(code), std::move(message), std::move(indexs)});
  };
  const auto bandAt = [&entries](std::size_t i) { return BandOfEntry(entries[i]); };

  if (std::none_of(entries.begin(), entries.end(),
                   [](const auto& e) { return BandOfEntry(e) == rec::Band::Safe; }))
    add("no_safe", "志愿单中没有可保底的志愿，建议至少填报一个可保底专业", {});

  const auto reaching = IndexsWhere(form, [&](std::size_t i) {
    return bandAt(i) == rec::Band::Hard || bandAt(i) == rec::Band::Risky;
  });
  if (reaching.size() * 2 > entries.size())
    add("too_risky", "可冲击和难录取的志愿超过一半，整体风险偏高，建议增加较稳妥和可保底的专业",
        reaching);

  if (auto hard = IndexsWhere(form, [&](std::size_t i) { return bandAt(i) == rec::Band::Hard; });
      !hard.empty())
    add("hard", "这些志愿属于难录取，录取希望很小", std::move(hard));

  // An entry stands out of order when a later entry lies in a lower band.
  std::vector<int> lowestAfter(entries.size(), INT_MAX);
  for (std::size_t i = entries.size(); i-- > 1;)
    lowestAfter[i - 1] = std::min(lowestAfter[i], static_cast<int>(bandAt(i)));
  if (auto early = IndexsWhere(
          form, [&](std::size_t i) { return static_cast<int>(bandAt(i)) > lowestAfter[i]; });
      !early.empty())
    add("order", "录取概率较高的志愿排在了概率较低的志愿之前，建议按冲、稳、保的顺序排列",
        std::move(early));

  if (form.StaleScore)
    add("stale_score",
        "志愿单所依据的成绩已不是当前使用的成绩，录取概率可能已变化，建议重新生成或检查", {});

  if (auto refusing = IndexsWhere(form, [&](std::size_t i) { return entries[i].Fctj == 0; });
      !refusing.empty())
    add("no_reassignment", "这些志愿不服从调剂，增加了退档的风险", std::move(refusing));

  if (auto unmet = IndexsWhere(
          form, [&](std::size_t i) { return i < form.MeetsLimits.size() && !form.MeetsLimits[i]; });
      !unmet.empty())
    add("limit_not_met", "这些志愿的最低分数要求未达到", std::move(unmet));

  std::map<std::string, int> perSchool;
  for (const auto& e : entries) ++perSchool[e.SchoolCode];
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
