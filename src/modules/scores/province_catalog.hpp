#pragma once
// The exam provinces a student can choose: every province the plans, history or control lines
// name (the home province for rows that name none), with its track system for the season, the
// art categories of its plans and the years of its data.
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/scores/province_catalog_mapper.hpp"
#include "modules/scores/province_vo.hpp"

namespace modules::scores {

class ProvinceCatalog {
 public:
  explicit ProvinceCatalog(db::Database& db) : db_(&db) {}

  // The home province first, then the others in text order. Empty with provinces off, or when
  // no table has the exam_province column: then no row belongs to a named province.
  [[nodiscard]] base::Result<std::vector<ProvinceVO>> List() const;

 private:
  db::Database* db_;
  ProvinceCatalogMapper mapper_;
  admissions::ProvinceRuleMapper rules_;
};

}  // namespace modules::scores
