/*
 * Describes the requests that save or generate a form to the record layer: each field's key, the
 * member it fills, its help text and, for stored text, its table column. The outer requests take
 * in the inner ones through record::Nest. Every description is a function-local static, built on
 * the first call and shared by reference afterwards. Rules about the whole form, such as groups
 * staying together, appear here only as help text.
 */
#include "modules/forms/volunteer_requests.hpp"

#include "common/column_lengths.hpp"
#include "modules/admissions/zq_volunteer.hpp"
#include "modules/admissions/zq_volunteer_record.hpp"
#include "record/nested.hpp"

namespace modules::forms {

namespace {

// Ties a field to the table column that holds it. Being a template over the field type, it serves
// the fields of any request, and it takes the field by value so one can be built in place.
template <typename F>
F Stored(F f, std::string_view table, std::string_view column) {
  return common::StoredAs(std::move(f), table, column);
}

}  // namespace

// The enrolment code is not flagged as required, since it is needed only when one school and major
// pair has several plans. That depends on the stored plans, which a description of single fields
// cannot express.
const record::Description<VolunteerEntryRequest>& VolunteerEntryRequest::Describe() {
  using R = VolunteerEntryRequest;
  using F = record::Field<R>;
  constexpr auto kTable = admissions::ZqVolunteerRecord::TableName();
  static const record::Description<R> description{
      "dto.VolunteerEntryRequest",
      {},
      {
          Stored(F{"SchoolCode",
                   {},
                   "schoolCode",
                   &R::SchoolCode,
                   {},
                   "院校代码",
                   record::FieldFlags{.required = true}},
                 kTable, "school_code"),
          Stored(F{"MajorCode",
                   {},
                   "majorCode",
                   &R::MajorCode,
                   {},
                   "专业代码",
                   record::FieldFlags{.required = true}},
                 kTable, "major_code"),
          Stored(F{"EnrollmentCode",
                   {},
                   "enrollmentCode",
                   &R::EnrollmentCode,
                   {},
                   "招生代码（同一院校专业代码有多个招生计划时必填）"},
                 kTable, "enrollment_code"),
          F{"Fctj", {}, "fctj", &R::Fctj, {}, "服从调剂（0 否，1 是）"},
      }};
  return description;
}

// Neither field is flagged as required because one request serves both creating and changing a
// form. Entries must stay optional: an absent list leaves the entries alone, while a present but
// empty one clears them. The name has no such distinction, so a change cannot blank it.
const record::Description<SaveVolunteerRequest>& SaveVolunteerRequest::Describe() {
  using R = SaveVolunteerRequest;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.SaveVolunteerRequest",
      {},
      {
          Stored(F{"VolunteerName",
                   {},
                   "volunteerName",
                   &R::VolunteerName,
                   {},
                   "志愿单名称（修改时留空表示不改名）"},
                 admissions::ZqVolunteer::TableName(), "volunteer_name"),
          F{"Entries",
            {},
            "entries",
            record::Nest(&R::Entries),
            {},
            "志愿，按填报顺序（修改时省略表示不改志愿，空列表表示清空）。按院校专业组填报的省份："
            "每个专业一条，同一专业组的专业须连续填报、每组最多 6 个、组数不超过该省规则的志愿数"
            "上限，组内各条的服从调剂须一致（即该组的服从调剂）"},
      }};
  return description;
}

// The defaults named in the help texts repeat the member initialisers 3, 5 and 2, so change both
// together. The unit depends on the form: the default 2 safe choices are two majors on a plain
// form, but two groups of up to six majors each, at most 12 entries, on a grouped one.
const record::Description<BandCounts>& BandCounts::Describe() {
  using R = BandCounts;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.BandCounts",
      {},
      {
          F{"Risky",
            {},
            "risky",
            &R::Risky,
            {},
            "可冲击专业数（按院校专业组填报时为专业组数；默认 3）"},
          F{"Stable",
            {},
            "stable",
            &R::Stable,
            {},
            "较稳妥专业数（按院校专业组填报时为专业组数；默认 5）"},
          F{"Safe",
            {},
            "safe",
            &R::Safe,
            {},
            "可保底专业数（按院校专业组填报时为专业组数；默认 2）"},
      }};
  return description;
}

// Keyword and batch each hold one value, while the other four may list several separated by
// commas. They are kept as plain strings here and not split.
const record::Description<VolunteerFilters>& VolunteerFilters::Describe() {
  using R = VolunteerFilters;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.VolunteerFilters",
      {},
      {
          F{"Keyword", {}, "keyword", &R::Keyword, {}, "专业名称或院校名称关键词"},
          F{"Batch", {}, "batch", &R::Batch, {}, "录取批次"},
          F{"Province", {}, "province", &R::Province, {}, "院校省份，逗号分隔表示任一"},
          F{"SchoolNature", {}, "schoolNature", &R::SchoolNature, {}, "办学性质，逗号分隔表示任一"},
          F{"InstitutionType",
            {},
            "institutionType",
            &R::InstitutionType,
            {},
            "院校类型，逗号分隔表示任一"},
          F{"MajorTypeChild",
            {},
            "majorTypeChild",
            &R::MajorTypeChild,
            {},
            "专业子类，逗号分隔表示任一"},
      }};
  return description;
}

// Counts and Filters are plain members rather than optionals, so a request that omits them looks
// the same as one that spells out the defaults. The name is tied to the same column as in
// SaveVolunteerRequest; keep the two alike. The six majors per group in the help text must follow
// kMajorsPerGroup.
const record::Description<GenerateVolunteerRequest>& GenerateVolunteerRequest::Describe() {
  using R = GenerateVolunteerRequest;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.GenerateVolunteerRequest",
      {},
      {
          Stored(F{"VolunteerName", {}, "volunteerName", &R::VolunteerName, {}, "志愿单名称"},
                 admissions::ZqVolunteer::TableName(), "volunteer_name"),
          F{"Counts",
            {},
            "counts",
            record::Nest(&R::Counts),
            {},
            "每个档位的专业数；按院校专业组填报的省份为专业组数（合计不超过该省规则的志愿数上限），"
            "每组取该组录取概率最高的至多 6 个专业，专业组的档位取组内录取概率最高的专业"},
          F{"Filters", {}, "filters", record::Nest(&R::Filters), {}, "推荐专业列表的筛选条件"},
      }};
  return description;
}

}  // namespace modules::forms
