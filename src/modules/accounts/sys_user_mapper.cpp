/*
 * Reads and writes the rows of sys_user for the account services. Lookups of one account go
 * through FindExact, which lets SQL find candidates and then compares the values again in C++.
 * Deleting only sets del_flag, so the reads filter on del_flag = 0 to hide deleted accounts. The
 * update by fields and the delete address a row by id alone and do not look at that flag. Values
 * are bound as arguments; only table and column names become part of the SQL text.
 */
#include "modules/accounts/sys_user_mapper.hpp"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "db/like_pattern.hpp"
#include "db/page_window.hpp"
#include "db/partial_update.hpp"
#include "db/records.hpp"

namespace modules::accounts {

namespace {

using accounts::SysUser;

// Quoted once on first use and then shared by the statements below.
const std::string& Table() {
  static const std::string quoted = db::QuoteIdentifier(SysUser::TableName());
  return quoted;
}

// The live accounts whose `column` is exactly `value`, by id. The collation of an older table may
// call "13910000004 ", "１３９..." or another letter case equal to the value; only an exact match
// counts, so those rows are skipped here.
base::Result<std::vector<SysUser>> FindExact(db::Database& db, std::string_view column,
                                             const std::string& value) {
  // The column goes into the text, so it must be a name from the code and never from a request;
  // the value is bound. Ordering by id makes the result stable when several rows match.
  const std::string sql = "SELECT * FROM " + Table() + " WHERE " + db::QuoteIdentifier(column) +
                          " = ? AND del_flag = 0 ORDER BY " + Table() + ".`id`";
  auto rs = db.query(sql, {value});
  if (!rs) return rs.error();
  auto users = db::ReadRecords<SysUser>(*rs);
  if (!users) return users.error();
  // The result is used without a null check, so column must be one that SysUser describes. The
  // callers here pass id, username and phone.
  const auto* field = SysUser::Describe().byColumn(column);
  std::vector<SysUser> exact;
  for (auto& user : *users) {
    bool same = false;
    record::VisitStored(*field, user, [&](const auto& member) {
      // Only string members can match. For a column of another type same stays false, and the
      // result would be empty.
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::string>)
        same = member == value;
    });
    // With value "Admin", a row "admin" that the collation let through is dropped here.
    if (same) exact.push_back(std::move(user));
  }
  return exact;
}

// When several live accounts share the value, the one with the lowest id wins. No match is
// reported as kRecordNotFound, which keeps it apart from a failed query.
base::Result<SysUser> FindFirst(db::Database& db, std::string_view column,
                                const std::string& value) {
  auto users = FindExact(db, column, value);
  if (!users) return users.error();
  if (users->empty()) return base::Fail(std::string(kRecordNotFound));
  return std::move(users->front());
}

}  // namespace

// Runs two queries over one WHERE text, the first for the total and the second for the page, so
// both see the same filter.
base::Result<SysUserPage> SysUserMapper::FindAll(long long page, long long size,
                                                 const std::string& keyword) const {
  SysUserPage out;
  std::string where = " WHERE del_flag = 0";
  db::Args args;
  if (!keyword.empty()) {
    // One pattern serves three placeholders, so args must hold it once for each LIKE, in the same
    // order. The C++ literal sends ESCAPE '\\', which MySQL by default reads as a single
    // backslash.
    const std::string pattern = db::LikeContainsPattern(keyword);
    where +=
        " AND (username LIKE ? ESCAPE '\\\\' OR realname LIKE ? ESCAPE '\\\\' OR phone LIKE ? "
        "ESCAPE '\\\\')";
    args = {pattern, pattern, pattern};
  }
  // Counts without the page window, so the total covers all matches: 45 hits with a page size of
  // 20 give 45, not 20. Only an error of the list query ends the call.
  if (auto count = db_->query("SELECT count(*) FROM " + Table() + where, args);
      count && !count->rows.empty() && !count->rows[0].empty() && count->rows[0][0]) {
    if (!db::detail::ParseInt(*count->rows[0][0], out.total)) out.total = 0;
  }
  std::string sql = "SELECT * FROM " + Table() + where;
  // Extends both the text and the arguments, so it has to come after the count, which needs the
  // bare filter.
  db::AppendPageWindow(sql, args, page, size);
  auto rs = db_->query(sql, args);
  if (!rs) return rs.error();
  auto users = db::ReadRecords<SysUser>(*rs);
  if (!users) return users.error();
  out.list = std::move(*users);
  return out;
}

