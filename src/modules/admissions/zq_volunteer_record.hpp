/*
 * Declares the row for one choice on an application form, linked to its form by id.
 */
#pragma once
// One entry of an application form.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqVolunteerRecord {
  std::string ID;
  std::string VolunteerID;
  std::string SchoolCode;
  std::string MajorCode;
  std::string EnrollmentCode;
  // Position of the entry in the form. The 0 here lies outside the count from one that the
  // description's default suggests.
  std::int64_t Indexs = 0;
  std::string CreateBy;
  record::Time CreateTime;
  std::string Batch;
  double EnrollProbability = 0;
  double StudentConvertedScore = 0;
  std::int64_t Fctj = 0;
  std::string CalculationMajorID;

  static constexpr std::string_view TableName() { return "zq_volunteer_record"; }
  static const record::Description<ZqVolunteerRecord>& Describe();
};

}  // namespace modules::admissions
