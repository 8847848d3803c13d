// The calculation rows of a saved score: one row per candidate, as the pass left it.
#include "modules/engine/calculation_row_writer.hpp"

#include <string>
#include <vector>

#include "common/id_utils.hpp"
#include "db/records.hpp"
#include "modules/engine/score_limits.hpp"

namespace modules::engine {

// Leaves the wording to FormatScoreLimits, so the stored text follows whatever other users of that
// function show.
std::string CalculationRowWriter::OtherScoreLimitationText(const engine::SchoolMajorDTO& major) {
  return FormatScoreLimits(major);
}

// Builds the row in two parts: the plan is copied whole, then the student's results are set field
// by field. The id stays empty until Write fills it in.
admissions::ZqCalculationMajor CalculationRowWriter::ToCalculationMajor(
    const engine::SchoolMajorDTO& major, const std::string& scoreID,
    const record::Time& createTime) {
  admissions::ZqCalculationMajor r;
  // Assigns just the MajorPlan base part; a result field added to the candidate needs its own line
  // below.
  static_cast<admissions::MajorPlan&>(r) = major;  // the plan carries over as it is
  r.ScoreID = scoreID;
  // The names differ on purpose here: the candidate's StudentScore goes to the old converted
  // score, and StudentConvertedScore to the new one.
  r.StudentOldConvertedScore = major.StudentScore;
  r.StudentConvertedScore = major.StudentConvertedScore;
  r.EnrollProbability = major.EnrollProbability;
  r.CreateTime = createTime;
  r.OtherScoreLimitation = OtherScoreLimitationText(major);
  r.PrivateStudentConvertedScore = major.PrivateStudentScore;
  r.ProbabilityReason = major.ProbabilityReason;
  r.ProbabilityModel = major.ProbabilityModel;
  return r;
}

std::vector<admissions::ZqCalculationMajor> CalculationRowWriter::ToCalculationMajors(
    const std::vector<engine::SchoolMajorDTO>& candidates, const std::string& scoreID) {
  // One time for the whole call, at the column's millisecond precision.
  const auto createTime = record::Time::FromUnixMillis(record::Time::Now().unixMillis());
  std::vector<admissions::ZqCalculationMajor> records;
  records.reserve(candidates.size());
  for (const auto& major : candidates)
    records.push_back(ToCalculationMajor(major, scoreID, createTime));
  return records;
}

// Fails with the first insert error reported; undoing batches already written is up to the
// caller's transaction.
base::Status CalculationRowWriter::Write(db::Executor& tx, const std::string& tableName,
                                         const std::vector<engine::SchoolMajorDTO>& candidates,
                                         const std::string& scoreID) const {
  auto records = ToCalculationMajors(candidates, scoreID);
  // Ids are set before the insert, one per record, so rows of the same score never share one.
  for (auto& rec : records) rec.ID = common::NewUUID();
  const std::string table =
      tableName.empty() ? admissions::ZqCalculationMajor::CurrentTableName() : tableName;
  // With a batch size of 100, 250 candidates go out as 100, 100 and 50 rows.
  return db::InsertBatchesOn(tx, table, records, kBatchSize);
}

}  // namespace modules::engine
