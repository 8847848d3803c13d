// The JSON form of a recommended major: every key in its place, the history map between "state"
// and "enrollProbability", null when the history is absent and {} when nothing matched.
#include <gtest/gtest.h>

#include <string>

#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {
namespace {

// Fields not set here keep their defaults and show up below as "", 0 or, for the last flag, true.
// The history map is left absent on purpose, and the quotes in one value test the escaping.
UserMajorDTO Major() {
  UserMajorDTO m;
  m.SchoolCode = "1001";
  m.SchoolName = "青岚美术学院";
  m.MajorCode = "M1";
  m.MajorName = "油画";
  m.MajorType = "美术类";
  m.MajorTypeChild = "美术学";
  m.PlanNum = 12;
  m.Limitation = "限\"男\"";
  m.ChineseScoreLimitation = 90.5;
  m.EnrollmentCode = "E1";
  m.Detail = "备注";
  m.Category = "历史类";
  m.Batch = "本科";
  m.State = "1";
  m.EnrollProbability = 72.99;
  m.StudentScore = 228;
  m.Province = "江苏";
  m.SchoolNature = "公办";
  m.InstitutionType = "艺术类";
  return m;
}

// WriteJson adds to the string it is given, so each call starts with an empty one.
std::string Json(const UserMajorDTO& m) {
  std::string out;
  WriteJson(out, m);
  return out;
}

constexpr const char* kHead =
    R"({"schoolCode":"1001","schoolName":"青岚美术学院","majorCode":"M1","majorName":"油画",)"
    R"("majorType":"美术类","majorTypeChild":"美术学","planNum":12,"mainSubjects":"",)"
    R"("limitation":"限\"男\"","chineseScoreLimitation":90.5,"englishScoreLimitation":0,)"
    R"("culturalScoreLimitation":0,"professionalScoreLimitation":0,"enrollmentCode":"E1",)"
    R"("tuition":"","detail":"备注","category":"历史类","batch":"本科",)"
    R"("rulesEnrollProbability":"","probabilityOperator":"","rulesEnrollProbabilitySx":"",)"
    R"("kslx":"","state":"1","historyMajorEnrollMap":)";
// The school facts and what is known of the probability come after the members the list always
// had; an absent reason, band and model are null.
constexpr const char* kTail =
    R"(,"enrollProbability":72.99,"studentScore":228,"province":"江苏","schoolNature":"公办",)"
    R"("institutionType":"艺术类","schoolIcon":"","probabilityKnown":true,)"
    R"("probabilityReason":null,"band":null,"ruleUsed":"","operatorUsed":"",)"
    R"("probabilityModel":null,"observedRate":null,"observedNote":null})";

// The three states of the optional map must stay distinct for the client: absent gives null,
// present but empty gives {}, and filled gives an object with the years as its keys.
TEST(UserMajorDTOJson, HistoryMapIsNullEmptyOrKeyedByYearInOrder) {
  UserMajorDTO absent = Major();
  EXPECT_EQ(Json(absent), std::string(kHead) + "null" + kTail);

  UserMajorDTO none = Major();
  // Creates the map without entries, which is not the same as leaving it absent.
  none.HistoryMajorEnrollMap.emplace();
  EXPECT_EQ(Json(none), std::string(kHead) + "{}" + kTail);

  UserMajorDTO both = Major();
  auto& map = both.HistoryMajorEnrollMap.emplace();
  // 2025 goes in before 2024 while the expected text has 2024 first, so the output follows the key
  // order and not the order of insertion. The values are filled by position, in the order in which
  // the keys appear in the JSON.
  map["2025"] = {"2025", "E25", 0, "文过专排", "文*0+专*1", 231.5, 200};
  map["2024"] = {"2024", "E24", 0, "专过文排", "", 220, 198};
  EXPECT_EQ(Json(both),
            std::string(kHead) +
                R"({"2024":{"year":"2024","enrollmentCode":"E24","enrollmentCount":0,)"
                R"("rulesEnrollProbability":"专过文排","probabilityOperator":"",)"
                R"("admissionLine":220,"controlLine":198},)"
                R"("2025":{"year":"2025","enrollmentCode":"E25","enrollmentCount":0,)"
                R"("rulesEnrollProbability":"文过专排","probabilityOperator":"文*0+专*1",)"
                R"("admissionLine":231.5,"controlLine":200}})" +
                kTail);

  // The list form is the single objects joined by commas, without blanks or a trailing comma.
  EXPECT_EQ(ToJson(std::vector<UserMajorDTO>{absent, absent}),
            "[" + Json(absent) + "," + Json(absent) + "]");
}

}  // namespace
}  // namespace modules::recommend
