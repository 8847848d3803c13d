/*
 * Looks up province rules through the caller's executor, either the one for an art category or all
 * of a province and year. Both look-ups first ask whether the table is there, then extend the same
 * SELECT with their own ending and turn the rows into records. Errors of the query and of reading
 * the rows go back to the caller, distinct from an empty result.
 */
#include "modules/admissions/province_rule_mapper.hpp"

#include "db/records.hpp"

namespace modules::admissions {

namespace {

// Callers append to a copy of this text and bind province and year first, in the order of the
// placeholders.
const std::string& SelectRules() {
  static const std::string sql = "SELECT * FROM " +
                                 db::QuoteIdentifier(ZqProvinceRule::TableName()) +
                                 " WHERE province = ? AND year = ?";
  return sql;
}

}  // namespace

bool ProvinceRuleMapper::Available(const db::Executor& ex) {
  return ex.hasColumn(ZqProvinceRule::TableName(), "id");
}

base::Result<std::optional<ZqProvinceRule>> ProvinceRuleMapper::Find(
    db::Executor& ex, const std::string& province, const std::string& year,
    const std::string& majorType) const {
  if (!Available(ex)) return std::optional<ZqProvinceRule>{};
  // Should several rows share the key, the lowest id wins, so repeated look-ups agree.
  auto rs = ex.query(SelectRules() + " AND major_type = ? ORDER BY id LIMIT 1",
                     {province, year, majorType});
  if (!rs) return rs.error();
  auto rows = db::ReadRecords<ZqProvinceRule>(*rs);
  if (!rows) return rows.error();
  if (rows->empty()) return std::optional<ZqProvinceRule>{};
  return std::optional<ZqProvinceRule>{std::move(rows->front())};
}

base::Result<std::vector<ZqProvinceRule>> ProvinceRuleMapper::OfProvinceYear(
    db::Executor& ex, const std::string& province, const std::string& year) const {
  if (!Available(ex)) return std::vector<ZqProvinceRule>{};
  auto rs = ex.query(SelectRules() + " ORDER BY major_type, id", {province, year});
  if (!rs) return rs.error();
  return db::ReadRecords<ZqProvinceRule>(*rs);
}

}  // namespace modules::admissions
