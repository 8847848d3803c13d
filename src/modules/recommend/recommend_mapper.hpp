#pragma once
// The SQL of the recommended-major list.
#include <memory>
#include <string>
#include "base/result.hpp"
#include "db/database.hpp"

#include "modules/recommend/band_count_cache.hpp"
#include "modules/recommend/major_filter_options.hpp"
#include "modules/recommend/recommend_query.hpp"
#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {

class RecommendMapper {
 public:
  explicit RecommendMapper(db::Database& db)
      : db_(&db), counts_(std::make_shared<BandCountCache>(CountCacheBytes())) {}

  // Recommended majors of the query's score from its calculation table: the total and band
  // counts of every matching row and one page (optionally one band) of them, without history.
  // The counts come from one statement (or from memory: see BandCountCache) and the page from a
  // second, run one after the other.
  [[nodiscard]] base::Result<recommend::RecommendMajorPage> FindPage(
      const RecommendQuery& query) const;

  // The values of the list's filters among the score's listed rows, each with its row count
  // (the school facts of each row's chosen school); empty and NULL values are left out.
  [[nodiscard]] base::Result<recommend::MajorFilterOptions> FindFilterOptions(
      const std::string& scoreID, const std::string& tableName) const;

  // Whether any admission plan of the score's exam province (engine/exam_province.hpp) is of
  // this professional category.
  [[nodiscard]] base::Result<bool> HasPlansOf(const std::string& professionalCategory,
                                              const std::string& examProvince) const;
  // Whether the score's exam province has any admission plan; true when the plans are not told
  // apart by province.
  [[nodiscard]] base::Result<bool> ProvinceHasPlans(const std::string& examProvince) const;

 private:
  db::Database* db_;
  std::shared_ptr<BandCountCache> counts_;  // shared by the copies of one mapper
};

}  // namespace modules::recommend
