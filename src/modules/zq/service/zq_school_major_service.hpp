/*
 * Ties the generic service to the school-major mapper; the inherited constructors take that
 * mapper, and the factory creates it from the database handle.
 */
#pragma once
#include "modules/zq/mapper/zq_school_major_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the school majors.
class ZqSchoolMajorService : public GenericService<mapper::ZqSchoolMajorMapper> {
 public:
  using GenericService::GenericService;
};

inline ZqSchoolMajorService NewZqSchoolMajorService(db::Database& db) {
  return ZqSchoolMajorService(mapper::NewZqSchoolMajorMapper(db));
}

}  // namespace modules::zq::service
