/*
 * Maps the answers about application forms to their columns, JSON keys and documentation text.
 * Each Describe builds one static table on its first call and returns a reference to it, which
 * stays valid until the program ends. The list, detail and generated forms extend the field list
 * of a base type, while entries and groups nest inside the detail form. A member has to be listed
 * in its table to appear in the answer.
 */
#include "modules/forms/volunteer_vo.hpp"

#include "modules/engine/probability_model.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/observed_rate.hpp"
#include "record/nested.hpp"

namespace modules::forms {

// In each field the second argument is the column label and the third the JSON key; {} leaves that
// side out. ProbabilityKnown and Band have no column, so code must set them after the read, or
// they stay true and empty. CalculationMajorID is the reverse: it has a column but no key, which
// keeps it out of the JSON.
const record::Description<VolunteerEntryVO>& VolunteerEntryVO::Describe() {
  using R = VolunteerEntryVO;
  using F = record::Field<R>;
  // clang-format off
  static const record::Description<R> description{
      "vo.VolunteerEntryVO",
      {},
      {
          F{"Indexs", "indexs", "indexs", &R::Indexs, {}, "志愿顺序（从 1 起）"},
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode, {}, "院校代码"},
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName, {}, "院校名称"},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode, {}, "专业代码"},
          F{"MajorName", "major_name", "majorName", &R::MajorName, {}, "专业名称"},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode, {}, "招生代码"},
          F{"Batch", "batch", "batch", &R::Batch, {}, "录取批次"},
          F{"EnrollProbability", "enroll_probability", "enrollProbability", &R::EnrollProbability, {}, "录取概率（加入志愿单时）"},
          F{"ProbabilityKnown", {}, "probabilityKnown", &R::ProbabilityKnown, {}, "录取概率是否为评估结果"},
          F{"ProbabilityReason", "probability_reason", "probabilityReason", &R::ProbabilityReason, {}, engine::reason::kReasonDoc, record::FieldFlags{.nullable = true}},
          F{"ProbabilityModel", "probability_model", "probabilityModel", &R::ProbabilityModel, {}, engine::model::kModelDoc, record::FieldFlags{.nullable = true}},
          F{"Band", {}, "band", &R::Band, {}, engine::reason::kBandDoc, record::FieldFlags{.nullable = true}},
          recommend::ObservedRateField<R>(),
          recommend::ObservedNoteField<R>(),
          F{"StudentConvertedScore", "student_converted_score", "studentConvertedScore", &R::StudentConvertedScore, {}, "折合分数"},
          F{"Fctj", "fctj", "fctj", &R::Fctj, {}, "服从调剂（0 否，1 是）"},
          F{"ID", "id", "id", &R::ID, {}, "志愿明细ID"},
          F{"CalculationMajorID", "calculation_major_id", {}, &R::CalculationMajorID},
      }};
  // clang-format on
  return description;
}

const record::Description<VolunteerSummaryVO>& VolunteerSummaryVO::Describe() {
  using R = VolunteerSummaryVO;
  using F = record::Field<R>;
  // EntryCount has a column label, so a list query can select the count beside the form's own
  // columns and fill the whole record from one row.
  static const record::Description<R> description{
      "vo.VolunteerSummaryVO",
      {},
      record::Fields<R>(
          record::InheritAll<R, admissions::ZqVolunteer>(),
          F{"EntryCount", "entry_count", "entryCount", &R::EntryCount, {}, "志愿数量"})};
  return description;
}

