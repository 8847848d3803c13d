/*
 * Describes a recommended major and the band counts, so that rows can be read by column label and
 * written as JSON from one definition. The major's description starts as the plan's inherited
 * field list, which is trimmed, relabelled in one place and then extended with the record's own
 * fields.
 */
#include "modules/zq/dto/user_major_dto.hpp"

#include <algorithm>

#include "record/nested.hpp"

namespace modules::zq::dto {

const record::Description<UserMajorDTO>& UserMajorDTO::Describe() {
  using R = UserMajorDTO;
  using F = record::Field<R>;
  // The lambda is called on the spot: the inherited list has to be edited before the constant
  // description takes it over, and this happens once.
  static const record::Description<R> description = [] {
    // Columns are the labels the recommended-list statement gives its items: "majorDetail" and
    // "studentScore" are aliases there; the four score limits and kslx are never selected.
    auto plan = record::InheritAll<R, entity::MajorPlan>();
    // Matching goes by member name, so renaming either member in the plan without changing it here
    // would make the field reappear in the list without an error.
    std::erase_if(plan, [](const F& f) {
      return f.member == "PrivateRulesEnrollProbability" ||
             f.member == "PrivateProbabilityOperator";
    });
    // Relies on the plan describing a member named Detail, as the result is dereferenced directly.
    // Just the column label changes; the JSON key stays the inherited one.
    std::find_if(plan.begin(), plan.end(), [](const F& f) {
      return f.member == "Detail";
    })->column = "majorDetail";
    // Fields with an empty column are not read from the row: the history map is attached later,
    // and ProbabilityKnown keeps its default of true until code sets it.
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
              "是否有录取概率模型（表演类、音乐类为 false，其概率 0 表示未知）"})};
  }();
  return description;
}

const record::Description<ProbabilityCountDTO>& ProbabilityCountDTO::Describe() {
  using R = ProbabilityCountDTO;
  using F = record::Field<R>;
  // A count query has to label its columns hard, risky, stable and safe to be read through this
  // description.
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

}  // namespace modules::zq::dto
