/*
 * Maps each SysUser member to its column in sys_user and to its JSON key. The mapper uses this
 * description to build statements, turn rows into records and find a member by column name, while
 * the controller derives its request bodies from it. A change to an entry therefore reaches SQL,
 * answers and accepted input together.
 */
#include "modules/accounts/sys_user.hpp"

#include "common/column_lengths.hpp"

namespace modules::accounts {

// Built on the first call and then shared, so the returned reference stays valid while the program
// runs. An entry gives the member's name, its column, its JSON key and its member pointer,
// followed by the label and flags. For example UserIdentity is read from column user_identity and
// appears in JSON as userIdentity. A member added to the struct also needs an entry here, or code
// that walks the fields will not see it.
const record::Description<SysUser>& SysUser::Describe() {
  using F = record::Field<SysUser>;
  // Carried by Birthday, CreateTime and UpdateTime, the three record::Time members.
  constexpr record::FieldFlags kNullable{.nullable = true};
  // Hash and salt have no JSON key: no answer shows them and no body can set them.
  constexpr record::FieldFlags kSecret{.secret = true};
  // There are 32 entries, and 30 of them have a JSON key. The empty key of Password and Salt is
  // what AccountBody tests to keep them out of request bodies, so giving either one a key would
  // open it to clients. The column strings matter too: lookups by "id", "username" and "phone"
  // find their member through them.
  static const auto d = common::WithColumnLengths(record::Description<SysUser>{
      "entity.SysUser",
      TableName(),
      {
          F{"ID", "id", "id", &SysUser::ID},
          F{"Username", "username", "username", &SysUser::Username, {}, "登录账号"},
          F{"Realname", "realname", "realname", &SysUser::Realname, {}, "真实姓名"},
          F{"Password", "password", "", &SysUser::Password, {}, {}, kSecret},
          F{"Salt", "salt", "", &SysUser::Salt, {}, {}, kSecret},
          F{"Avatar", "avatar", "avatar", &SysUser::Avatar, {}, "头像"},
          F{"Birthday", "birthday", "birthday", &SysUser::Birthday, {}, "生日", kNullable},
          F{"Sex", "sex", "sex", &SysUser::Sex, {}, "性别(0-未知,1-男,2-女)"},
          F{"Email", "email", "email", &SysUser::Email, {}, "电子邮件"},
          F{"Phone", "phone", "phone", &SysUser::Phone, {}, "电话"},
          F{"OrgCode", "org_code", "orgCode", &SysUser::OrgCode, {}, "机构编码"},
          F{"Status", "status", "status", &SysUser::Status, {}, "状态(1-正常,2-冻结)"},
          F{"DelFlag", "del_flag", "delFlag", &SysUser::DelFlag, {}, "删除状态(0-正常,1-已删除)"},
          F{"ThirdID", "third_id", "thirdId", &SysUser::ThirdID, {}, "第三方登录唯一标识"},
          F{"ThirdType", "third_type", "thirdType", &SysUser::ThirdType, {}, "第三方类型"},
          F{"ActivitiSync",
            "activiti_sync",
            "activitiSync",
            &SysUser::ActivitiSync,
            {},
            "同步工作流引擎"},
          F{"WorkNo", "work_no", "workNo", &SysUser::WorkNo, {}, "工号"},
          F{"Telephone", "telephone", "telephone", &SysUser::Telephone, {}, "座机号"},
          F{"CreateBy", "create_by", "createBy", &SysUser::CreateBy, {}, "创建人"},
          F{"CreateTime",
            "create_time",
            "createTime",
            &SysUser::CreateTime,
            {},
            "创建时间",
            kNullable},
          F{"UpdateBy", "update_by", "updateBy", &SysUser::UpdateBy, {}, "更新人"},
          F{"UpdateTime",
            "update_time",
            "updateTime",
            &SysUser::UpdateTime,
            {},
            "更新时间",
            kNullable},
          F{"UserIdentity",
            "user_identity",
            "userIdentity",
            &SysUser::UserIdentity,
            {},
            "身份(1普通成员 2上级)"},
          F{"DepartIds", "depart_ids", "departIds", &SysUser::DepartIds, {}, "负责部门"},
          F{"ClientID", "client_id", "clientId", &SysUser::ClientID, {}, "设备ID"},
          F{"LoginTenantID",
            "login_tenant_id",
            "loginTenantId",
            &SysUser::LoginTenantID,
            {},
            "上次登录租户ID"},
          F{"BpmStatus", "bpm_status", "bpmStatus", &SysUser::BpmStatus, {}, "流程状态"},
          F{"WxOpenID", "wx_open_id", "wxOpenId", &SysUser::WxOpenID, {}, "微信openId"},
          F{"DyOpenID", "dy_open_id", "dyOpenId", &SysUser::DyOpenID, {}, "抖音openId"},
          F{"IP", "ip", "ip", &SysUser::IP, {}, "注册时ip"},
          F{"ShowLinediff",
            "show_linediff",
            "showLinediff",
            &SysUser::ShowLinediff,
            {},
            "是否显示历年线差"},
          F{"ProgramType", "program_type", "programType", &SysUser::ProgramType, {}, "所属程序"},
      }});
  return d;
}

}  // namespace modules::accounts
