/*
 * Binds the generic mapper to the calculation row entity and builds one from a database, adding no
 * statements of its own.
 */
#pragma once
#include "modules/zq/entity/zq_calculation_major.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the calculation rows.
using ZqCalculationMajorMapper = GenericMapper<entity::ZqCalculationMajor>;

inline ZqCalculationMajorMapper NewZqCalculationMajorMapper(db::Database& db) {
  return ZqCalculationMajorMapper(db);
}

}  // namespace modules::zq::mapper
