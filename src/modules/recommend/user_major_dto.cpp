/*
 * Tells the record layer how recommended majors, band counts and the list are labelled in the
 * database and in JSON, and turns a query's page into the list a student reads. A major's
 * description starts from the inherited plan fields, which are adjusted before its own are added.
 * Text fields marked nullable are empty strings in memory and null in JSON, so code that fills
 * them has no separate null to set.
 */
#include "modules/recommend/user_major_dto.hpp"

#include <algorithm>

#include "modules/engine/probability_model.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/observed_rate.hpp"
#include "record/nested.hpp"

namespace modules::recommend {

const record::Description<UserMajorDTO>& UserMajorDTO::Describe() {
  using R = UserMajorDTO;
  using F = record::Field<R>;
  // A lambda called on the spot, because the inherited fields must be edited before the
  // description becomes const. It runs once, on the first call.
  static const record::Description<R> description = [] {
    // Columns are the labels the recommended-list statement gives its items: "majorDetail" and
    // "studentScore" are aliases there; the four score limits and kslx are never selected.
    auto plan = record::InheritAll<R, admissions::MajorPlan>();
    // Fields are matched by member name, so renaming either one in MajorPlan means changing it
    // here too; otherwise it would reappear in the rows beside ruleUsed and operatorUsed.
    std::erase_if(plan, [](const F& f) {
      return f.member == "PrivateRulesEnrollProbability" ||
             f.member == "PrivateProbabilityOperator";
    });
    // Relies on MajorPlan describing a member called Detail. Only the column label changes, and
    // the JSON name stays as inherited.
    std::find_if(plan.begin(), plan.end(), [](const F& f) {
      return f.member == "Detail";
    })->column = "majorDetail";
    // Fields with an empty second entry, such as the history map, ProbabilityKnown and Band, have
    // no column. Reading a row leaves them at their defaults, and code has to fill them
    // afterwards.
    return record::Description<R>{
        "dto.UserMajorDTO",
        {},
        record::Fields<R>(
            std::move(plan),
            F{"HistoryMajorEnrollMap",
              {},
              "historyMajorEnrollMap",
              record::Nest(&R::HistoryMajorEnrollMap),
              {},
              "按年份的历史录取数据"},
            F{"EnrollProbability", "enroll_probability", "enrollProbability",
              &R::EnrollProbability},
            F{"StudentScore", "studentScore", "studentScore", &R::StudentScore},
            F{"Province", "province", "province", &R::Province, {}, "院校所在省份"},
            F{"SchoolNature", "schoolNature", "schoolNature", &R::SchoolNature, {}, "办学性质"},
            F{"InstitutionType",
              "institutionType",
              "institutionType",
              &R::InstitutionType,
              {},
              "院校类型"},
            F{"SchoolIcon", "school_icon", "schoolIcon", &R::SchoolIcon, {}, "院校图标"},
            F{"ProbabilityKnown",
              {},
              "probabilityKnown",
              &R::ProbabilityKnown,
              {},
              "录取概率是否为评估结果；false 时 enrollProbability 只是存储值，原因见 "
              "probabilityReason"},
            F{"ProbabilityReason",
              "probability_reason",
              "probabilityReason",
              &R::ProbabilityReason,
              {},
              engine::reason::kReasonDoc,
              record::FieldFlags{.nullable = true}},
            F{"Band",
              {},
              "band",
              &R::Band,
              {},
              engine::reason::kBandDoc,
              record::FieldFlags{.nullable = true}},
            F{"RuleUsed", "ruleUsed", "ruleUsed", &R::RuleUsed, {}, "引擎使用的录取规则"},
            F{"OperatorUsed",
              "operatorUsed",
              "operatorUsed",
              &R::OperatorUsed,
              {},
              "引擎使用的折算公式（专业未设定时为其规则隐含的公式）"},
            // Last, after the members the rows had before it.
            F{"ProbabilityModel",
              "probability_model",
              "probabilityModel",
              &R::ProbabilityModel,
              {},
              engine::model::kModelDoc,
              record::FieldFlags{.nullable = true}},
            ObservedRateField<R>(), ObservedNoteField<R>())};
  }();
  return description;
}

// The four bands together cover the rows, and Unknown overlaps them. In the what-if's documented
// answer, 310 + 41 + 52 + 19 = 422 is the total, and the 96 unknown rows are already among those;
// adding all five would count them twice.
const record::Description<ProbabilityCountDTO>& ProbabilityCountDTO::Describe() {
  using R = ProbabilityCountDTO;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.ProbabilityCountDTO",
      {},
      {
          F{"Hard", "hard", "hard", &R::Hard},
          F{"Risky", "risky", "risky", &R::Risky},
          F{"Stable", "stable", "stable", &R::Stable},
          F{"Safe", "safe", "safe", &R::Safe},
          F{"Unknown", "unknown", "unknown", &R::Unknown, {}, "无法评估的专业数"},
      }};
  return description;
}

const record::Description<UserMajorList>& UserMajorList::Describe() {
  using R = UserMajorList;
  using F = record::Field<R>;
  // No field has a column, since ListOf assembles this object instead of reading it from a row.
  // SimulatedMajorList inherits these fields, so a change here also changes the what-if's answer.
  static const record::Description<R> description{
      "controller.UserMajorList",
      {},
      {
          F{"Items", {}, "items", record::Nest(&R::Items)},
          F{"ProbCount", {}, "probCount", record::Nest(&R::ProbCount)},
          F{"Total", {}, "total", &R::Total},
          F{"Notice",
            {},
            "notice",
            &R::Notice,
            {},
            "成绩的考试省份没有任何招生计划时为“该省份暂无招生计划数据”（省份功能开启时），"
            "专业类别没有招生计划时为“当前没有该专业类别的招生计划”，否则为 null",
            record::FieldFlags{.nullable = true, .nullableInModel = true}},
      }};
  return description;
}

// Takes the page by value, so callers that are done with it should move it in to avoid copying the
// rows.
UserMajorList ListOf(RecommendMajorPage page) {
  UserMajorList out;
  // Without rows, Items stays unset and is written as null; assigning the empty vector would set
  // it and give [] instead.
  if (!page.Rows.empty()) out.Items = std::move(page.Rows);
  // Counts and total belong to the whole query, not to these rows. Page 5 of 20 rows over 41
  // matches has no items, yet still reports a total of 41.
  out.ProbCount = page.ProbCount;
  out.Total = page.Total;
  out.Notice = std::move(page.Notice);
  return out;
}

}  // namespace modules::recommend
