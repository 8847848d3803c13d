/*
 * Looks up enrolment history by school codes, major names and years within one category and major
 * type. The overload without an executor uses the configured database and forwards to the other,
 * which hands the query to the mapper and returns its result or error unchanged.
 */
#include "config/connections.hpp"
#include "modules/zq/service/zq_history_major_enroll_service.hpp"

namespace modules::zq::service {

base::Result<std::vector<entity::ZqHistoryMajorEnroll>>
ZqHistoryMajorEnrollService::ListBySchoolCodesAndMajorNames(
    const std::vector<std::string>& schoolCodes, const std::vector<std::string>& majorNames,
    const std::string& category, const std::string& majorType,
    const std::vector<std::string>& years) const {
  return ListBySchoolCodesAndMajorNames(config::DB(), schoolCodes, majorNames, category, majorType,
                                        years);
}

base::Result<std::vector<entity::ZqHistoryMajorEnroll>>
ZqHistoryMajorEnrollService::ListBySchoolCodesAndMajorNames(
    db::Executor& ex, const std::vector<std::string>& schoolCodes,
    const std::vector<std::string>& majorNames, const std::string& category,
    const std::string& majorType, const std::vector<std::string>& years) const {
  // category and majorType are both strings, so swapping them would still compile; category comes
  // first here.
  return mapper().ListBySchoolCodesAndMajorNames(ex, schoolCodes, majorNames, category, majorType,
                                                 years);
}

}  // namespace modules::zq::service
