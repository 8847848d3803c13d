/*
 * Runs the province rule look-ups that ZqProvinceRuleService needs before it writes: one rule by
 * its id, and the ids of the rules that share a key. Database and decoding errors are passed up
 * unchanged.
 */
#include "modules/admissions/zq_province_rule_mapper.hpp"

#include "db/records.hpp"
#include "modules/admissions/province_rule_mapper.hpp"

namespace modules::admissions {

bool ZqProvinceRuleMapper::TableAvailable() const {
  return ProvinceRuleMapper::Available(database());
}

base::Result<std::optional<admissions::ZqProvinceRule>> ZqProvinceRuleMapper::FindOne(
    const std::string& id) const {
  auto rs = database().query("SELECT * FROM " + Table() + " WHERE `id` = ? LIMIT 1", {id});
  if (!rs) return rs.error();
  auto rows = db::ReadRecords<admissions::ZqProvinceRule>(*rs);
  if (!rows) return rows.error();
  // A missing row is an empty optional inside a successful result, which lets UpdateFields tell an
  // unknown id from a failed query.
  if (rows->empty()) return std::optional<admissions::ZqProvinceRule>{};
  return std::optional<admissions::ZqProvinceRule>{std::move(rows->front())};
}

base::Result<std::vector<std::string>> ZqProvinceRuleMapper::IDsWithKeyOf(
    const admissions::ZqProvinceRule& rule, const std::string& exceptID) const {
  // Update passes the rule's own id as the exception; without it a stored rule would clash with
  // itself.
  auto rs = database().query("SELECT `id` FROM " + Table() +
                                 " WHERE `province` = ? AND `year` = ? AND `major_type` = ? "
                                 "AND `id` <> ? ORDER BY `id`",
                             {rule.Province, rule.Year, rule.MajorType, exceptID});
  if (!rs) return rs.error();
  std::vector<std::string> ids;
  // Skips a row without cells or with a NULL id, because there is no value to dereference.
  for (const auto& row : rs->rows)
    if (!row.empty() && row.front()) ids.push_back(*row.front());
  return ids;
}

}  // namespace modules::admissions
