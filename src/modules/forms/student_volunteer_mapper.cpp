/*
 * Holds the SQL for students' forms, their entries and the recommendations they are picked from.
 * Reads go through Read, which passes a failed query on or turns the rows into records. Methods
 * given an Executor run on the caller's, so ReplaceEntries, Activate and Delete, which issue
 * several statements, take effect as a whole only inside a transaction the caller holds.
 * FindOfOwner ties a form to its owner; Rename, Touch and Delete go by id alone and rely on the
 * caller having made that check.
 */
#include "modules/forms/student_volunteer_mapper.hpp"
#include "modules/admissions/record_states.hpp"

#include <string>
#include <vector>

#include "db/page_window.hpp"
#include "db/records.hpp"
#include "db/value.hpp"
#include "modules/engine/probability_model.hpp"
#include "modules/engine/school_child_choice.hpp"

namespace modules::forms {

using admissions::ZqVolunteer;
using admissions::ZqVolunteerRecord;

namespace {

// The state texts as the table stores them; Activate binds them both as the values it writes and
// as the filter for the form in use.
const std::string kInUse = admissions::StoredText(admissions::FormState::InUse);
const std::string kHistory = admissions::StoredText(admissions::FormState::History);

// T appears only in the result, so callers must name it.
template <typename T>
base::Result<std::vector<T>> Read(const base::Result<db::ResultSet>& rows) {
  if (!rows) return rows.error();
  return db::ReadRecords<T>(*rows);
}

}  // namespace

// The count is a subquery per form, so a form without entries is still listed, with 0.
base::Result<std::vector<forms::VolunteerSummaryVO>> StudentVolunteerMapper::ListByOwner(
    const std::string& ownerID, long long page, long long size) const {
  // Ids are drawn in time order, so they settle forms made in the same millisecond.
  std::string sql =
      "SELECT v.*, (SELECT COUNT(*) FROM zq_volunteer_record r WHERE r.volunteer_id = v.id)"
      " AS entry_count FROM zq_volunteer v WHERE v.create_by = ?"
      " ORDER BY v.create_time DESC, v.id DESC";
  db::Args args{ownerID};
  // The window goes on last: it belongs after ORDER BY, and its values must follow ownerID to
  // match the order of the placeholders.
  db::AppendPageWindow(sql, args, page, size);
  return Read<forms::VolunteerSummaryVO>(db_->query(sql, args));
}

base::Result<std::int64_t> StudentVolunteerMapper::CountOfOwner(db::Executor& ex,
                                                                const std::string& ownerID) const {
  auto rs = ex.query("SELECT COUNT(*) FROM zq_volunteer WHERE create_by = ?", {ownerID});
  if (!rs) return rs.error();
  std::int64_t count = 0;
  // The cell is optional text: a missing row or a null leaves the count at 0.
  if (!rs->rows.empty() && rs->rows.front().front()) count = std::stoll(*rs->rows.front().front());
  return count;
}

// A form that belongs to someone else looks the same as one that does not exist: an empty
// optional, not an error. With forUpdate the row is locked until the transaction ends, so a caller
// can check the form and then change it without another writer coming between.
base::Result<std::optional<ZqVolunteer>> StudentVolunteerMapper::FindOfOwner(
    db::Executor& ex, const std::string& id, const std::string& ownerID, bool forUpdate) const {
  auto forms = Read<ZqVolunteer>(
      ex.query(std::string("SELECT * FROM zq_volunteer WHERE id = ? AND create_by = ?") +
                   (forUpdate ? " FOR UPDATE" : ""),
               {id, ownerID}));
  if (!forms) return forms.error();
  if (forms->empty()) return std::optional<ZqVolunteer>{};
  return std::optional<ZqVolunteer>{std::move(forms->front())};
}

// The LEFT JOINs keep an entry in the list when its calculation row or school is gone; the joined
// columns are then null. A table name cannot be a bound parameter, so it is quoted as an
// identifier, and probability_reason is named only when that table has the column, since naming an
// absent one would fail the whole query.
base::Result<std::vector<forms::VolunteerEntryVO>> StudentVolunteerMapper::FindEntries(
    db::Executor& ex, const std::string& volunteerID, const std::string& tableName) const {
  // The school's name as the list shows it: the school of the code's chosen school-child row.
  // The converted score is the list's too (its studentScore), read from the calculation row;
  // the entry's own copy only stands in when that row is gone.
  return Read<forms::VolunteerEntryVO>(ex.query(
      "SELECT r.id, r.indexs, r.school_code, COALESCE(s.school_name, sc.school_name) AS "
      "school_name, r.major_code, cm.major_name, r.enrollment_code, r.batch, "
      "r.enroll_probability, COALESCE(cm.student_old_converted_score, "
      "r.student_converted_score) AS student_converted_score, r.fctj, "
      "r.calculation_major_id" +
          std::string(ex.hasColumn(tableName, "probability_reason") ? ", cm.probability_reason"
                                                                    : "") +
          std::string(engine::model::SelectItem(ex, tableName)) +
          " FROM zq_volunteer_record r LEFT JOIN " + db::QuoteIdentifier(tableName) +
          " cm ON cm.id = r.calculation_major_id" + engine::JoinChosenSchoolChild("r.school_code") +
          " LEFT JOIN zq_school s ON s.id = sc.school_id"
          " WHERE r.volunteer_id = ? ORDER BY r.indexs, r.id",
      {volunteerID}));
}

base::Status StudentVolunteerMapper::Insert(db::Executor& ex, ZqVolunteer& form) const {
  return db::Insert(ex, ZqVolunteer::TableName(), form);
}

base::Status StudentVolunteerMapper::Rename(db::Executor& ex, const std::string& id,
                                            const std::string& name, const std::string& updateBy,
                                            const record::Time& at) const {
  auto r = ex.exec(
      "UPDATE zq_volunteer SET volunteer_name = ?, update_by = ?, update_time = ? WHERE id = ?",
      {name, updateBy, at, id});
  if (!r) return r.error();
  return {};
}

// Replaces the whole list rather than merging: the old rows go first, and an empty `entries`
// simply clears the form. The form's own row is not changed here; Touch records who changed it and
// when.
base::Status StudentVolunteerMapper::ReplaceEntries(db::Executor& ex,
                                                    const std::string& volunteerID,
                                                    std::vector<ZqVolunteerRecord>& entries) const {
  if (auto r = ex.exec("DELETE FROM zq_volunteer_record WHERE volunteer_id = ?", {volunteerID}); !r)
    return r.error();
  if (entries.empty()) return {};
  return db::InsertBatchesOn(ex, ZqVolunteerRecord::TableName(), entries, 100);
}

base::Status StudentVolunteerMapper::Touch(db::Executor& ex, const std::string& id,
                                           const std::string& updateBy,
                                           const record::Time& at) const {
  auto r = ex.exec("UPDATE zq_volunteer SET update_by = ?, update_time = ? WHERE id = ?",
                   {updateBy, at, id});
  if (!r) return r.error();
  return {};
}

// Leaves the owner with this one form in use. If A is in use and B is activated, the first
// statement moves A to history and the second puts B in use. The `id <> ?` keeps the target out of
// the first step, so activating the form already in use never sends it through history.
base::Status StudentVolunteerMapper::Activate(db::Executor& ex, const std::string& id,
                                              const std::string& ownerID,
                                              const record::Time& at) const {
  if (auto r = ex.exec("UPDATE zq_volunteer SET state = ?, update_by = ?, update_time = ?"
                       " WHERE create_by = ? AND state = ? AND id <> ?",
                       {kHistory, ownerID, at, ownerID, kInUse, id});
      !r)
    return r.error();
  // Matches by id alone, so the form must already be known to belong to ownerID, who is also
  // written as update_by.
  auto r = ex.exec("UPDATE zq_volunteer SET state = ?, update_by = ?, update_time = ? WHERE id = ?",
                   {kInUse, ownerID, at, id});
  if (!r) return r.error();
  return {};
}

base::Status StudentVolunteerMapper::Delete(db::Executor& ex, const std::string& id) const {
  // Entries go before the form, so a failure between the two statements cannot leave entries that
  // point to a deleted form.
  if (auto r = ex.exec("DELETE FROM zq_volunteer_record WHERE volunteer_id = ?", {id}); !r)
    return r.error();
  auto r = ex.exec("DELETE FROM zq_volunteer WHERE id = ?", {id});
  if (!r) return r.error();
  return {};
}

// Gives the likeliest recommendations first; the codes and then the id settle equal chances, so
// the order is the same on each read. The order also matters to a RecommendationIndex built over
// these rows: among rows sharing all three codes it keeps the first, here the likeliest.
base::Result<std::vector<admissions::ZqCalculationMajor>>
StudentVolunteerMapper::FindRecommendations(const std::string& scoreID,
                                            const std::string& tableName) const {
  return Read<admissions::ZqCalculationMajor>(
      db_->query("SELECT cm.* FROM " + db::QuoteIdentifier(tableName) +
                     " cm WHERE cm.state > 0 AND cm.score_id = ?"
                     " ORDER BY cm.enroll_probability DESC, cm.school_code, cm.major_code, "
                     "cm.enrollment_code, cm.id",
                 {scoreID}));
}

}  // namespace modules::forms
