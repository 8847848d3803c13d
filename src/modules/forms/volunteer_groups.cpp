/*
 * Reads a flat list of entries as blocks of majors, one block per group. RunsOf cuts the keys into
 * stretches, and both the layout check and the grouped view work from them. Keys, reassignment
 * values and entries are parallel lists matched by position, so they must be equally long.
 * GroupEntries does not check the layout itself: a split group would come out as two groups.
 */
#include "modules/forms/volunteer_groups.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "modules/forms/form_shape.hpp"

namespace modules::forms {

namespace {

std::string NamesOf(const std::vector<GroupKey>& keys) {
  std::string out;
  for (const auto& key : keys) {
    if (!out.empty()) out += ", ";
    out += GroupName(key);
  }
  return out;
}

}  // namespace

std::string GroupName(const GroupKey& key) {
  return key.GroupCode.empty() ? key.SchoolCode : key.SchoolCode + "/" + key.GroupCode;
}

// Keys A, A, B, A give the runs A (first 0, count 2), B (2, 1) and A (3, 1). A run starts at count
// 0 and is raised at once, so none is empty; no keys give no runs.
std::vector<GroupRun> RunsOf(const std::vector<GroupKey>& keys) {
  std::vector<GroupRun> runs;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (runs.empty() || runs.back().Key != keys[i]) runs.push_back({keys[i], i, 0});
    ++runs.back().Count;
  }
  return runs;
}

// The rules are tested in turn and the first one broken is answered, naming its groups where it
// concerns particular ones. An empty form passes.
base::Status CheckGroupLayout(const std::vector<GroupKey>& keys,
                              const std::vector<std::int64_t>& fctj, std::int64_t maxGroups) {
  const auto runs = RunsOf(keys);
  // A group met again after another one: its majors are not one block of the form.
  std::set<GroupKey> seen;
  // A list searched for duplicates, so a group met three times is named once and names keep the
  // form's order.
  std::vector<GroupKey> split;
  for (const auto& run : runs)
    if (!seen.insert(run.Key).second &&
        std::find(split.begin(), split.end(), run.Key) == split.end())
      split.push_back(run.Key);
  if (!split.empty()) return base::Invalid("同一院校专业组的专业须连续填报: " + NamesOf(split));

  std::vector<GroupKey> crowded;
  for (const auto& run : runs)
    if (run.Count > kMajorsPerGroup) crowded.push_back(run.Key);
  if (!crowded.empty())
    return base::Invalid(
        fmt::format("院校专业组的专业超过{}个: {}", kMajorsPerGroup, NamesOf(crowded)));

  // Split groups were refused above, so the number of runs is the number of distinct groups here.
  if (static_cast<std::int64_t>(runs.size()) > maxGroups)
    return base::Invalid(fmt::format("院校专业组数量超过上限: 最多{}个", maxGroups));

  std::vector<GroupKey> undecided;
  for (const auto& run : runs)
    for (std::size_t i = run.First + 1; i < run.First + run.Count; ++i)
      if (fctj[i] != fctj[run.First]) {
        undecided.push_back(run.Key);
        break;
      }
  if (!undecided.empty())
    return base::Invalid("同一院校专业组的服从调剂须一致: " + NamesOf(undecided));
  return {};
}

std::vector<VolunteerGroupVO> GroupEntries(const std::vector<VolunteerEntryVO>& entries,
                                           const std::vector<GroupKey>& keys) {
  std::vector<VolunteerGroupVO> groups;
  for (const auto& run : RunsOf(keys)) {
    VolunteerGroupVO group;
    group.SchoolCode = run.Key.SchoolCode;
    group.GroupCode = run.Key.GroupCode;
    const auto first = entries.begin() + static_cast<std::ptrdiff_t>(run.First);
    group.Majors.assign(first, first + static_cast<std::ptrdiff_t>(run.Count));
    group.SchoolName = group.Majors.front().SchoolName;
    // The first major speaks for the group, which holds because CheckGroupLayout demands one value
    // per group.
    group.Fctj = group.Majors.front().Fctj;
    // The student enters the group when one of its majors takes them: its best chance counts.
    const VolunteerEntryVO* best = nullptr;
    for (const auto& m : group.Majors)
      if (m.ProbabilityKnown && (best == nullptr || m.EnrollProbability > best->EnrollProbability))
        best = &m;
    // With no assessed major the band keeps its default.
    if (best != nullptr) group.Band = best->Band;
    groups.push_back(std::move(group));
  }
  return groups;
}

}  // namespace modules::forms
