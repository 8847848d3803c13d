/*
 * Ties the generic service to the calculation-row mapper: the inherited constructors accept a
 * mapper, and the factory builds one from the database handle it is given.
 */
#pragma once
#include "modules/zq/mapper/zq_calculation_major_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the calculation rows.
class ZqCalculationMajorService : public GenericService<mapper::ZqCalculationMajorMapper> {
 public:
  using GenericService::GenericService;
};

inline ZqCalculationMajorService NewZqCalculationMajorService(db::Database& db) {
  return ZqCalculationMajorService(mapper::NewZqCalculationMajorMapper(db));
}

}  // namespace modules::zq::service
