/*
 * Names the user-score controller type, declares it as instantiated elsewhere and offers a factory
 * that builds it from a database.
 */
#pragma once
#include <memory>

#include "modules/zq/controller/generic_controller.hpp"
#include "modules/zq/service/zq_user_score_service.hpp"

namespace modules::zq::controller {

using ZqUserScoreController = GenericController<service::ZqUserScoreService, kUserScores>;
// Must stay paired with exactly one explicit instantiation, or linking fails.
extern template class GenericController<service::ZqUserScoreService, kUserScores>;

std::unique_ptr<ZqUserScoreController> NewZqUserScoreController(db::Database& db);

}  // namespace modules::zq::controller
