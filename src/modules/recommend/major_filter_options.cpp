/*
 * Describes the filter options and their value counts as records, each field tied to its key and
 * its Chinese documentation text. The five lists are nested fields whose elements have a
 * description of their own, while the notice is a plain text.
 */
#include "modules/recommend/major_filter_options.hpp"

#include "record/nested.hpp"

namespace modules::recommend {

const record::Description<FilterValueCount>& FilterValueCount::Describe() {
  using R = FilterValueCount;
  using F = record::Field<R>;
  // Built on the first call and shared by later ones, so the returned reference stays good until
  // the program ends.
  static const record::Description<R> description{
      "dto.FilterValueCount",
      {},
      {
          F{"Value", "value", "value", &R::Value, {}, "取值"},
          F{"Count", "count", "count", &R::Count, {}, "专业数量"},
      }};
  return description;
}

const record::Description<MajorFilterOptions>& MajorFilterOptions::Describe() {
  using R = MajorFilterOptions;
  using F = record::Field<R>;
  // A member added to the struct stays out of the description until it gets an entry here. Only
  // the notice is flagged nullable; the lists are not.
  static const record::Description<R> description{
      "dto.MajorFilterOptions",
      {},
      {
          F{"Province", {}, "province", record::Nest(&R::Province), {}, "院校省份"},
          F{"SchoolNature", {}, "schoolNature", record::Nest(&R::SchoolNature), {}, "办学性质"},
          F{"InstitutionType",
            {},
            "institutionType",
            record::Nest(&R::InstitutionType),
            {},
            "院校类型"},
          F{"Batch", {}, "batch", record::Nest(&R::Batch), {}, "录取批次"},
          F{"MajorTypeChild",
            {},
            "majorTypeChild",
            record::Nest(&R::MajorTypeChild),
            {},
            "专业子类"},
          F{"Notice",
            {},
            "notice",
            &R::Notice,
            {},
            "提示：成绩的考试省份没有任何招生计划时为“该省份暂无招生计划数据”（省份功能开启时），"
            "专业类别没有招生计划时为“当前没有该专业类别的招生计划”，否则为 null",
            record::FieldFlags{.nullable = true}},
      }};
  return description;
}

}  // namespace modules::recommend
