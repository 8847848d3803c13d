#pragma once
#include <optional>

#include "modules/admissions/generic_mapper.hpp"
#include "modules/admissions/zq_user_score.hpp"

namespace modules::admissions {

// SQL of the student scores.
class ZqUserScoreMapper : public GenericMapper<admissions::ZqUserScore> {
 public:
  using GenericMapper::GenericMapper;

  // Locks the owner's account row until `tx` ends, so that the saves of one student run one
  // after the other while other students' saves go on. A missing account locks nothing.
  base::Status LockOwner(db::Transaction& tx, const std::string& userID) const;
  // Moves the user's active scores (state "1") to state "2"; returns the rows changed.
  base::Result<std::uint64_t> RetireActive(db::Executor& ex, const std::string& userID) const;
  // Inserts the score; insert defaults land in `rec` too.
  base::Status CreateOn(db::Executor& ex, admissions::ZqUserScore& rec) const;
  // The user's active score, first in primary-key order; nullopt when there is none.
  [[nodiscard]] base::Result<std::optional<admissions::ZqUserScore>> FindActiveByUser(
      const std::string& userID) const;
  // The id of the user's active score ("" when there is none), read from the owner/state index
  // alone: the check that a cached active score is still the active one.
  [[nodiscard]] base::Result<std::string> ActiveIDOfUser(const std::string& userID) const;
  // Whether the score `id` is stored, asked on a connection of its own. The read waits for a
  // transaction that still holds the row, so the answer is final: it tells whether a commit
  // whose outcome was lost with its connection went through.
  [[nodiscard]] base::Result<bool> IsStored(const std::string& id) const;
  // The score with this id when it belongs to `userID`; nullopt otherwise.
  [[nodiscard]] base::Result<std::optional<admissions::ZqUserScore>> FindByIDOfUser(
      const std::string& id, const std::string& userID) const;
  // The same on the caller's transaction (after LockOwner: the owner's scores cannot change).
  [[nodiscard]] base::Result<std::optional<admissions::ZqUserScore>> FindByIDOfUserOn(
      db::Executor& ex, const std::string& id, const std::string& userID) const;
  // Makes the score `id` the active one (the caller retired the others first).
  base::Status ActivateOn(db::Executor& ex, const std::string& id) const;
  // Deletes the score and its rows in its calculation table.
  base::Status DeleteWithRowsOn(db::Executor& ex, const admissions::ZqUserScore& rec) const;
  // The user's retired scores that no form of the user is based on, beyond the newest `keep`
  // of them, oldest last: the ones a save may delete.
  [[nodiscard]] base::Result<std::vector<admissions::ZqUserScore>> UnusedRetiredBeyond(
      db::Executor& ex, const std::string& userID, std::int64_t keep) const;
  // Whether a form of `userID` is based on the score `id`.
  [[nodiscard]] base::Result<bool> UsedByAForm(db::Executor& ex, const std::string& id,
                                               const std::string& userID) const;
  [[nodiscard]] base::Result<std::int64_t> CountByUser(const std::string& userID) const;
  // One page window of the user's scores, newest first.
  [[nodiscard]] base::Result<std::vector<admissions::ZqUserScore>> ListByUser(
      const std::string& userID, long long page, long long size) const;
};

inline ZqUserScoreMapper NewZqUserScoreMapper(db::Database& db) {
  return ZqUserScoreMapper(db);
}

}  // namespace modules::admissions
