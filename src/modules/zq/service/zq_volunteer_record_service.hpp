/*
 * Ties the generic service to the form-entry mapper; the inherited constructors take that mapper,
 * and the factory creates it from the database handle.
 */
#pragma once
#include "modules/zq/mapper/zq_volunteer_record_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the form entries.
class ZqVolunteerRecordService : public GenericService<mapper::ZqVolunteerRecordMapper> {
 public:
  using GenericService::GenericService;
};

inline ZqVolunteerRecordService NewZqVolunteerRecordService(db::Database& db) {
  return ZqVolunteerRecordService(mapper::NewZqVolunteerRecordMapper(db));
}

}  // namespace modules::zq::service
