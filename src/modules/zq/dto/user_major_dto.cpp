#include "modules/zq/dto/user_major_dto.hpp"

#include <string_view>
#include <type_traits>
#include <variant>

#include "record/json_value.hpp"

namespace modules::zq::dto {

namespace {

constexpr std::string_view kHistoryKey = "historyMajorEnrollMap";

// The history map sits in the JSON object right before this member.
bool IsMemberAfterHistory(const record::Field<UserMajorDTO>& f) {
  const auto* ptr = std::get_if<double UserMajorDTO::*>(&f.ptr);
  return ptr != nullptr && *ptr == &UserMajorDTO::EnrollProbability;
}

void WriteKey(std::string& out, std::string_view key) {
  record::AppendJsonString(out, key);
  out.push_back(':');
}

void WriteHistoryMap(std::string& out,
                     const std::optional<std::map<std::string, ZqHistoryMajorEnrollDTO>>& map) {
  if (!map) {
    out += "null";
    return;
  }
  out.push_back('{');
  bool first = true;
  for (const auto& [year, history] : *map) {  // std::map: years in ascending order
    if (!first) out.push_back(',');
    first = false;
    WriteKey(out, year);
    WriteJson(out, history);
  }
  out.push_back('}');
}

std::string SchemaType(record::Kind kind) {
  switch (kind) {
    case record::Kind::String:
      return R"("type":"string")";
    case record::Kind::Int:
      return R"("type":"integer")";
    case record::Kind::Double:
      return R"("type":"number")";
    case record::Kind::Time:
      return R"("type":"string","format":"date-time")";
  }
  return R"("type":"string")";
}

}  // namespace

const record::Description<UserMajorDTO>& UserMajorDTO::Describe() {
  using R = UserMajorDTO;
  using F = record::Field<R>;
  // Columns are the labels the recommended-list statement gives its items: "majorDetail" and
  // "studentScore" are aliases there; the four score limits and kslx are never selected.
  static const record::Description<R> description{
      "dto.UserMajorDTO",
      {},
      {
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode},
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode},
          F{"MajorName", "major_name", "majorName", &R::MajorName},
          F{"MajorType", "major_type", "majorType", &R::MajorType},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild},
          F{"PlanNum", "plan_num", "planNum", &R::PlanNum},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects},
          F{"Limitation", "limitation", "limitation", &R::Limitation},
          F{"ChineseScoreLimitation", "chinese_score_limitation", "chineseScoreLimitation",
            &R::ChineseScoreLimitation},
          F{"EnglishScoreLimitation", "english_score_limitation", "englishScoreLimitation",
            &R::EnglishScoreLimitation},
          F{"CulturalScoreLimitation", "cultural_score_limitation", "culturalScoreLimitation",
            &R::CulturalScoreLimitation},
          F{"ProfessionalScoreLimitation", "professional_score_limitation",
            "professionalScoreLimitation", &R::ProfessionalScoreLimitation},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode},
          F{"Tuition", "tuition", "tuition", &R::Tuition},
          F{"Detail", "majorDetail", "detail", &R::Detail},
          F{"Category", "category", "category", &R::Category},
          F{"Batch", "batch", "batch", &R::Batch},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability",
            &R::RulesEnrollProbability},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator",
            &R::ProbabilityOperator},
          F{"RulesEnrollProbabilitySx", "rules_enroll_probability_sx", "rulesEnrollProbabilitySx",
            &R::RulesEnrollProbabilitySx},
          F{"Kslx", "kslx", "kslx", &R::Kslx},
          F{"State", "state", "state", &R::State},
          F{"EnrollProbability", "enroll_probability", "enrollProbability", &R::EnrollProbability},
          F{"StudentScore", "studentScore", "studentScore", &R::StudentScore},
      }};
  return description;
}

