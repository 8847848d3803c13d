#pragma once
#include "base/result.hpp"
#include "modules/zq/dto/school_major_dto.hpp"
#include "modules/zq/dto/user_major_dto.hpp"
#include "modules/zq/entity/zq_calculation_major.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the calculation rows.
// Batch inserts may name another table of the same shape (the score's calculation table);
// the record's own table "zq_calculation_major_2025_2" is the default.
class ZqCalculationMajorMapper : public GenericMapper<entity::ZqCalculationMajor> {
 public:
  // Recommended majors of the query's score from its calculation table: the total and band
  // counts of every matching row and one page (optionally one band) of them, without history.
  // The three statements run at the same time (zq_calculation_major_recommend.cpp).
  [[nodiscard]] base::Result<dto::RecommendMajorPage> FindRecommendList(
      dto::SchoolMajorQuery query) const;
};

inline ZqCalculationMajorMapper NewZqCalculationMajorMapper() {
  return {};
}

}  // namespace modules::zq::mapper
