#pragma once
// A student's score records: saving a new active score (with its calculation rows), reading the
// active one through the Redis cache, reading one record and listing them.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/lru_cache.hpp"
#include "base/result.hpp"
#include "cache/redis.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/admissions/zq_user_score_mapper.hpp"
#include "modules/engine/calculation_row_writer.hpp"
#include "modules/engine/candidate_selector.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/student_rank.hpp"
#include "modules/scores/save_score_request.hpp"
#include "modules/scores/score_rule.hpp"
#include "modules/scores/user_score_vo.hpp"

namespace modules::scores {

// Cache of a user's active score: the stored record as JSON, 8 hours after the last write or hit.
inline constexpr const char* kUserScoreKeyPrefix = "user:score:";
inline constexpr std::chrono::seconds kUserScoreTTL{28800};

struct UserScorePage {
  std::vector<scores::UserScoreVO> items;
  std::int64_t total = 0;
};

// How deleting one of a student's scores ended, when the store answered.
// The refusals of a score change, as the student reads them.
inline constexpr std::string_view kScoreNotFound = "记录不存在";
inline constexpr std::string_view kActiveScoreRefusal = "不能删除正在使用的成绩";
inline constexpr std::string_view kUsedScoreRefusal = "该成绩已被志愿单使用";

// Scores kept per student, the active one included: score.keep_per_student, default ten.
std::int64_t ScoresKeptPerStudent();

class UserScoreService {
 public:
  // The score table and the engine run on `db`; the active score is cached in `redis`.
  UserScoreService(db::Database& db, cache::Redis& redis)
      : db_(&db),
        redis_(&redis),
        userScoreMapper_(db),
        lastActive_(std::make_shared<base::LruCache<std::string, admissions::ZqUserScore>>(4096)) {}

  // Looks up the rule of the score's province, validates under it, retires the owner's active
  // score, stores the new one (with its composite score when the rule makes one) and its
  // calculation rows in one transaction and refreshes the cache. `req.CreateBy` is the owner.
  // Once the transaction committed, the save succeeds whatever the cache did.
  base::Result<scores::UserScoreVO> SaveUserScore(scores::SaveScoreRequest req) const;
  // The same under the rule the caller already looked up for this request.
  base::Result<scores::UserScoreVO> SaveUserScore(scores::SaveScoreRequest req,
                                                  const scores::ScoreRule& rule) const;
  // The rule of the province and category of a score (see ScoreRuleReader), read on the pool.
  base::Result<scores::ScoreRule> RuleOf(const std::string& province,
                                         const std::string& category) const;
  // The active score: the cached record while it names the active score id, else the table's.
  base::Result<scores::UserScoreVO> GetActiveByID(const std::string& userID) const;
  // The user's active score as last seen by this service (in memory), else as Redis holds it,
  // not checked against the table: nullopt on a miss or when the cache cannot be read. A caller
  // must prove it current (a statement that requires the score to be the user's active one)
  // or use GetActiveByID, which also corrects what this returns next.
  std::optional<scores::UserScoreVO> PeekCachedActive(const std::string& userID) const;
  // The record with this id, only when `userID` owns it ("记录不存在" otherwise).
  base::Result<scores::UserScoreVO> GetByID(const std::string& id, const std::string& userID) const;
  // One page of the user's records, newest first, with the count of all of them.
  base::Result<UserScorePage> ListByUser(const std::string& userID, long long page,
                                         long long size) const;

  // Makes the user's score `id` the active one, under the same lock as a save, and caches it;
  // nullopt when the user has no such score. Its calculation rows are the ones saved with it.
  base::Result<std::optional<scores::UserScoreVO>> ActivateScore(const std::string& id,
                                                                 const std::string& userID) const;
  // Deletes the user's score `id` and its calculation rows in one transaction, unless it is
  // the active one or a form of the user is based on it.
  base::Status DeleteScore(const std::string& id, const std::string& userID) const;

  // Fills in the equivalent scores of answered views from their stored rank and the history
  // years' rank tables, read on the pool (a save's answer has them already). Nothing is read
  // for a view without a rank.
  base::Status AttachEquivalentScores(std::vector<scores::UserScoreVO>& views) const;
  base::Status AttachEquivalentScores(scores::UserScoreVO& view) const;

  // The conversions touch no storage.
  [[nodiscard]] static admissions::ZqUserScore convertDtoToEntity(
      const scores::SaveScoreRequest& req);
  [[nodiscard]] static scores::UserScoreVO convertEntityToVo(const admissions::ZqUserScore& rec);

 private:
  base::Status AttachEquivalentScores(scores::UserScoreVO& view,
                                      engine::RankTableReads& tables) const;
  // The cached record of the user's active score, unchecked: nullopt on a miss or an
  // unreachable cache, a failure when the entry cannot be decoded.
  base::Result<std::optional<admissions::ZqUserScore>> readCachedScore(
      const std::string& userID) const;
  // Locks the owner, retires the active score, inserts `rec` (id and times drawn under the
  // lock, its rank read from the admission year's table), writes its calculation rows, replaces the
  // cached active score and commits; rolls back on any failure. A failing cache does not fail the
  // save.
  base::Result<scores::UserScoreVO> saveInTransaction(db::Transaction& tx,
                                                      admissions::ZqUserScore& rec,
                                                      const scores::ScoreRule& rule) const;
  // The answer to a save whose COMMIT failed: the saved score when the table shows that it was
  // committed after all, else the failure.
  base::Result<scores::UserScoreVO> afterFailedCommit(const base::Error& error,
                                                      const admissions::ZqUserScore& rec,
                                                      scores::UserScoreVO view) const;
  // Deletes the owner's oldest retired scores beyond what is kept, with their rows; scores that
  // forms are based on are neither deleted nor counted.
  base::Status pruneRetired(db::Transaction& tx, const std::string& userID) const;
  base::Result<std::optional<scores::UserScoreVO>> activateInTransaction(
      db::Transaction& tx, const std::string& id, const std::string& userID) const;
  // Replaces the cached active score of the record's owner.
  base::Status cacheActive(const admissions::ZqUserScore& rec) const;

  db::Database* db_;
  cache::Redis* redis_;
  admissions::ZqUserScoreMapper userScoreMapper_;
  // The active score each user was last seen with, shared by the copies of this service.
  std::shared_ptr<base::LruCache<std::string, admissions::ZqUserScore>> lastActive_;
  scores::ScoreRuleReader rules_;
  engine::CandidateSelector candidateSelector_;
  engine::ProbabilityPass probabilityPass_;
  engine::CalculationRowWriter calculationRowWriter_;
  engine::StudentRankReader ranks_;
};

UserScoreService NewUserScoreService(db::Database& db, cache::Redis& redis);

}  // namespace modules::scores
