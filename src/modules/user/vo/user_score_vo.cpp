/*
 * Turns score views into JSON text by appending to a string the caller owns. WriteJson writes one
 * object through the small field helpers, and both ToJson forms build on it, so a lone view and a
 * list element look the same. Commas are written before a member and not after it, which is why
 * the first key of an object has to be marked. The schema is separate text that must be kept in
 * step with WriteJson by hand.
 */
#include "modules/user/vo/user_score_vo.hpp"

#include <string_view>

#include "record/json_value.hpp"

namespace modules::user::vo {

namespace {

// With first left false the comma comes out even right after an opening brace, so exactly one call
// per object, the first, has to pass true.
void Key(std::string& out, std::string_view key, bool first = false) {
  if (!first) out.push_back(',');
  record::AppendJsonString(out, key);
  out.push_back(':');
}

void StringField(std::string& out, std::string_view key, const std::string& value,
                 bool first = false) {
  Key(out, key, first);
  record::AppendJsonString(out, value);
}

// Has no first flag, so a number cannot open an object; in WriteJson the string id takes that
// place.
void NumberField(std::string& out, std::string_view key, double value) {
  Key(out, key);
  record::AppendJsonNumber(out, value);
}

// An empty list gives [], never null.
void ListField(std::string& out, std::string_view key, const std::vector<std::string>& list) {
  Key(out, key);
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(',');
    record::AppendJsonString(out, list[i]);
  }
  out.push_back(']');
}

}  // namespace

void WriteJson(std::string& out, const UserScoreVO& vo) {
  out.push_back('{');
  StringField(out, "id", vo.ID, true);
  StringField(out, "type", vo.Type);
  StringField(out, "educationalLevel", vo.EducationalLevel);
  StringField(out, "cognitioPolyclinic", vo.CognitioPolyclinic);
  ListField(out, "subjectList", vo.SubjectList);
  StringField(out, "professionalCategory", vo.ProfessionalCategory);
  ListField(out, "professionalCategoryChildren", vo.ProfessionalCategoryChildren);
  Key(out, "professionalCategoryChildrenScore");
  out.push_back('{');
  for (std::size_t i = 0; i < vo.ProfessionalCategoryChildrenScore.size(); ++i) {
    const auto& [name, score] = vo.ProfessionalCategoryChildrenScore[i];
    // The nested object starts its own comma count: entries A and B with 210 and 180 come out as
    // {"A":210,"B":180}, and no entries as {}. A name held twice would be written twice.
    Key(out, name, i == 0);
    record::AppendJsonNumber(out, score);
  }
  out.push_back('}');
  NumberField(out, "professionalScore", vo.ProfessionalScore);
  NumberField(out, "culturalScore", vo.CulturalScore);
  NumberField(out, "englishScore", vo.EnglishScore);
  NumberField(out, "chineseScore", vo.ChineseScore);
  StringField(out, "province", vo.Province);
  StringField(out, "state", vo.State);
  StringField(out, "calculationTableName", vo.CalculationTableName);
  out.push_back('}');
}

std::string ToJson(const UserScoreVO& vo) {
  std::string out;
  WriteJson(out, vo);
  return out;
}

std::string ToJson(const std::vector<UserScoreVO>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(',');
    WriteJson(out, list[i]);
  }
  out.push_back(']');
  return out;
}

std::string UserScoreVOSchema() {
  // professionalCategoryChildrenScore has sub-category names as keys, so it is described by
  // additionalProperties and not by a fixed set of properties.
  return R"({"type":"object","properties":{)"
         R"("id":{"type":"string"},)"
         R"("type":{"type":"string"},)"
         R"("educationalLevel":{"type":"string"},)"
         R"("cognitioPolyclinic":{"type":"string"},)"
         R"("subjectList":{"type":"array","items":{"type":"string"}},)"
         R"("professionalCategory":{"type":"string"},)"
         R"("professionalCategoryChildren":{"type":"array","items":{"type":"string"}},)"
         R"("professionalCategoryChildrenScore":{"type":"object","additionalProperties":{"type":"number"}},)"
         R"("professionalScore":{"type":"number"},)"
         R"("culturalScore":{"type":"number"},)"
         R"("englishScore":{"type":"number"},)"
         R"("chineseScore":{"type":"number"},)"
         R"("province":{"type":"string"},)"
         R"("state":{"type":"string"},)"
         R"("calculationTableName":{"type":"string"}}})";
}

}  // namespace modules::user::vo
