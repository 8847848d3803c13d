#pragma once
#include "modules/zq/entity/zq_history_major_enroll.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the enrolment history.
// Extended by the history lookups of the probability engine.
class ZqHistoryMajorEnrollMapper : public GenericMapper<entity::ZqHistoryMajorEnroll> {
 public:
  // ---- probability engine (zq_history_major_enroll_mapper_engine.cpp) ----
  // Usable history rows (a rule and a positive admission line), newest year first, narrowed by
  // each non-empty argument; the lists are bound as IN lists.
  [[nodiscard]] base::Result<std::vector<entity::ZqHistoryMajorEnroll>>
  ListBySchoolCodesAndMajorNames(db::Executor& ex, const std::vector<std::string>& schoolCodes,
                                 const std::vector<std::string>& majorNames,
                                 const std::string& category, const std::string& majorType,
                                 const std::vector<std::string>& years) const;
  // ---- end probability engine ----
};

inline ZqHistoryMajorEnrollMapper NewZqHistoryMajorEnrollMapper() {
  return {};
}

}  // namespace modules::zq::mapper
