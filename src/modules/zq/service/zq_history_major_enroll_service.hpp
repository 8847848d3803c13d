#pragma once
#include "modules/zq/mapper/zq_history_major_enroll_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the enrolment history.
// The probability engine adds its history lookups here.
class ZqHistoryMajorEnrollService : public GenericService<mapper::ZqHistoryMajorEnrollMapper> {
 public:
  using GenericService::GenericService;

  // ---- probability engine (zq_history_major_enroll_service_engine.cpp) ----
  // The usable history of the given schools, majors and years (each narrows only when set).
  [[nodiscard]] base::Result<std::vector<entity::ZqHistoryMajorEnroll>>
  ListBySchoolCodesAndMajorNames(const std::vector<std::string>& schoolCodes,
                                 const std::vector<std::string>& majorNames,
                                 const std::string& category, const std::string& majorType,
                                 const std::vector<std::string>& years) const;
  [[nodiscard]] base::Result<std::vector<entity::ZqHistoryMajorEnroll>>
  ListBySchoolCodesAndMajorNames(db::Executor& ex, const std::vector<std::string>& schoolCodes,
                                 const std::vector<std::string>& majorNames,
                                 const std::string& category, const std::string& majorType,
                                 const std::vector<std::string>& years) const;
  // ---- end probability engine ----
};

inline ZqHistoryMajorEnrollService NewZqHistoryMajorEnrollService() {
  return ZqHistoryMajorEnrollService(mapper::NewZqHistoryMajorEnrollMapper());
}

}  // namespace modules::zq::service
