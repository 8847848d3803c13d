#pragma once
#include "modules/zq/mapper/zq_volunteer_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the application forms.
class ZqVolunteerService : public GenericService<mapper::ZqVolunteerMapper> {
 public:
  using GenericService::GenericService;
};

inline ZqVolunteerService NewZqVolunteerService(db::Database& db) {
  return ZqVolunteerService(mapper::NewZqVolunteerMapper(db));
}

}  // namespace modules::zq::service