const record::Description<ProbabilityCountDTO>& ProbabilityCountDTO::Describe() {
  using R = ProbabilityCountDTO;
  using F = record::Field<R>;
  static const record::Description<R> description{"dto.ProbabilityCountDTO",
                                                  {},
                                                  {
                                                      F{"Hard", "hard", "hard", &R::Hard},
                                                      F{"Risky", "risky", "risky", &R::Risky},
                                                      F{"Stable", "stable", "stable", &R::Stable},
                                                      F{"Safe", "safe", "safe", &R::Safe},
                                                  }};
  return description;
}

void WriteJson(std::string& out, const ZqHistoryMajorEnrollDTO& history) {
  out.push_back('{');
  WriteKey(out, "year");
  record::AppendJsonString(out, history.Year);
  out.push_back(',');
  WriteKey(out, "enrollmentCode");
  record::AppendJsonString(out, history.EnrollmentCode);
  out.push_back(',');
  WriteKey(out, "enrollmentCount");
  out += std::to_string(history.EnrollmentCount);
  out.push_back(',');
  WriteKey(out, "rulesEnrollProbability");
  record::AppendJsonString(out, history.RulesEnrollProbability);
  out.push_back(',');
  WriteKey(out, "probabilityOperator");
  record::AppendJsonString(out, history.ProbabilityOperator);
  out.push_back(',');
  WriteKey(out, "admissionLine");
  record::AppendJsonNumber(out, history.AdmissionLine);
  out.push_back(',');
  WriteKey(out, "controlLine");
  record::AppendJsonNumber(out, history.ControlLine);
  out.push_back('}');
}

void WriteJson(std::string& out, const UserMajorDTO& major) {
  out.push_back('{');
  bool first = true;
  for (const auto& f : UserMajorDTO::Describe().fields) {
    if (!first) out.push_back(',');
    first = false;
    if (IsMemberAfterHistory(f)) {
      WriteKey(out, kHistoryKey);
      WriteHistoryMap(out, major.HistoryMajorEnrollMap);
      out.push_back(',');
    }
    WriteKey(out, f.json);
    std::visit(
        [&](auto ptr) {
          const auto& m = major.*ptr;
          using M = std::remove_cvref_t<decltype(m)>;
          if constexpr (std::is_same_v<M, std::string>) {
            record::AppendJsonString(out, m);
          } else if constexpr (std::is_same_v<M, std::int64_t>) {
            out += std::to_string(m);
          } else if constexpr (std::is_same_v<M, double>) {
            record::AppendJsonNumber(out, m);
          } else {
            out += "null";  // no time member: the record carries none
          }
        },
        f.ptr);
  }
  out.push_back('}');
}

std::string ToJson(const std::vector<UserMajorDTO>& rows) {
  std::string out = "[";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i) out.push_back(',');
    WriteJson(out, rows[i]);
  }
  out.push_back(']');
  return out;
}

std::string UserMajorDTOSchema() {
  std::string props;
  for (const auto& f : UserMajorDTO::Describe().fields) {
    if (!props.empty()) props += ',';
    if (IsMemberAfterHistory(f)) {
      props += R"("historyMajorEnrollMap":{"type":"object","description":"按年份的历史录取数据",)"
               R"("additionalProperties":{"$ref":"#/definitions/dto.ZqHistoryMajorEnrollDTO"}},)";
    }
    props += '"' + std::string(f.json) + "\":{" + SchemaType(f.kind()) + '}';
  }
  return R"({"type":"object","properties":{)" + props + "}}";
}

std::string ZqHistoryMajorEnrollDTOSchema() {
  return R"({"type":"object","properties":{"year":{"type":"string"},)"
         R"("enrollmentCode":{"type":"string"},"enrollmentCount":{"type":"integer"},)"
         R"("rulesEnrollProbability":{"type":"string"},"probabilityOperator":{"type":"string"},)"
         R"("admissionLine":{"type":"number"},"controlLine":{"type":"number"}}})";
}

}  // namespace modules::zq::dto
