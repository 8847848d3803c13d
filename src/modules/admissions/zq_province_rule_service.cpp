/*
 * Puts a check in front of the generic service's creates and updates of province rules. Create,
 * Update, UpdateFields and BatchCreate each bring the record into the form it will be stored in,
 * pass it to CheckWrite and only then hand it on. A partial update is therefore first merged into
 * the stored rule, and a batch is checked to its end before anything is inserted.
 */
#include "modules/admissions/zq_province_rule_service.hpp"

#include <set>
#include <tuple>

#include "db/records.hpp"
#include "modules/admissions/province_rule_check.hpp"
#include "record/codec.hpp"
#include "record/text_length.hpp"

namespace modules::admissions {

namespace {

constexpr std::string_view kRefused = "校验失败: ";

base::Error Refusal(std::string_view place, const std::string& message) {
  return base::Invalid(std::string(kRefused) + std::string(place) + message);
}

std::string DuplicateMessage(const ZqProvinceRule& rule) {
  return RuleKeyText(rule) + " 的省份规则已存在(每个省份、年份、专业类别一条)";
}

// The pointer refers into the static description, so it stays valid after the call; it is null for
// an unknown column.
const record::Field<ZqProvinceRule>* FieldOfColumn(std::string_view column) {
  for (const auto& f : ZqProvinceRule::Describe().fields)
    if (!f.column.empty() && record::detail::SameColumn(f.column, column)) return &f;
  return nullptr;
}

// The stored rule with a partial update's columns applied as the UPDATE will apply them: the
// last of a repeated column wins, null stores the zero value.
base::Result<ZqProvinceRule> Patched(ZqProvinceRule rule, const record::JsonObject& fields) {
  for (const auto& [column, value] : fields) {
    const auto* field = FieldOfColumn(column);
    if (field == nullptr) continue;  // refused before (RefuseUnfitFields)
    if (value.isNull()) {
      // The zero value is that of the member's type, not the struct's initialiser: a null for
      // culture_full gives 0, not 750.
      record::VisitStored(*field, rule, [](auto& m) { m = {}; });
      continue;
    }
    if (!record::detail::ReadMember(*field, value, rule))
      return base::Invalid("参数错误: " + column + "的值类型不符");
  }
  return rule;
}

}  // namespace

// The rule's own check comes first, so an unfit rule costs no query. A failed query is returned as
// it is, without the refusal prefix, so that it does not read as a validation message.
base::Status ZqProvinceRuleService::CheckWrite(const Record& rec, const std::string& exceptID,
                                               std::string_view place) const {
  if (auto st = CheckProvinceRule(rec); !st) return Refusal(place, st.error().message);
  auto clash = generic_.mapper().IDsWithKeyOf(rec, exceptID);
  if (!clash) return clash.error();
  if (!clash->empty()) return Refusal(place, DuplicateMessage(rec));
  return {};
}

base::Result<ZqProvinceRule> ZqProvinceRuleService::Create(Record rec) const {
  db::ApplyInsertDefaults(rec);
  if (auto st = CheckWrite(rec, {}); !st) return st.error();
  return generic_.Create(std::move(rec));
}

base::Status ZqProvinceRuleService::Update(const Record& rec) const {
  if (auto st = CheckWrite(rec, rec.ID); !st) return st;
  return generic_.Update(rec);
}

base::Status ZqProvinceRuleService::UpdateFields(const std::string& id,
                                                 const record::JsonObject& fields) const {
  if (fields.empty()) return {};
  auto stored = generic_.mapper().FindOne(id);
  if (!stored) return stored.error();
  if (!stored->has_value()) return {};  // no such rule: the UPDATE would change nothing
  // The whole merged rule has to be checked, since a patch of the year alone forms a new key with
  // the stored province and category. The merged copy serves only the check; the original fields
  // are what gets written.
  auto patched = Patched(std::move(**stored), fields);
  if (!patched) return patched.error();
  if (auto st = CheckWrite(*patched, id); !st) return st;
  return generic_.UpdateFields(id, fields);
}

base::Status ZqProvinceRuleService::BatchCreate(std::string_view tableName,
                                                std::vector<Record>& records) const {
  // CheckWrite sees only stored rules, so this set catches repeats within the list. If records 1
  // and 3 share a key, both pass CheckWrite, but the third emplace inserts nothing and the refusal
  // names 第3条.
  std::set<std::tuple<std::string, std::string, std::string>> keys;
  for (std::size_t i = 0; i < records.size(); ++i) {
    auto& rec = records[i];
    // Works on the caller's record through the reference, so the defaults that were checked are
    // also the ones inserted below.
    db::ApplyInsertDefaults(rec);
    const std::string place = "第" + std::to_string(i + 1) + "条: ";
    if (auto st = CheckWrite(rec, {}, place); !st) return st;
    if (!keys.emplace(rec.Province, rec.Year, rec.MajorType).second)
      return Refusal(place, DuplicateMessage(rec));
  }
  return generic_.BatchCreate(tableName, records);
}

}  // namespace modules::admissions
