#pragma once
// The recommended majors of a score: the page from the calculation table, then the history of
// the last two years for the whole page.
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/zq/dto/user_major_dto.hpp"
#include "modules/zq/engine/history_mapper.hpp"
#include "modules/zq/recommend/recommend_mapper.hpp"
#include "modules/zq/recommend/recommend_query.hpp"

namespace modules::zq::recommend {

class MajorRecommender {
 public:
  explicit MajorRecommender(db::Database& db) : db_(&db), mapper_(db) {}

  // One page of the score's recommended majors with the total and band counts, each row with its
  // history of the last two years. Fails with "专业类型错误" when the score has no professional
  // category.
  [[nodiscard]] base::Result<dto::RecommendMajorPage> List(RecommendQuery query) const;

 private:
  // Attaches the history of the last two years to every row with one query. When the history
  // cannot be read the rows keep no map at all.
  void AttachHistory(std::vector<dto::UserMajorDTO>& rows) const;

  db::Database* db_;
  RecommendMapper mapper_;
  engine::HistoryMapper history_;
};

}  // namespace modules::zq::recommend
