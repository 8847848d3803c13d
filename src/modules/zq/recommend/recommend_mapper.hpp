#pragma once
// The SQL of the recommended-major list.
#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/zq/dto/user_major_dto.hpp"
#include "modules/zq/recommend/recommend_query.hpp"

namespace modules::zq::recommend {

class RecommendMapper {
 public:
  explicit RecommendMapper(db::Database& db) : db_(&db) {}

  // Recommended majors of the query's score from its calculation table: the total and band
  // counts of every matching row and one page (optionally one band) of them, without history.
  // The three statements run at the same time, each on a connection of its own.
  [[nodiscard]] base::Result<dto::RecommendMajorPage> FindPage(const RecommendQuery& query) const;

 private:
  db::Database* db_;
};

}  // namespace modules::zq::recommend
