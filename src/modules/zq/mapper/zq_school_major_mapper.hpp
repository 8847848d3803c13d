#pragma once
#include "modules/zq/entity/zq_school_major.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the school majors.
using ZqSchoolMajorMapper = GenericMapper<entity::ZqSchoolMajor>;

inline ZqSchoolMajorMapper NewZqSchoolMajorMapper(db::Database& db) {
  return ZqSchoolMajorMapper(db);
}

}  // namespace modules::zq::mapper
