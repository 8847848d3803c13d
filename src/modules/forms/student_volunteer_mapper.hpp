#pragma once
// The SQL of the students' application forms: the forms of one owner, their entries (with the
// names of the school and the major) and the recommendations of the score a form is based on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_volunteer.hpp"
#include "modules/admissions/zq_volunteer_record.hpp"
#include "modules/forms/volunteer_vo.hpp"
#include "record/time.hpp"

namespace modules::forms {

class StudentVolunteerMapper {
 public:
  explicit StudentVolunteerMapper(db::Database& db) : db_(&db) {}

  // The owner's forms, newest first, each with its number of entries.
  [[nodiscard]] base::Result<std::vector<forms::VolunteerSummaryVO>> ListByOwner(
      const std::string& ownerID, long long page, long long size) const;
  // The form `id` when `ownerID` made it; nullopt otherwise. On a transaction the row stays
  // locked until it ends.
  // How many forms the owner keeps.
  [[nodiscard]] base::Result<std::int64_t> CountOfOwner(db::Executor& ex,
                                                        const std::string& ownerID) const;
  [[nodiscard]] base::Result<std::optional<admissions::ZqVolunteer>> FindOfOwner(
      db::Executor& ex, const std::string& id, const std::string& ownerID,
      bool forUpdate = false) const;
  // The form's entries in order, named from the calculation table `tableName` and the school.
  [[nodiscard]] base::Result<std::vector<forms::VolunteerEntryVO>> FindEntries(
      db::Executor& ex, const std::string& volunteerID, const std::string& tableName) const;

  base::Status Insert(db::Executor& ex, admissions::ZqVolunteer& form) const;
  base::Status Rename(db::Executor& ex, const std::string& id, const std::string& name,
                      const std::string& updateBy, const record::Time& at) const;
  // Removes the form's entries and inserts `entries` in their place.
  base::Status ReplaceEntries(db::Executor& ex, const std::string& volunteerID,
                              std::vector<admissions::ZqVolunteerRecord>& entries) const;
  // Marks the form as changed without touching its columns otherwise.
  base::Status Touch(db::Executor& ex, const std::string& id, const std::string& updateBy,
                     const record::Time& at) const;
  // The owner's form in use (state "1") becomes history ("2"), then `id` the one in use.
  base::Status Activate(db::Executor& ex, const std::string& id, const std::string& ownerID,
                        const record::Time& at) const;
  // The form and every entry of it.
  base::Status Delete(db::Executor& ex, const std::string& id) const;

  // The recommendations of a score: its listed calculation rows, best chances first (then by
  // school and major, as the list orders them).
  [[nodiscard]] base::Result<std::vector<admissions::ZqCalculationMajor>> FindRecommendations(
      const std::string& scoreID, const std::string& tableName) const;

 private:
  db::Database* db_;
};

}  // namespace modules::forms
