#pragma once
// Reads the rules of the exam provinces (zq_province_rule). The table is newer data a database
// may lack: without it every look-up finds nothing and no statement names it.
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_province_rule.hpp"

namespace modules::admissions {

class ProvinceRuleMapper {
 public:
  // Whether the database has the table (the schema catalog says so).
  [[nodiscard]] static bool Available(const db::Executor& ex);

  // The rule of one province, year and art category; nullopt when there is none (or no table).
  [[nodiscard]] base::Result<std::optional<ZqProvinceRule>> Find(
      db::Executor& ex, const std::string& province, const std::string& year,
      const std::string& majorType) const;

  // Every rule of one province and year, ordered by art category; empty without the table.
  [[nodiscard]] base::Result<std::vector<ZqProvinceRule>> OfProvinceYear(
      db::Executor& ex, const std::string& province, const std::string& year) const;
};

}  // namespace modules::admissions
