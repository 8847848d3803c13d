#pragma once
// A recommended major as the student's list shows it, the counts per probability band, and one
// page of the recommended-major query.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/page.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "record/codec.hpp"
#include "record/description.hpp"

namespace modules::recommend {

// One recommended major. The described columns are the labels of the recommended-list
// statement (rows are read by label); the history map is filled afterwards. The plan's private
// rule and operator, which the engine uses, are shown as ruleUsed and operatorUsed.
struct UserMajorDTO : admissions::MajorPlan {
  // History by year ("2024" before "2025" in JSON); absent (null) when the history lookup
  // failed, empty ({}) when no year matched.
  std::optional<std::map<std::string, engine::ZqHistoryMajorEnrollDTO>> HistoryMajorEnrollMap;
  double EnrollProbability = 0;
  double StudentScore = 0;
  // The chosen school's facts (empty when the code has no school).
  std::string Province;
  std::string SchoolNature;
  std::string InstitutionType;
  std::string SchoolIcon;
  // False when the stored probability is no assessment (ProbabilityReason says why).
  bool ProbabilityKnown = true;
  std::string ProbabilityReason;  // empty (null) when known
  std::string Band;               // the band word of a known probability; empty (null) otherwise
  // The rule and expression the engine used (the plan's private ones, the expression implied by
  // the rule when the plan names none).
  std::string RuleUsed;
  std::string OperatorUsed;
  // "line" | "rank" (engine/probability_model.hpp); empty (null) when not assessed or not
  // known (engine::model::SelectItem).
  std::string ProbabilityModel;
  // How often the stored backtest's predictions of this band came true (observed_rate.hpp);
  // absent (null) without a band or a stored backtest.
  std::optional<double> ObservedRate;
  std::string ObservedNote;  // empty (null) with no rate

  static const record::Description<UserMajorDTO>& Describe();
};

// Rows per probability band: below 60, 60 to below 73, 73 to below 93, 93 and above (of the
// stored probabilities, unknown ones included), and the rows whose probability is not known.
struct ProbabilityCountDTO {
  std::int64_t Hard = 0;
  std::int64_t Risky = 0;
  std::int64_t Stable = 0;
  std::int64_t Safe = 0;
  std::int64_t Unknown = 0;

  static const record::Description<ProbabilityCountDTO>& Describe();
};

// One page of recommended majors with the total and band counts of the whole (unbanded) query.
struct RecommendMajorPage {
  std::vector<UserMajorDTO> Rows;
  std::int64_t Total = 0;
  ProbabilityCountDTO ProbCount;
  // Why a list is empty when the cause is no filter of the student's: no plan of the score's
  // exam province, or none of its category.
  std::string Notice;
};

// The notice of a list or of filters whose score's category has no admission plan.
inline constexpr std::string_view kNoPlansNotice = "当前没有该专业类别的招生计划";
// The same when the score's exam province has no plan at all (provinces on); it comes first.
inline constexpr std::string_view kNoProvincePlansNotice = "该省份暂无招生计划数据";

// A page of the list as the student reads it: its majors (null when there are none), the band
// counts and total of the whole query, and the notice (null when there is none).
struct UserMajorList {
  std::optional<std::vector<UserMajorDTO>> Items;
  ProbabilityCountDTO ProbCount;
  std::int64_t Total = 0;
  std::string Notice;

  static const record::Description<UserMajorList>& Describe();
};

// The list of a query's page, its rows moved out of it.
UserMajorList ListOf(RecommendMajorPage page);

// The list route's answer: the list object under "list", beside the total and the page asked for.
using UserMajorPage = common::PageOf<UserMajorList, "controller.UserMajorPage">;

// The records of this folder are written by the generic record writer.
using record::ToJson;
using record::WriteJson;

}  // namespace modules::recommend
