#pragma once
// What the admissions resources do between controller and mapper: give new rows their ids and
// delegate. Holds its mapper by value; no state between calls.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "common/id_utils.hpp"
#include "modules/admissions/generic_mapper.hpp"
#include "record/json_value.hpp"

namespace modules::admissions {

template <typename Mapper>
class GenericService {
 public:
  using MapperType = Mapper;
  using Record = typename Mapper::Record;

  explicit GenericService(Mapper mapper) : mapper_(std::move(mapper)) {}

  [[nodiscard]] base::Result<admissions::PageRows<Record>> List(long long page,
                                                                long long size) const {
    return mapper_.FindAll(page, size);
  }

  [[nodiscard]] base::Result<Record> GetByID(const std::string& id) const {
    return mapper_.FindByID(id);
  }

  // Stores the record under a fresh UUID (any id it carried is replaced) and returns it as
  // inserted, insert defaults included.
  [[nodiscard]] base::Result<Record> Create(Record rec) const {
    rec.ID = common::NewUUID();
    if (auto st = mapper_.Create(rec); !st) return st.error();
    return rec;
  }

  // Replaces the row with the record's id (or inserts it under that id).
  base::Status Update(const Record& rec) const { return mapper_.Update(rec); }

  base::Status UpdateFields(const std::string& id, const record::JsonObject& fields) const {
    return mapper_.UpdateFields(id, fields);
  }

  base::Status Delete(const std::string& id) const { return mapper_.Delete(id); }

  // Gives every record, in order, a fresh UUID (replacing the caller's ids in `records`) and
  // inserts them 100 rows per statement into `tableName`, or the record's own table when empty.
  base::Status BatchCreate(std::string_view tableName, std::vector<Record>& records) const {
    for (auto& rec : records) rec.ID = common::NewUUID();
    return mapper_.BatchCreate(tableName, records, Mapper::kBatchSize);
  }

  base::Status BatchDelete(const std::vector<std::string>& ids) const {
    return mapper_.BatchDelete(ids);
  }

 protected:
  [[nodiscard]] const Mapper& mapper() const { return mapper_; }

 private:
  Mapper mapper_;
};

}  // namespace modules::admissions
