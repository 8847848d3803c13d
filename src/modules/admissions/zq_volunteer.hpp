/*
 * Declares the application form row, which refers to the score it is based on by id.
 */
#pragma once
// An application form.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqVolunteer {
  std::string ID;
  std::string VolunteerName;
  // Together with CreateBy, this protects a retired score from being listed as unused by the score
  // mapper.
  std::string ScoreID;
  std::string CreateType;
  std::string State;
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  std::string SysOrgCode;

  static constexpr std::string_view TableName() { return "zq_volunteer"; }
  static const record::Description<ZqVolunteer>& Describe();
};

}  // namespace modules::admissions
