#pragma once
// The 院校专业组 of a form held as its entries: one entry per major, the entries of one group
// next to each other in `indexs` order, each carrying its group's 服从调剂. These rules find the
// groups in the entries, refuse layouts that are no groups, and show the groups.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

struct GroupKey {
  std::string SchoolCode;
  std::string GroupCode;  // empty: the plans name no group; the school's ungrouped plans

  auto operator<=>(const GroupKey&) const = default;
};

// "10001/01", or "10001" for the school's ungrouped plans.
std::string GroupName(const GroupKey& key);

// A stretch of consecutive entries of one group.
struct GroupRun {
  GroupKey Key;
  std::size_t First = 0;  // position of its first entry
  std::size_t Count = 0;
};

// The runs of `keys` (the group of each entry, in order).
std::vector<GroupRun> RunsOf(const std::vector<GroupKey>& keys);

// Refuses (invalid) entries whose groups are split, a group of more than six majors, more than
// `maxGroups` groups or a group whose entries disagree about reassignment; the message names the
// groups concerned.
base::Status CheckGroupLayout(const std::vector<GroupKey>& keys,
                              const std::vector<std::int64_t>& fctj, std::int64_t maxGroups);

// The entries (in order, with their bands) as groups; `keys` gives the group of each.
std::vector<VolunteerGroupVO> GroupEntries(const std::vector<VolunteerEntryVO>& entries,
                                           const std::vector<GroupKey>& keys);

}  // namespace modules::forms
