#include "modules/zq/dto/user_major_dto.hpp"

#include <algorithm>

#include "record/nested.hpp"

namespace modules::zq::dto {

const record::Description<UserMajorDTO>& UserMajorDTO::Describe() {
  using R = UserMajorDTO;
  using F = record::Field<R>;
  static const record::Description<R> description = [] {
    // Columns are the labels the recommended-list statement gives its items: "majorDetail" and
    // "studentScore" are aliases there; the four score limits and kslx are never selected.
    auto plan = record::InheritAll<R, entity::MajorPlan>();
    std::erase_if(plan, [](const F& f) {
      return f.member == "PrivateRulesEnrollProbability" ||
             f.member == "PrivateProbabilityOperator";
    });
    std::find_if(plan.begin(), plan.end(), [](const F& f) {
      return f.member == "Detail";
    })->column = "majorDetail";
    return record::Description<R>{
        "dto.UserMajorDTO",
        {},
        record::Fields<R>(std::move(plan),
                          F{"HistoryMajorEnrollMap",
                            {},
                            "historyMajorEnrollMap",
                            record::Nest(&R::HistoryMajorEnrollMap),
                            {},
                            "按年份的历史录取数据"},
                          F{"EnrollProbability", "enroll_probability", "enrollProbability",
                            &R::EnrollProbability},
                          F{"StudentScore", "studentScore", "studentScore", &R::StudentScore})};
  }();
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

}  // namespace modules::zq::dto
