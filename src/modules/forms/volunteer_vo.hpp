#pragma once
// What the student's application-form endpoints answer: a form in the list, a form with its
// entries, a generated form with what it lacks, and one piece of advice on a form.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/admissions/zq_volunteer.hpp"
#include "record/codec.hpp"
#include "record/description.hpp"

namespace modules::forms {

// One entry in its place. The columns are the labels of the entry statement; the band is set
// from the stored probability afterwards.
struct VolunteerEntryVO {
  std::int64_t Indexs = 0;
  std::string SchoolCode;
  std::string SchoolName;
  std::string MajorCode;
  std::string MajorName;
  std::string EnrollmentCode;
  std::string Batch;
  double EnrollProbability = 0;
  bool ProbabilityKnown = true;
  std::string ProbabilityReason;  // empty (null) when known
  std::string ProbabilityModel;   // "line" | "rank"; empty (null) when not known
  std::string Band;               // empty (null) when not known
  // How often the stored backtest's predictions of this band came true
  // (recommend/observed_rate.hpp); absent (null) without a band or a stored backtest.
  std::optional<double> ObservedRate;
  std::string ObservedNote;  // empty (null) with no rate
  double StudentConvertedScore = 0;
  std::int64_t Fctj = 0;
  std::string ID;
  std::string CalculationMajorID;  // read for the export and checks, not shown

  static const record::Description<VolunteerEntryVO>& Describe();
};

// A form as the list shows it: the stored form and how many entries it holds.
struct VolunteerSummaryVO : admissions::ZqVolunteer {
  std::int64_t EntryCount = 0;

  static const record::Description<VolunteerSummaryVO>& Describe();
};

// One 院校专业组 of a form: a school's group with its majors in order and whether the student
// accepts reassignment inside it.
struct VolunteerGroupVO {
  std::string SchoolCode;
  std::string GroupCode;  // empty (null) when the plans name no group
  std::string SchoolName;
  std::int64_t Fctj = 0;
  std::string Band;  // of its best major whose chances are known; empty (null) when none is
  std::vector<VolunteerEntryVO> Majors;

  static const record::Description<VolunteerGroupVO>& Describe();
};

// A form with its entries in order; a form of a province that fills forms by 院校专业组 also
// shows them grouped (the entries stay, in the same order).
struct VolunteerVO : admissions::ZqVolunteer {
  std::vector<VolunteerEntryVO> Entries;
  std::string FormUnit;  // the province rule's form unit; empty (null) when no rule applies
  std::optional<std::vector<VolunteerGroupVO>> Groups;

  static const record::Description<VolunteerVO>& Describe();
};

// A generated form, with the majors each band lacked ({} when none did).
struct GeneratedVolunteerVO : VolunteerVO {
  record::NumberMap Shortfall;

  static const record::Description<GeneratedVolunteerVO>& Describe();
};

// One piece of advice on a form and the entries (by their indexs) it concerns.
struct VolunteerAdviceVO {
  std::string Code;
  std::string Message;
  std::vector<std::int64_t> Indexs;

  static const record::Description<VolunteerAdviceVO>& Describe();
};

using record::ToJson;
using record::WriteJson;

}  // namespace modules::forms
