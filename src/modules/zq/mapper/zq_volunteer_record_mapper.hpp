#pragma once
#include "modules/zq/entity/zq_volunteer_record.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the form entries.
class ZqVolunteerRecordMapper : public GenericMapper<entity::ZqVolunteerRecord> {};

inline ZqVolunteerRecordMapper NewZqVolunteerRecordMapper() {
  return {};
}

}  // namespace modules::zq::mapper
