/*
 * Works out a student's rank in the admission year and the scores that held the same rank in the
 * history years. Read runs the two steps in order, because the second needs the rank from the
 * first. Both build their key through OwnRankTableKey, so they compare the same province, track,
 * category and score kind, and both load through the caller's RankTableReads.
 */
#include "modules/engine/student_rank.hpp"

#include <utility>

#include "config/season.hpp"
#include "modules/admissions/zq_score_rank.hpp"
#include "modules/engine/exam_province.hpp"
#include "modules/engine/score_rules.hpp"

namespace modules::engine {

namespace {
// Equivalent scores are interpolated between a table's rows; two places keep a composite
// published to two decimals and drop the noise of the interpolation.
constexpr int kEquivalentScorePlaces = 2;
}  // namespace

std::string_view OwnRankKind(bool hasComposite) {
  return hasComposite ? admissions::kScoreKindComposite : admissions::kScoreKindCultural;
}

RankTableKey OwnRankTableKey(std::string_view province, std::string track, std::string category,
                             bool hasComposite, std::string year) {
  // Fields are filled by position: the track becomes the key's category, and the category
  // parameter becomes its majorType.
  return {ExamProvinceOf(province), std::move(year), std::move(track), std::move(category),
          std::string(OwnRankKind(hasComposite))};
}

RankTableKey OwnRankTableKey(const StudentScore& score, std::string year) {
  return OwnRankTableKey(score.Province, score.CognitioPolyclinic, score.ProfessionalCategory,
                         score.Composite.has_value(), std::move(year));
}

// Any kind other than composite and professional falls back to the cultural score.
double ScoreOnKind(const StudentScore& score, std::string_view kind) {
  if (kind == admissions::kScoreKindComposite) return score.CompositeScore;
  if (kind == admissions::kScoreKindProfessional) return score.ProfessionalScore;
  return score.CulturalScore;
}

base::Result<std::int64_t> StudentRankReader::RankOf(db::Executor& ex, const StudentScore& score,
                                                     RankTableReads& tables) const {
  if (!RankTableMapper::Available(ex)) return std::int64_t{0};
  const RankTableKey key = OwnRankTableKey(score, config::ControlLineYear());
  auto table = tables.Load(ex, key);
  if (!table) return table.error();
  // An empty table means the rank is unknown, so it must end here as 0 and not be looked up as a
  // real position.
  if (table->empty()) return std::int64_t{0};
  // Taking the kind from the key keeps the score on the same scale as the table it is looked up
  // in.
  return table->RankOf(ScoreOnKind(score, key.scoreKind));
}

// The key is taken by value because its year is overwritten for each history year. The first
// failed load ends the whole read, and the years gathered so far are dropped.
base::Result<record::NumberMap> StudentRankReader::EquivalentScores(db::Executor& ex,
                                                                    RankTableKey key,
                                                                    std::int64_t rank,
                                                                    RankTableReads& tables) const {
  record::NumberMap out;
  if (rank <= 0 || !RankTableMapper::Available(ex)) return out;
  for (auto& year : config::HistoryYears()) {
    key.year = std::move(year);
    auto table = tables.Load(ex, key);
    if (!table) return table.error();
    // An empty table gives no score, so its year is skipped. Otherwise, with rows 600 at
    // cumulative 1000 and 599 at 1300, rank 1100 interpolates to 599.667 and is stored as 599.67.
    if (const auto score = table->ScoreAtRank(static_cast<double>(rank)))
      out.emplace_back(key.year, round(*score, kEquivalentScorePlaces));
  }
  return out;
}

base::Result<StudentRank> StudentRankReader::Read(db::Executor& ex, const StudentScore& score,
                                                  RankTableReads& tables) const {
  StudentRank out;
  auto rank = RankOf(ex, score, tables);
  if (!rank) return rank.error();
  out.rank = *rank;
  // The year can stay blank here, since EquivalentScores sets it before every load. A rank of 0
  // returns an empty list without reading a table.
  auto equivalents = EquivalentScores(ex, OwnRankTableKey(score, {}), out.rank, tables);
  if (!equivalents) return equivalents.error();
  out.equivalentScores = std::move(*equivalents);
  return out;
}

}  // namespace modules::engine
