// What the API model of the history rows says beyond the record's description: an example row
// that a create takes as it stands (a four-digit year, codes of one school's major).
#include <string>

#include "docs/models.hpp"
#include "modules/admissions/resource_table.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"

namespace modules::admissions {

namespace {

constexpr const char* kExample =
    R"({"id":"hist-3563-130406-2025","schoolCode":"3563","schoolName":"夏禾工商学院",)"
    R"("institutionCode":"","majorCode":"130406","majorName":"中国画","majorType":"美术类",)"
    R"("enrollmentCode":"356369","category":"文科","year":"2025","enrollNum":12,)"
    R"("scoreLineDifference":31.5,"createBy":"","createTime":"2025-08-01T09:00:00+08:00",)"
    R"("updateBy":"","updateTime":"2025-08-01T09:00:00+08:00","sysOrgCode":"","detail":"",)"
    R"("rulesEnrollProbability":"文过专排","controlLine":190,"admissionLine":221.5,)"
    R"("probabilityOperator":"文*0+专*1","batch":"本科","oneVolunteerAdmissionNum":10,)"
    R"("admissionNum":12,"actualPitcherNum":40,"checkMaster":"","majorTypeChild":"美术学",)"
    R"("mainSubjects":"","tuition":"9800元/年","examProvince":""})";

}  // namespace

void DescribeHistoryEnrollModel() {
  docs::RegisterModelExample(std::string(ZqHistoryMajorEnroll::Describe().model), kExample);
}

}  // namespace modules::admissions
