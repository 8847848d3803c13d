/*
 * Binds the generic mapper to the form entry entity and builds one from a database, adding no
 * statements.
 */
#pragma once
#include "modules/zq/entity/zq_volunteer_record.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the form entries.
using ZqVolunteerRecordMapper = GenericMapper<entity::ZqVolunteerRecord>;

inline ZqVolunteerRecordMapper NewZqVolunteerRecordMapper(db::Database& db) {
  return ZqVolunteerRecordMapper(db);
}

}  // namespace modules::zq::mapper
