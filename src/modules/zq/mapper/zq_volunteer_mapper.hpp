#pragma once
#include "modules/zq/entity/zq_volunteer.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the application forms.
class ZqVolunteerMapper : public GenericMapper<entity::ZqVolunteer> {};

inline ZqVolunteerMapper NewZqVolunteerMapper() {
  return {};
}

}  // namespace modules::zq::mapper
