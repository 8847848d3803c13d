/*
 * Merges two fact lists, plan categories and data years, into one entry per exam province, then
 * adds each province's track system from its rules for the season. Ordered containers do the
 * deduplication and sorting, so the output order follows from the map and the sets. A failed read
 * ends the call with an error instead of a partial list.
 */
#include "modules/scores/province_catalog.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "config/season.hpp"
#include "modules/admissions/zq_province_rule.hpp"

namespace modules::scores {

namespace {

struct ProvinceData {
  std::set<std::string> categories;
  std::set<std::string, std::greater<>> years;  // newest first
};

}  // namespace

base::Result<std::vector<ProvinceVO>> ProvinceCatalog::List() const {
  const std::string home = config::HomeProvince();
  // No home province means an empty list, returned before any table is read.
  if (home.empty()) return std::vector<ProvinceVO>{};
  auto categories = mapper_.PlanCategories(*db_);
  if (!categories) return categories.error().wrap("查询招生计划失败");
  auto years = mapper_.DataYears(*db_);
  if (!years) return years.error().wrap("查询历年数据失败");

  const std::string seasonYear = config::ControlLineYear();
  std::map<std::string, ProvinceData> provinces;
  // The plans have no year of their own: they are the season's.
  for (auto& fact : *categories) {
    auto& data = provinces[fact.Province];
    data.categories.insert(std::move(fact.Value));
    // Repeated for each category of the province; the set keeps one. A province known only from
    // history or control lines does not get the season year here.
    data.years.insert(seasonYear);
  }
  for (auto& fact : *years) provinces[fact.Province].years.insert(std::move(fact.Value));

  std::vector<ProvinceVO> out;
  out.reserve(provinces.size());
  for (auto& [name, data] : provinces) {
    // One read per province. A province without rules, or whose rules name no track system, falls
    // back to the old one below.
    auto rules = rules_.OfProvinceYear(*db_, name, seasonYear);
    if (!rules) return rules.error().wrap("查询省份规则失败");
    // Rules come by art category; the province's track system is that of its first rule.
    const auto ruled = std::find_if(rules->begin(), rules->end(),
                                    [](const auto& rule) { return !rule.TrackSystem.empty(); });
    ProvinceVO vo;
    vo.Name = name;
    vo.TrackSystem =
        ruled == rules->end() ? std::string(admissions::kTrackSystemOld) : ruled->TrackSystem;
    vo.Categories.assign(data.categories.begin(), data.categories.end());
    vo.Years.assign(data.years.begin(), data.years.end());
    out.push_back(std::move(vo));
  }
  // The stable form keeps the map's text order among the remaining provinces.
  std::stable_partition(out.begin(), out.end(),
                        [&home](const ProvinceVO& p) { return p.Name == home; });
  return out;
}

}  // namespace modules::scores
