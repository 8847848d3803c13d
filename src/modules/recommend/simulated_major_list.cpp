/*
 * Describes the what-if's answer to the record layer: the inherited list fields come first, then
 * the rank and the equivalent scores, which have no column because they are computed.
 */
#include "modules/recommend/simulated_major_list.hpp"

namespace modules::recommend {

const record::Description<SimulatedMajorList>& SimulatedMajorList::Describe() {
  using R = SimulatedMajorList;
  using F = record::Field<R>;
  // Built once, on the first call, so the returned reference stays valid.
  static const record::Description<R> description{
      "controller.SimulatedMajorList",
      {},
      record::Fields<R>(
          record::InheritAll<R, UserMajorList>(),
          F{"Ranking",
            {},
            "ranking",
            &R::Ranking,
            {},
            "试算成绩的位次（与保存成绩时的算法相同：招生年份一分一段表中的累计人数）；没有该表时为"
            " 0"},
          F{"EquivalentScores",
            {},
            "equivalentScores",
            &R::EquivalentScores,
            {},
            "等位分：每个历史年份中与该位次相同的分数，年份从新到旧；没有该年表格的年份不列出"})};
  return description;
}

}  // namespace modules::recommend
