#pragma once
#include "modules/zq/entity/zq_volunteer.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the application forms.
using ZqVolunteerMapper = GenericMapper<entity::ZqVolunteer>;

inline ZqVolunteerMapper NewZqVolunteerMapper(db::Database& db) {
  return ZqVolunteerMapper(db);
}

}  // namespace modules::zq::mapper
