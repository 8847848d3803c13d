/*
 * Ties the generic service to the enrolment-history mapper; the inherited constructors take the
 * mapper, which the factory first builds from the caller's database handle.
 */
#pragma once
#include "modules/zq/mapper/zq_history_major_enroll_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the enrolment history.
class ZqHistoryMajorEnrollService : public GenericService<mapper::ZqHistoryMajorEnrollMapper> {
 public:
  using GenericService::GenericService;
};

inline ZqHistoryMajorEnrollService NewZqHistoryMajorEnrollService(db::Database& db) {
  return ZqHistoryMajorEnrollService(mapper::NewZqHistoryMajorEnrollMapper(db));
}

}  // namespace modules::zq::service
