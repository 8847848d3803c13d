#include "modules/accounts/sys_user_mapper.hpp"

#include <type_traits>

#include "db/page_window.hpp"
#include "db/partial_update.hpp"
#include "db/records.hpp"

namespace modules::accounts {

namespace {

using accounts::SysUser;

const std::string& Table() {
  static const std::string quoted = db::QuoteIdentifier(SysUser::TableName());
  return quoted;
}

// The collation of an older table may call "13910000004 ", "１３９..." or another letter case
// equal to the value; only an exact match counts, so those rows are skipped here.
base::Result<SysUser> FindFirst(db::Database& db, std::string_view column,
                                const std::string& value) {
  const std::string sql = "SELECT * FROM " + Table() + " WHERE " + db::QuoteIdentifier(column) +
                          " = ? AND del_flag = 0 ORDER BY " + Table() + ".`id`";
  auto rs = db.query(sql, {value});
  if (!rs) return rs.error();
  auto users = db::ReadRecords<SysUser>(*rs);
  if (!users) return users.error();
  const auto* field = SysUser::Describe().byColumn(column);
  for (auto& user : *users) {
    bool exact = false;
    record::VisitStored(*field, user, [&](const auto& member) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(member)>, std::string>)
        exact = member == value;
    });
    if (exact) return std::move(user);
  }
  return base::Fail(std::string(kRecordNotFound));
}

}  // namespace

base::Result<SysUserPage> SysUserMapper::FindAll(long long page, long long size) const {
  SysUserPage out;
  if (auto count = db_->query("SELECT count(*) FROM " + Table() + " WHERE del_flag = 0");
      count && !count->rows.empty() && !count->rows[0].empty() && count->rows[0][0]) {
    if (!db::detail::ParseInt(*count->rows[0][0], out.total)) out.total = 0;
  }
  std::string sql = "SELECT * FROM " + Table() + " WHERE del_flag = 0";
  db::Args args;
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

base::Status SysUserMapper::Create(const SysUser& user) const {
  auto [sql, args] = db::InsertStatement<SysUser>(SysUser::TableName(), {user});
  if (auto r = db_->exec(sql, args); !r) return r.error();
  return {};
}

base::Status SysUserMapper::Update(const SysUser& user) const {
  return db::Save(*db_, SysUser::TableName(), user, {"password", "salt"});
}

base::Status SysUserMapper::UpdateFields(const std::string& id,
                                         const record::JsonObject& fields) const {
  if (fields.empty()) return {};
  auto set = db::BuildSetList<SysUser>(fields);
  set.args.emplace_back(id);
  if (auto r = db_->exec("UPDATE " + Table() + " SET " + set.sql + " WHERE id = ?", set.args); !r)
    return r.error();
  return {};
}

base::Status SysUserMapper::Delete(const std::string& id) const {
  if (auto r =
          db_->exec("UPDATE " + Table() + " SET `del_flag`=? WHERE id = ?", {std::int64_t{1}, id});
      !r)
    return r.error();
  return {};
}

SysUserMapper NewSysUserMapper(db::Database& db) {
  return SysUserMapper(db);
}

}  // namespace modules::accounts
