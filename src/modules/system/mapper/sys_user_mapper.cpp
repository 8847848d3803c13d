/*
 * Reads and writes the account table, keeping rows marked as deleted out of everything it reads.
 * The single-account lookups share one query helper, and the page listing applies the same
 * del_flag filter. Writes take a whole record, a whole record without its password and salt, or
 * just the columns named in a JSON object. Deleting only sets a flag, so the row itself stays.
 */
#include "modules/system/mapper/sys_user_mapper.hpp"

#include <cctype>
#include <map>

#include "db/page_window.hpp"
#include "db/records.hpp"

namespace modules::system::mapper {

namespace {

using entity::SysUser;

const std::string& Table() {
  static const std::string quoted = db::QuoteIdentifier(SysUser::TableName());
  return quoted;
}

// `column` becomes part of the SQL text and comes from the fixed names below, while `value` is
// bound as a parameter. If several live rows match, the lowest id wins, so repeated calls agree.
// No match is a failure, so a successful result holds a real record.
base::Result<SysUser> FindFirst(db::Database& db, std::string_view column,
                                const std::string& value) {
  const std::string sql = "SELECT * FROM " + Table() + " WHERE " + db::QuoteIdentifier(column) +
                          " = ? AND del_flag = 0 ORDER BY " + Table() + ".`id` LIMIT 1";
  auto rs = db.query(sql, {value});
  if (!rs) return rs.error();
  auto users = db::ReadRecords<SysUser>(*rs);
  if (!users) return users.error();
  if (users->empty()) return base::Fail(std::string(kRecordNotFound));
  return std::move(users->front());
}

// A JSON value of a partial update as a bound value. Integers stay exact; nested arrays and
// objects are stored as their JSON text.
db::Value BindJsonValue(const record::JsonValue& v) {
  switch (v.type()) {
    case record::JsonValue::Type::Null:
      return {};
    case record::JsonValue::Type::Bool:
      return v.asBool();
    case record::JsonValue::Type::Int:
      return v.asInt();
    case record::JsonValue::Type::Double:
      return v.asDouble();
    case record::JsonValue::Type::String:
      return v.asString();
    case record::JsonValue::Type::Array:
    case record::JsonValue::Type::Object:
      return record::ToJson(v);
  }
  // Reached only for a type value outside the cases above; it binds the same as a JSON null.
  return {};
}

// Column names are case-insensitive in MySQL: "PASSWORD" sets the hash just as "password" does.
bool IsSecretColumn(std::string_view key) {
  std::string lower(key);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower == "password" || lower == "salt";
}

}  // namespace

base::Result<SysUserPage> SysUserMapper::FindAll(long long page, long long size) const {
  SysUserPage out;
  // The count is optional: if it fails or cannot be parsed, the total is 0 and the list is still
  // returned. Only the list query can fail the call.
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
  // Password and salt are left out, so a record that lacks the current hash can be saved without
  // destroying it.
  return db::Save(*db_, SysUser::TableName(), user, {"password", "salt"});
}

// Builds one UPDATE from the given keys. With phone "1" and avatar null it sets avatar, then
// phone, and binds null, "1" and the id. An empty object returns success without a statement,
// since SET needs at least one column.
base::Status SysUserMapper::UpdateFields(const std::string& id,
                                         const record::JsonObject& fields) const {
  if (fields.empty()) return {};
  // Ascending key order; a key given twice keeps its last value, as JSON decoders do.
  std::map<std::string_view, const record::JsonValue*> sorted;
  // The map borrows keys and values from `fields`, which stays unchanged for the whole call.
  for (const auto& [key, value] : fields) sorted[key] = &value;

  std::string sql = "UPDATE " + Table() + " SET ";
  db::Args args;
  args.reserve(sorted.size() + 1);
  bool first = true;
  for (const auto& [key, value] : sorted) {
    if (!first) sql += ',';
    first = false;
    sql += db::QuoteIdentifier(key) + "=?";
    db::Value bound = BindJsonValue(*value);
    // A secret that is not a string is bound as its JSON text, so the number 123 becomes "123"; a
    // null stays a plain null.
    if (IsSecretColumn(key) && !value->isNull())
      bound = db::Value::Secret(value->isString() ? value->asString() : record::ToJson(*value));
    args.push_back(std::move(bound));
  }
  sql += " WHERE id = ?";
  // The id fills the last placeholder, so it must follow all the column values.
  args.emplace_back(id);
  if (auto r = db_->exec(sql, args); !r) return r.error();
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

}  // namespace modules::system::mapper
