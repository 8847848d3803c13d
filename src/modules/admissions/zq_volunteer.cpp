/*
 * Maps the application form struct to its table, with defaults for how the form was made and for
 * its state.
 */
#include "modules/admissions/zq_volunteer.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

// Builds the description once, on the first call, and hands out the same object from then on.
const record::Description<ZqVolunteer>& ZqVolunteer::Describe() {
  using R = ZqVolunteer;
  using F = record::Field<R>;
  // CreateType defaults to "1" and State to "0", whereas a new struct holds empty strings for
  // both. ScoreID has no default: the score mapper matches it against score ids to decide whether
  // a score is still in use.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqVolunteer",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"VolunteerName", "volunteer_name", "volunteerName", &R::VolunteerName, {}, "志愿单名称"},
          F{"ScoreID", "score_id", "scoreId", &R::ScoreID, {}, "使用成绩id"},
          F{"CreateType", "create_type", "createType", &R::CreateType, std::string("1"), "生成类型(1.手动生成,2.智能生成)"},
          F{"State", "state", "state", &R::State, std::string("0"), "志愿单状态(0-否，1.正在使用，2-历史)"},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy, {}, "创建人"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "创建日期"},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy, {}, "更新人"},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime, {}, "更新日期"},
          F{"SysOrgCode", "sys_org_code", "sysOrgCode", &R::SysOrgCode, {}, "所属部门"},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
