/*
 * Binds the generic mapper to the enrolment history entity and builds one from a database, adding
 * no statements of its own.
 */
#pragma once
#include "modules/zq/entity/zq_history_major_enroll.hpp"
#include "modules/zq/mapper/generic_mapper.hpp"

namespace modules::zq::mapper {

// SQL of the enrolment history.
using ZqHistoryMajorEnrollMapper = GenericMapper<entity::ZqHistoryMajorEnroll>;

inline ZqHistoryMajorEnrollMapper NewZqHistoryMajorEnrollMapper(db::Database& db) {
  return ZqHistoryMajorEnrollMapper(db);
}

}  // namespace modules::zq::mapper
