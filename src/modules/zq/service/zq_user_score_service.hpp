#pragma once
#include "modules/zq/mapper/zq_user_score_mapper.hpp"
#include "modules/zq/service/generic_service.hpp"

namespace modules::zq::service {

// Ids and delegation for the student scores.
class ZqUserScoreService : public GenericService<mapper::ZqUserScoreMapper> {
 public:
  using GenericService::GenericService;
};

inline ZqUserScoreService NewZqUserScoreService(db::Database& db) {
  return ZqUserScoreService(mapper::NewZqUserScoreMapper(db));
}

}  // namespace modules::zq::service
