#pragma once
// The account record of table sys_user: administrators and students alike.
#include <cstdint>
#include <string>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::accounts {

struct SysUser {
  std::string ID;
  std::string Username;
  std::string Realname;
  std::string Password;  // lowercase hex hash; never in JSON
  std::string Salt;      // never in JSON
  std::string Avatar;
  record::Time Birthday;
  std::int64_t Sex = 0;
  std::string Email;
  std::string Phone;
  std::string OrgCode;
  std::int64_t Status = 0;   // 1 normal, 2 frozen
  std::int64_t DelFlag = 0;  // 0 live, 1 deleted
  std::string ThirdID;
  std::string ThirdType;
  std::int64_t ActivitiSync = 0;
  std::string WorkNo;
  std::string Telephone;
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  std::int64_t UserIdentity = 0;
  std::string DepartIds;
  std::string ClientID;
  std::int64_t LoginTenantID = 0;
  std::string BpmStatus;
  std::string WxOpenID;
  std::string DyOpenID;
  std::string IP;
  std::string ShowLinediff;
  std::string ProgramType;

  static constexpr std::int64_t kStatusFrozen = 2;

  static const record::Description<SysUser>& Describe();
  static constexpr const char* TableName() { return "sys_user"; }
};

}  // namespace modules::accounts
