#include "modules/scores/user_score_service.hpp"
#include "modules/admissions/record_states.hpp"

#include <array>
#include <chrono>
#include <iostream>
#include <string_view>

#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "common/metrics.hpp"
#include "config/config.hpp"
#include "config/season.hpp"
#include "record/codec.hpp"
#include "record/json_value.hpp"
#include "record/time.hpp"

namespace modules::scores {

namespace {

using admissions::ZqUserScore;

// The six sub-categories and their score columns, in column order.
struct SubCategoryColumn {
  std::string_view name;
  double ZqUserScore::*column;
};
const std::array<SubCategoryColumn, 6> kSubCategoryColumns = {{
    {"音乐表演声乐", &ZqUserScore::Yybysy},
    {"音乐表演器乐", &ZqUserScore::Yybyqy},
    {"音乐教育", &ZqUserScore::Yyjy},
    {"戏剧影视导演", &ZqUserScore::Xjysdy},
    {"戏剧影视表演", &ZqUserScore::Xjysby},
    {"服装表演", &ZqUserScore::Fzby},
}};

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += items[i];
  }
  return out;
}

// Splits at every ","; the empty text gives an empty list.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::size_t start = 0;
  while (true) {
    const auto pos = text.find(',', start);
    if (pos == std::string::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

// Now, at the millisecond precision the table keeps, so the cached record equals the stored one.
record::Time NowMillis() {
  return record::Time::FromUnixMillis(record::Time::Now().unixMillis());
}

std::string CacheKey(const std::string& userID) {
  return kUserScoreKeyPrefix + userID;
}

// The fault guard: an exception escaping a step of the save rolls the transaction back.
base::Error Recover(db::Transaction& tx, const std::string& fault) {
  std::cout << "【PANIC】事务执行过程中发生panic: " << fault << "【PANIC】尝试回滚事务"
            << std::flush;
  tx.rollback();
  std::cout << "【PANIC】事务已回滚" << std::endl;
  return base::Fail("事务执行过程中发生panic: " + fault);
}

// Runs `body` on a fresh READ COMMITTED transaction; an exception escaping it rolls back.
template <typename Body>
auto InTransaction(db::Database& db, Body&& body)
    -> decltype(body(std::declval<db::Transaction&>())) {
  auto tx = db.begin(db::Database::Isolation::ReadCommitted);
  if (!tx) return tx.error().wrap("开启事务失败");
  try {
    return body(*tx);
  } catch (const std::exception& e) {
    return Recover(*tx, e.what());
  } catch (...) {
    return Recover(*tx, "unknown fault");
  }
}

}  // namespace

std::int64_t ScoresKeptPerStudent() {
  const std::int64_t configured = config::AppConfig().Score.KeepPerStudent;
  return configured > 0 ? configured : 10;
}

ZqUserScore UserScoreService::convertDtoToEntity(const scores::SaveScoreRequest& req) {
  ZqUserScore rec;
  rec.State = admissions::StoredText(admissions::ScoreState::Active);
  rec.CognitioPolyclinic = req.CognitioPolyclinic;
  rec.ProfessionalCategory = req.ProfessionalCategory;
  rec.ProfessionalScore = req.ProfessionalScore;
  rec.CulturalScore = req.CulturalScore;
  rec.EnglishScore = req.EnglishScore;
  rec.ChineseScore = req.ChineseScore;
  rec.Province = req.Province;
  rec.CreateBy = req.CreateBy;
  rec.Subjects = Join(req.SubjectList);
  rec.ProfessionalCategoryChildren = Join(req.ProfessionalCategoryChildren);
  for (const auto& [name, column] : kSubCategoryColumns) {
    for (const auto& [scoreName, score] : req.ProfessionalCategoryChildrenScore)
      if (scoreName == name) rec.*column = score;
  }
  return rec;
}

scores::UserScoreVO UserScoreService::convertEntityToVo(const ZqUserScore& rec) {
  scores::UserScoreVO v;
  v.ID = rec.ID;
  v.Type = rec.Type;
  v.EducationalLevel = rec.EducationalLevel;
  v.CognitioPolyclinic = rec.CognitioPolyclinic;
  v.SubjectList = Split(rec.Subjects);
  v.ProfessionalCategory = rec.ProfessionalCategory;
  v.ProfessionalCategoryChildren = Split(rec.ProfessionalCategoryChildren);
  for (const auto& [name, column] : kSubCategoryColumns)
    if (rec.*column > 0) v.ProfessionalCategoryChildrenScore.emplace_back(name, rec.*column);
  v.ProfessionalScore = rec.ProfessionalScore;
  v.CulturalScore = rec.CulturalScore;
  v.EnglishScore = rec.EnglishScore;
  v.ChineseScore = rec.ChineseScore;
  v.Province = rec.Province;
  v.State = rec.State;
  v.CalculationTableName = rec.CalculationTableName;
  v.CompositeScore = rec.CompositeScore;
  v.Ranking = rec.Ranking;
  v.CreateTime = rec.CreateTime;
  return v;
}

base::Result<scores::ScoreRule> UserScoreService::RuleOf(const std::string& province,
                                                         const std::string& category) const {
  return rules_.Of(*db_, province, category);
}

base::Result<scores::UserScoreVO> UserScoreService::SaveUserScore(
    scores::SaveScoreRequest req) const {
  auto rule = RuleOf(req.Province, req.ProfessionalCategory);
  if (!rule) return rule.error();
  return SaveUserScore(std::move(req), *rule);
}

base::Result<scores::UserScoreVO> UserScoreService::SaveUserScore(
    scores::SaveScoreRequest req, const scores::ScoreRule& rule) const {
  const auto started = std::chrono::steady_clock::now();
  if (auto st = req.Validate(rule.TrackSystem); !st) {
    common::metrics::ObserveSave("invalid", std::chrono::steady_clock::now() - started);
    return st.error();
  }

  auto rec = convertDtoToEntity(req);
  rec.CalculationTableName = config::CalculationTable();
  if (rule.Composite)
    rec.CompositeScore =
        engine::CompositeOf(*rule.Composite, rec.CulturalScore, rec.ProfessionalScore);

  auto saved = [&]() -> base::Result<scores::UserScoreVO> {
    // Saves of different students touch neighbouring index ranges; without gap locks they do
    // not deadlock one another.
    auto tx = db_->begin(db::Database::Isolation::ReadCommitted);
    if (!tx) return tx.error().wrap("开启事务失败");
    try {
      return saveInTransaction(*tx, rec, rule);
    } catch (const std::exception& e) {
      return Recover(*tx, e.what());
    } catch (...) {
      return Recover(*tx, "unknown fault");
    }
  }();
  const char* outcome = saved ? "saved" : saved.error().unavailable() ? "unavailable" : "failed";
  common::metrics::ObserveSave(outcome, std::chrono::steady_clock::now() - started);
  return saved;
}

base::Result<scores::UserScoreVO> UserScoreService::saveInTransaction(
    db::Transaction& tx, ZqUserScore& rec, const scores::ScoreRule& rule) const {
  // A failed step returns and the caller drops the transaction, which rolls it back.
  const auto fail = [](const base::Error& error, std::string_view step) {
    return error.wrap(step);
  };
  // First, so that one student's saves queue here and each retires the one before it.
  if (auto st = userScoreMapper_.LockOwner(tx, rec.CreateBy); !st)
    return fail(st.error(), "锁定账号失败");
  engine::StudentScore score{rec.ProfessionalCategory, rec.CognitioPolyclinic, rec.CulturalScore,
                             rec.ProfessionalScore,    rec.EnglishScore,       rec.Province,
                             Split(rec.Subjects)};
  engine::SetComposite(score, rule.Composite);  // the same figure as rec.CompositeScore
  // Read on this transaction like the rest of the save: a table that cannot be read fails it.
  // The student's own table is read for the rank and again by the pass: once for both.
  engine::RankTableReads rankTables;
  auto rank = ranks_.Read(tx, score, rankTables);
  if (!rank) return fail(rank.error(), "查询位次失败");
  rec.Ranking = rank->rank;
  // Drawn under the lock: the score saved last is the newest and stays the active one.
  rec.ID = common::GenerateStringID();
  rec.CreateTime = NowMillis();
  rec.UpdateTime = rec.CreateTime;
  if (auto retired = userScoreMapper_.RetireActive(tx, rec.CreateBy); !retired)
    return fail(retired.error(), "更新旧记录失败");
  if (auto st = userScoreMapper_.CreateOn(tx, rec); !st) return fail(st.error(), "保存记录失败");
  if (auto st = pruneRetired(tx, rec.CreateBy); !st) return fail(st.error(), "清理旧成绩失败");

  auto view = convertEntityToVo(rec);
  view.EquivalentScores = std::move(rank->equivalentScores);
  // The engine reads and writes on this transaction: the rows stand or fall with the score.
  auto candidates = candidateSelector_.Select(tx, score);
  if (!candidates) return fail(candidates.error(), "查询专业信息失败");
  common::metrics::ObserveSaveCandidates(candidates->size());
  if (auto st = probabilityPass_.Run(tx, *candidates, score, rankTables); !st)
    return fail(st.error(), "计算录取概率失败");
  if (auto st = calculationRowWriter_.Write(tx, rec.CalculationTableName, *candidates, view.ID);
      !st)
    return fail(st.error(), "保存专业信息失败");

  // Still under the account lock, so the cache ends with the last committed save. Readers check
  // the cached id against the table, so a cache that cannot be told now (or that shows a
  // save whose commit then fails) never serves a score that is not the active one.
  if (auto st = cacheActive(rec); !st)
    common::Warn("保存成绩 {}: 缓存未更新，读取时将以数据库为准: {}", rec.ID, st.error().message);

  if (auto st = tx.commit(); !st) return afterFailedCommit(st.error(), rec, std::move(view));
  return view;
}

base::Result<scores::UserScoreVO> UserScoreService::afterFailedCommit(
    const base::Error& error, const ZqUserScore& rec, scores::UserScoreVO view) const {
  // A lost connection hides whether COMMIT went through: ask the table on another connection.
  if (error.unavailable()) {
    auto stored = userScoreMapper_.IsStored(rec.ID);
    if (!stored) {
      common::LogError("保存成绩 {}: 提交结果未知: {}; 确认失败: {}", rec.ID, error.message,
                       stored.error().message);
      return error.wrap("提交事务失败");
    }
    if (*stored) {
      common::Warn("保存成绩 {}: 提交的应答丢失，已确认提交: {}", rec.ID, error.message);
      return view;
    }
  }
  (void)redis_->del(CacheKey(rec.CreateBy));  // it may name the score that was not stored
  return error.wrap("提交事务失败");
}

base::Status UserScoreService::pruneRetired(db::Transaction& tx, const std::string& userID) const {
  // The active score counts among those kept; a score a form is based on stays and does not
  // count, so that no form loses the majors it names.
  auto stale = userScoreMapper_.UnusedRetiredBeyond(tx, userID, ScoresKeptPerStudent() - 1);
  if (!stale) return stale.error();
  for (const auto& rec : *stale)
    if (auto st = userScoreMapper_.DeleteWithRowsOn(tx, rec); !st) return st;
  return {};
}

base::Result<std::optional<scores::UserScoreVO>> UserScoreService::ActivateScore(
    const std::string& id, const std::string& userID) const {
  return InTransaction(*db_,
                       [&](db::Transaction& tx) { return activateInTransaction(tx, id, userID); });
}

base::Result<std::optional<scores::UserScoreVO>> UserScoreService::activateInTransaction(
    db::Transaction& tx, const std::string& id, const std::string& userID) const {
  using Answer = base::Result<std::optional<scores::UserScoreVO>>;
  // A failed step returns and InTransaction drops the transaction, which rolls it back.
  const auto fail = [](const base::Error& error, std::string_view step) -> Answer {
    return error.wrap(step);
  };
  // The save's lock: an activation and a save of the same student never interleave.
  if (auto st = userScoreMapper_.LockOwner(tx, userID); !st)
    return fail(st.error(), "锁定账号失败");
  auto found = userScoreMapper_.FindByIDOfUserOn(tx, id, userID);
  if (!found) return fail(found.error(), "查询成绩记录失败");
  if (!found->has_value()) return std::optional<scores::UserScoreVO>{};
  ZqUserScore rec = std::move(**found);
  if (auto retired = userScoreMapper_.RetireActive(tx, userID); !retired)
    return fail(retired.error(), "更新旧记录失败");
  if (auto st = userScoreMapper_.ActivateOn(tx, rec.ID); !st)
    return fail(st.error(), "激活成绩失败");
  rec.State = admissions::StoredText(admissions::ScoreState::Active);

  // As in a save: the cache is replaced under the lock, and readers check its id.
  if (auto st = cacheActive(rec); !st)
    common::Warn("激活成绩 {}: 缓存未更新，读取时将以数据库为准: {}", rec.ID, st.error().message);
  if (auto st = tx.commit(); !st) {
    (void)redis_->del(CacheKey(userID));
    return st.error().wrap("提交事务失败");
  }
  return std::optional<scores::UserScoreVO>{convertEntityToVo(rec)};
}

base::Status UserScoreService::DeleteScore(const std::string& id, const std::string& userID) const {
  auto deleted = InTransaction(*db_, [&](db::Transaction& tx) -> base::Status {
    // Under the save's lock, so the score cannot become the active one meanwhile.
    if (auto st = userScoreMapper_.LockOwner(tx, userID); !st)
      return st.error().wrap("锁定账号失败");
    auto found = userScoreMapper_.FindByIDOfUserOn(tx, id, userID);
    if (!found) return found.error().wrap("查询成绩记录失败");
    if (!found->has_value()) return base::NotFound(std::string(kScoreNotFound));
    if ((*found)->State == admissions::Stored(admissions::ScoreState::Active))
      return base::Conflict(std::string(kActiveScoreRefusal));
    // A form names its majors through the score's calculation rows.
    auto used = userScoreMapper_.UsedByAForm(tx, id, userID);
    if (!used) return used.error().wrap("查询志愿单失败");
    if (*used) return base::Conflict(std::string(kUsedScoreRefusal));
    if (auto st = userScoreMapper_.DeleteWithRowsOn(tx, **found); !st)
      return st.error().wrap("删除成绩失败");
    if (auto st = tx.commit(); !st) return st.error().wrap("提交事务失败");
    return {};
  });
  if (!deleted) return deleted.error().wrapFault("删除失败");
  return {};
}

base::Status UserScoreService::AttachEquivalentScores(scores::UserScoreVO& view) const {
  engine::RankTableReads tables;
  return AttachEquivalentScores(view, tables);
}

base::Status UserScoreService::AttachEquivalentScores(scores::UserScoreVO& view,
                                                      engine::RankTableReads& tables) const {
  if (view.Ranking <= 0) return {};
  // The kind the save ranked the score by: a stored composite means the rule made one.
  auto key = engine::OwnRankTableKey(view.Province, view.CognitioPolyclinic,
                                     view.ProfessionalCategory, view.CompositeScore != 0, {});
  auto equivalents = ranks_.EquivalentScores(*db_, std::move(key), view.Ranking, tables);
  if (!equivalents) return equivalents.error().wrap("查询等位分失败");
  view.EquivalentScores = std::move(*equivalents);
  return {};
}

base::Status UserScoreService::AttachEquivalentScores(
    std::vector<scores::UserScoreVO>& views) const {
  // The scores of one student mostly share their tables: each is read once for the page.
  engine::RankTableReads tables;
  for (auto& view : views)
    if (auto st = AttachEquivalentScores(view, tables); !st) return st;
  return {};
}

base::Status UserScoreService::cacheActive(const ZqUserScore& rec) const {
  // SET replaces the entry in one step; no reader sees a gap.
  if (auto st = redis_->set(CacheKey(rec.CreateBy), record::ToJson(rec), kUserScoreTTL); !st) {
    // A stale entry is still worth removing when Redis takes a DEL (e.g. out of memory).
    (void)redis_->del(CacheKey(rec.CreateBy));
    return st.error().wrap("缓存成绩记录失败");
  }
  return {};
}

base::Result<scores::UserScoreVO> UserScoreService::GetActiveByID(const std::string& userID) const {
  cache::Redis& redis = *redis_;
  const auto key = CacheKey(userID);
  // What PeekCachedActive remembers is replaced by what this read finds, or dropped.
  lastActive_->Erase(userID);
  // A stale entry renewed by this read is replaced below.
  auto cached = readCachedScore(userID);
  if (!cached) return cached.error();
  if (cached->has_value()) {
    const ZqUserScore& rec = **cached;
    // The entry is used only while it names the active score: a save whose cache write was
    // lost, or a reader that refilled the cache with what it read just before a save, leaves
    // an older score here. The check reads the owner/state index only.
    auto activeID = userScoreMapper_.ActiveIDOfUser(userID);
    if (!activeID) return activeID.error().wrap("查询成绩记录失败");
    if (activeID->empty()) return base::Fail("未找到激活的成绩记录");
    if (*activeID == rec.ID) {
      lastActive_->Put(userID, rec);
      return convertEntityToVo(rec);
    }
  }

  // A miss, a stale entry and an unreachable cache alike fall back to the table.
  auto found = userScoreMapper_.FindActiveByUser(userID);
  if (!found) return found.error().wrap("查询成绩记录失败");
  if (!found->has_value()) return base::Fail("未找到激活的成绩记录");
  const ZqUserScore& rec = **found;
  lastActive_->Put(userID, rec);
  // The table answered: a cache that cannot be refilled now costs only speed.
  if (auto st = redis.set(key, record::ToJson(rec), kUserScoreTTL); !st)
    common::Warn("缓存成绩记录失败: {}", st.error().message);
  return convertEntityToVo(rec);
}

std::optional<scores::UserScoreVO> UserScoreService::PeekCachedActive(
    const std::string& userID) const {
  if (const auto seen = lastActive_->Find(userID)) return convertEntityToVo(*seen);
  auto cached = readCachedScore(userID);
  if (!cached || !cached->has_value()) return std::nullopt;
  lastActive_->Put(userID, **cached);
  return convertEntityToVo(**cached);
}

base::Result<std::optional<ZqUserScore>> UserScoreService::readCachedScore(
    const std::string& userID) const {
  // Read and renewed in one round trip; an unreachable cache reads as a miss.
  auto cached = redis_->getex(CacheKey(userID), kUserScoreTTL);
  if (!cached || !cached->has_value()) return std::optional<ZqUserScore>{};
  ZqUserScore rec;
  auto json = record::ParseJson(**cached);
  if (!json) return json.error().wrap("解析 Redis 数据失败");
  if (auto st = record::FromJson(*json, rec); !st) return st.error().wrap("解析 Redis 数据失败");
  return std::optional<ZqUserScore>{std::move(rec)};
}

base::Result<scores::UserScoreVO> UserScoreService::GetByID(const std::string& id,
                                                            const std::string& userID) const {
  auto found = userScoreMapper_.FindByIDOfUser(id, userID);
  if (!found) return found.error().wrap("查询失败");
  if (!found->has_value()) return base::Fail("记录不存在");
  return convertEntityToVo(**found);
}

base::Result<UserScorePage> UserScoreService::ListByUser(const std::string& userID, long long page,
                                                         long long size) const {
  auto total = userScoreMapper_.CountByUser(userID);
  if (!total) return total.error().wrap("查询总数失败");
  auto rows = userScoreMapper_.ListByUser(userID, page, size);
  if (!rows) return rows.error().wrap("查询成绩列表失败");
  UserScorePage out;
  out.total = *total;
  out.items.reserve(rows->size());
  for (const auto& rec : *rows) out.items.push_back(convertEntityToVo(rec));
  return out;
}

UserScoreService NewUserScoreService(db::Database& db, cache::Redis& redis) {
  return UserScoreService(db, redis);
}

}  // namespace modules::scores
