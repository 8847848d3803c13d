#pragma once
// The only code that reads or writes sys_user. Runs on the database handle it was built with.
// Database errors come back unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/accounts/sys_user.hpp"
#include "record/json_value.hpp"

namespace modules::accounts {

// The error text of a find that matches no row.
inline constexpr std::string_view kRecordNotFound = "record not found";

struct UsernameCount {
  std::string username;
  std::int64_t count = 0;
};

struct SysUserPage {
  std::vector<accounts::SysUser> list;
  std::int64_t total = 0;
};

class SysUserMapper {
 public:
  explicit SysUserMapper(db::Database& db) : db_(&db) {}

  // Live accounts (del_flag 0) in the page window, with their total. A failing count leaves the
  // total 0; the row query's error is the one returned.
  // `keyword`, when given, narrows them to user names, real names or phones that contain it.
  base::Result<SysUserPage> FindAll(long long page, long long size,
                                    const std::string& keyword = {}) const;
  // Live account lookups by exact value (byte for byte, whatever the column's collation); no
  // match gives "record not found". Ties go to the smallest id.
  base::Result<accounts::SysUser> FindByID(const std::string& id) const;
  base::Result<accounts::SysUser> FindByUsername(const std::string& username) const;
  base::Result<accounts::SysUser> FindByPhone(const std::string& phone) const;
  // Whether a live account other than `exceptID` has exactly this user name.
  base::Result<bool> UsernameTaken(const std::string& username, const std::string& exceptID) const;
  // User names that more than one live account holds (made before names were kept unique).
  base::Result<std::vector<UsernameCount>> DuplicateUsernames() const;
  // Inserts every column.
  base::Status Create(const accounts::SysUser& user) const;
  // Saves the record under its id (inserted when absent); password and salt are left as stored.
  base::Status Update(const accounts::SysUser& user) const;
  // The same with the record's password and salt: one statement, so a new name never lands
  // without the hash made under it.
  base::Status UpdateWithCredentials(const accounts::SysUser& user) const;
  // Sets the given columns (keys, ascending) on the row with this id, deleted or not. Keys are
  // quoted identifiers, values bound; an unknown column is reported by the database. An empty
  // map runs nothing.
  base::Status UpdateFields(const std::string& id, const record::JsonObject& fields) const;
  // Soft delete: del_flag = 1.
  base::Status Delete(const std::string& id) const;

 private:
  db::Database* db_;
};

SysUserMapper NewSysUserMapper(db::Database& db);

}  // namespace modules::accounts
