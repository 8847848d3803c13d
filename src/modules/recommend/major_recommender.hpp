#pragma once
// The recommended majors of a score: the page from the calculation table, then the configured
// history years for the whole page.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/history_mapper.hpp"
#include "modules/recommend/recommend_mapper.hpp"
#include "modules/recommend/recommend_query.hpp"
#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {

class MajorRecommender {
 public:
  explicit MajorRecommender(db::Database& db) : db_(&db), mapper_(db) {}

  // One page of the score's recommended majors with the total and band counts, each row with its
  // history of the last two years. Fails with "专业类型错误" when the score has no professional
  // category.
  [[nodiscard]] base::Result<recommend::RecommendMajorPage> List(RecommendQuery query) const;

  // The values of the list's filters among the score's rows, with their counts (and the notice
  // when the score's province or category has no plan).
  [[nodiscard]] base::Result<recommend::MajorFilterOptions> FilterOptions(
      const RecommendQuery& query) const;

  // Attaches the configured history years of the score's exam province to every row with one
  // query. When the history cannot be read the rows keep no map at all.
  void AttachHistory(std::vector<recommend::UserMajorDTO>& rows,
                     const std::string& examProvince) const;

  // Gives every row of a band how often the stored backtest of the score's exam province saw
  // that band's predictions come true, with one query. Like the history, an extra: when the
  // backtests cannot be read the rows keep none.
  void AttachObservedRates(std::vector<recommend::UserMajorDTO>& rows,
                           const std::string& examProvince) const;

 private:
  // The notice of a list of `rows` rows of the query's score: empty unless its exam province
  // has no plan at all, or its category none there.
  [[nodiscard]] base::Result<std::string> NoticeFor(const RecommendQuery& query,
                                                    std::int64_t rows) const;

  db::Database* db_;
  RecommendMapper mapper_;
  engine::HistoryMapper history_;
};

// The history years the list shows, newest first: recommend.history_years of them (default two).
std::vector<std::string> ListHistoryYears();

// Marks whether each row's probability is known (a category without a model has none), with its
// band and the expression the engine used.
void MarkProbabilityKnown(std::vector<recommend::UserMajorDTO>& rows,
                          const std::string& professionalCategory);

}  // namespace modules::recommend