const record::Description<VolunteerGroupVO>& VolunteerGroupVO::Describe() {
  using R = VolunteerGroupVO;
  using F = record::Field<R>;
  constexpr record::FieldFlags kNullable{.nullable = true, .nullableInModel = true};
  // No field here has a column label, so groups have to be assembled in code from entries already
  // read. Majors goes through Nest and is described by VolunteerEntryVO's table, so a field added
  // there shows up inside groups as well.
  static const record::Description<R> description{
      "vo.VolunteerGroupVO",
      {},
      {
          F{"SchoolCode", {}, "schoolCode", &R::SchoolCode, {}, "院校代码"},
          F{"GroupCode",
            {},
            "groupCode",
            &R::GroupCode,
            {},
            "专业组代码（招生计划未标注专业组时为 null）",
            kNullable},
          F{"SchoolName", {}, "schoolName", &R::SchoolName, {}, "院校名称"},
          F{"Fctj", {}, "fctj", &R::Fctj, {}, "本专业组服从调剂（0 否，1 是）"},
          F{"Band",
            {},
            "band",
            &R::Band,
            {},
            "专业组档位：取组内可评估专业中录取概率最高者的档位；均无法评估时为 null",
            kNullable},
          F{"Majors",
            {},
            "majors",
            record::Nest(&R::Majors),
            {},
            "组内专业（最多 6 个），按志愿顺序；与 entries 中的志愿相同"},
      }};
  return description;
}

const record::Description<VolunteerVO>& VolunteerVO::Describe() {
  using R = VolunteerVO;
  using F = record::Field<R>;
  constexpr record::FieldFlags kNullable{.nullable = true, .nullableInModel = true};
  // Groups is an optional list, so null and an empty list are different answers: null says the
  // form is not filled by group. Entries is not nullable.
  static const record::Description<R> description{
      "vo.VolunteerVO",
      {},
      record::Fields<R>(
          record::InheritAll<R, admissions::ZqVolunteer>(),
          F{"Entries", {}, "entries", record::Nest(&R::Entries), {}, "志愿，按志愿顺序"},
          F{"FormUnit",
            {},
            "formUnit",
            &R::FormUnit,
            {},
            "志愿填报单位（成绩所在省份当年该类别的规则：院校专业组、专业+院校、院校+专业）；"
            "未启用省份、没有规则或招生计划没有专业组时为 null",
            kNullable},
          F{"Groups",
            {},
            "groups",
            record::Nest(&R::Groups),
            {},
            "按院校专业组填报时的专业组，按志愿顺序（组内专业同样出现在 entries 中）；"
            "其他填报单位为 null",
            kNullable})};
  return description;
}

const record::Description<GeneratedVolunteerVO>& GeneratedVolunteerVO::Describe() {
  using R = GeneratedVolunteerVO;
  using F = record::Field<R>;
  // A field added to VolunteerVO's table appears here too. The unit of Shortfall depends on the
  // form unit: a safe value of 2 means two missing groups when the form is filled by group,
  // otherwise two missing majors.
  static const record::Description<R> description{
      "vo.GeneratedVolunteerVO",
      {},
      record::Fields<R>(record::InheritAll<R, VolunteerVO>(),
                        F{"Shortfall",
                          {},
                          "shortfall",
                          &R::Shortfall,
                          {},
                          "不足的档位及缺少的专业数（risky、stable、safe；按院校专业组填报时为"
                          "专业组数），无不足时为 {}"})};
  return description;
}

const record::Description<VolunteerAdviceVO>& VolunteerAdviceVO::Describe() {
  using R = VolunteerAdviceVO;
  using F = record::Field<R>;
  // Indexs refers to entries by place and not by ID, so advice goes stale once entries move. Code
  // is a plain string that nothing here ties to the list in its text, so a new code must be added
  // there by hand.
  static const record::Description<R> description{
      "vo.VolunteerAdviceVO",
      {},
      {
          F{"Code",
            {},
            "code",
            &R::Code,
            {},
            "no_safe、slide_risk、too_risky、hard、order、no_gradient、stale_score、"
            "no_reassignment、limit_not_met、subject_not_met、duplicate_school、"
            "unknown_probability、mixed_batch；slide_risk：按投档规则模拟的滑档概率超过 10%"
            "（志愿单中至少有一个可评估的志愿时）；no_gradient：可评估志愿的录取概率按志愿顺序"
            "出现下降（indexs 为每处下降前后的志愿）；按院校专业组填报时，档位、顺序、概率升降、"
            "风险、调剂和同校各项按专业组判断（专业组的概率取组内可评估专业的最高值），"
            "indexs 为所涉专业组的全部志愿"},
          F{"Message", {}, "message", &R::Message, {}, "建议"},
          F{"Indexs", {}, "indexs", &R::Indexs, {}, "涉及的志愿顺序"},
      }};
  return description;
}

}  // namespace modules::forms
