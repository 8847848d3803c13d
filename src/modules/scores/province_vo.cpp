/*
 * Maps the members of ProvinceVO to their JSON names and the descriptions shown to API users.
 */
#include "modules/scores/province_vo.hpp"

namespace modules::scores {

const record::Description<ProvinceVO>& ProvinceVO::Describe() {
  using R = ProvinceVO;
  using F = record::Field<R>;
  // Built once, on the first call, and returned by reference afterwards; a renamed JSON key here
  // changes what clients receive.
  static const record::Description<R> description{
      "vo.ProvinceVO",
      {},
      {
          F{"Name", {}, "name", &R::Name, {}, "考试省份"},
          F{"TrackSystem",
            {},
            "trackSystem",
            &R::TrackSystem,
            {},
            "本招生季的科类体系：文理、3+1+2 或 3+3（该省当年没有省份规则时为文理）"},
          F{"Categories", {}, "categories", &R::Categories, {}, "有招生计划的艺术类别"},
          F{"Years",
            {},
            "years",
            &R::Years,
            {},
            "有数据的年份（历年录取、省控线、招生计划），新的在前"},
      }};
  return description;
}

}  // namespace modules::scores