base::Result<SysUser> SysUserMapper::FindByID(const std::string& id) const {
  return FindFirst(*db_, "id", id);
}

base::Result<SysUser> SysUserMapper::FindByUsername(const std::string& username) const {
  return FindFirst(*db_, "username", username);
}

base::Result<SysUser> SysUserMapper::FindByPhone(const std::string& phone) const {
  return FindFirst(*db_, "phone", phone);
}

// Stores the record as given, so id, hash and salt must already be set by the caller.
base::Status SysUserMapper::Create(const SysUser& user) const {
  auto [sql, args] = db::InsertStatement<SysUser>(SysUser::TableName(), {user});
  if (auto r = db_->exec(sql, args); !r) return r.error();
  return {};
}

// Names password and salt as exceptions, so that a record that came from a request, where both are
// empty, does not wipe the stored credentials.
base::Status SysUserMapper::Update(const SysUser& user) const {
  return db::Save(*db_, SysUser::TableName(), user, {"password", "salt"});
}

// Makes no exceptions, so the record must carry the hash and salt that are to be stored.
base::Status SysUserMapper::UpdateWithCredentials(const SysUser& user) const {
  return db::Save(*db_, SysUser::TableName(), user, {});
}

base::Status SysUserMapper::UpdateFields(const std::string& id,
                                         const record::JsonObject& fields) const {
  // Without fields the statement would have an empty SET list, which is invalid SQL, so nothing is
  // sent.
  if (fields.empty()) return {};
  auto set = db::BuildSetList<SysUser>(fields);
  // The id comes last because its placeholder follows those of the SET list. An id that matches no
  // row changes nothing and still succeeds.
  set.args.emplace_back(id);
  if (auto r = db_->exec("UPDATE " + Table() + " SET " + set.sql + " WHERE id = ?", set.args); !r)
    return r.error();
  return {};
}

// The row stays in the table, and its user name becomes free again because UsernameTaken looks at
// live accounts only.
base::Status SysUserMapper::Delete(const std::string& id) const {
  if (auto r =
          db_->exec("UPDATE " + Table() + " SET `del_flag`=? WHERE id = ?", {std::int64_t{1}, id});
      !r)
    return r.error();
  return {};
}

// exceptID leaves out the account being saved, so keeping its own name is no conflict. The
// comparison is exact, so a name that differs only in letter case does not count as taken.
base::Result<bool> SysUserMapper::UsernameTaken(const std::string& username,
                                                const std::string& exceptID) const {
  auto users = FindExact(*db_, "username", username);
  if (!users) return users.error();
  return std::any_of(users->begin(), users->end(),
                     [&](const SysUser& user) { return user.ID != exceptID; });
}

// Grouping follows the column's collation, unlike FindExact: where that ignores case, "Bob" and
// "bob" form one entry with count 2. Null and empty names are left out, as they are not shared
// names.
base::Result<std::vector<UsernameCount>> SysUserMapper::DuplicateUsernames() const {
  auto rs = db_->query("SELECT username, count(*) FROM " + Table() +
                       " WHERE del_flag = 0 AND username IS NOT NULL AND username <> ''"
                       " GROUP BY username HAVING count(*) > 1 ORDER BY username");
  if (!rs) return rs.error();
  std::vector<UsernameCount> out;
  for (const auto& row : rs->rows) {
    // Columns are read by position, name first and count second; a row without both is skipped.
    if (row.size() < 2 || !row[0] || !row[1]) continue;
    UsernameCount entry{*row[0], 0};
    if (!db::detail::ParseInt(*row[1], entry.count)) continue;
    out.push_back(std::move(entry));
  }
  return out;
}

// The mapper works on the given database and does not own it, so db must outlive the mapper and
// its copies.
SysUserMapper NewSysUserMapper(db::Database& db) {
  return SysUserMapper(db);
}

}  // namespace modules::accounts
