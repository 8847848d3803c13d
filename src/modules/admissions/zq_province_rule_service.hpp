#pragma once
// The administrators' resource over the province rules: the generic service, with every write
// checked first (CheckProvinceRule, one rule per province, year and category). Refusals are
// Invalid errors whose message the client reads ("校验失败: ...").
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "modules/admissions/generic_service.hpp"
#include "modules/admissions/zq_province_rule_mapper.hpp"
#include "record/json_value.hpp"

namespace modules::admissions {

class ZqProvinceRuleService {
 public:
  using MapperType = ZqProvinceRuleMapper;
  using Record = admissions::ZqProvinceRule;

  explicit ZqProvinceRuleService(MapperType mapper) : generic_(std::move(mapper)) {}

  // Whether the database has the table; without it no other call may be made.
  [[nodiscard]] bool TableAvailable() const { return generic_.mapper().TableAvailable(); }

  [[nodiscard]] base::Result<PageRows<Record>> List(long long page, long long size) const {
    return generic_.List(page, size);
  }
  [[nodiscard]] base::Result<Record> GetByID(const std::string& id) const {
    return generic_.GetByID(id);
  }
  // Checked with its insert defaults applied, as it will be stored.
  [[nodiscard]] base::Result<Record> Create(Record rec) const;
  base::Status Update(const Record& rec) const;
  // The stored rule with the fields applied is checked; an unknown id changes nothing.
  base::Status UpdateFields(const std::string& id, const record::JsonObject& fields) const;
  base::Status Delete(const std::string& id) const { return generic_.Delete(id); }
  // All or nothing: the first refusal names the record by its place in the list ("第2条").
  base::Status BatchCreate(std::string_view tableName, std::vector<Record>& records) const;
  base::Status BatchDelete(const std::vector<std::string>& ids) const {
    return generic_.BatchDelete(ids);
  }

 private:
  class Generic : public GenericService<MapperType> {
   public:
    using GenericService::GenericService;
    using GenericService::mapper;
  };

  // The rule's own check, then no other stored rule (but `exceptID`) with its key.
  base::Status CheckWrite(const Record& rec, const std::string& exceptID,
                          std::string_view place = {}) const;

  Generic generic_;
};

}  // namespace modules::admissions
