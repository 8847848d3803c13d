#pragma once
#include "modules/zq/mapper/zq_school_major_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the school majors.
class ZqSchoolMajorService : public GenericService<mapper::ZqSchoolMajorMapper> {
 public:
  using GenericService::GenericService;
};

inline ZqSchoolMajorService NewZqSchoolMajorService() {
  return ZqSchoolMajorService(mapper::NewZqSchoolMajorMapper());
}

}  // namespace modules::zq::service
