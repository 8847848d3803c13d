#pragma once
#include "modules/zq/dto/school_major_dto.hpp"
#include "modules/zq/entity/zq_school_major.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the school majors.
// Extended by the candidate query of the probability engine.
class ZqSchoolMajorMapper : public GenericMapper<entity::ZqSchoolMajor> {
 public:
  // ---- probability engine (zq_school_major_mapper_engine.cpp) ----
  // The candidate majors matching the query's major type, category, sub-categories and main
  // subjects (each only when set), with the school name; no history. Unordered.
  [[nodiscard]] base::Result<std::vector<dto::SchoolMajorDTO>> SelectSchoolMajor(
      dto::SchoolMajorQuery query) const;
  [[nodiscard]] base::Result<std::vector<dto::SchoolMajorDTO>> SelectSchoolMajor(
      db::Executor& ex, const dto::SchoolMajorQuery& query) const;
  // ---- end probability engine ----
};

inline ZqSchoolMajorMapper NewZqSchoolMajorMapper() {
  return {};
}

}  // namespace modules::zq::mapper
