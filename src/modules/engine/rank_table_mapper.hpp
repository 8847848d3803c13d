#pragma once
// Reads score-to-rank tables (zq_score_rank). The table is newer data a database may lack:
// without it nothing is read and no statement names it.
#include <compare>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/rank_table.hpp"

namespace modules::engine {

struct RankTableKey {
  std::string province;  // exam province, as the rows name it
  std::string year;
  std::string category;   // the track: 文科, 理科, 物理类, 历史类, 综合
  std::string majorType;  // the art category
  std::string scoreKind;  // composite, cultural, professional

  auto operator<=>(const RankTableKey&) const = default;
};

class RankTableMapper {
 public:
  [[nodiscard]] static bool Available(const db::Executor& ex);

  // The table of `key`; an empty table when there is none (or no zq_score_rank).
  [[nodiscard]] base::Result<RankTable> Load(db::Executor& ex, const RankTableKey& key) const;
};

}  // namespace modules::engine
