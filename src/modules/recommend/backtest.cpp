/*
 * Measures how well two probability models would have done on a year whose real lines are known.
 * MajorsOf joins each major of that year to its earlier lines, TablesNeeded names the rank tables
 * the caller must load, and Replay takes both. Replay builds one set of simulated students per
 * major, then runs each chosen model over that same set, less the majors the model skips. A Tally
 * per model gathers the results.
 */
#include "modules/recommend/backtest.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "config/season.hpp"
#include "modules/engine/history_index.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/rank_kind.hpp"
#include "modules/engine/rank_model.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/recommend/observed_rate.hpp"
#include "modules/recommend/probability_band.hpp"

namespace modules::recommend {

namespace {

// The kind words must match what engine::RankKindOf returns, because ConvertedScore compares with
// them and treats any other kind as a professional score.
constexpr std::string_view kComposite = "composite";
constexpr std::string_view kCultural = "cultural";
constexpr std::string_view kSports = "体育类";
constexpr std::string_view kMainSubjectRule = "文过专排主科";

using MajorKey = std::tuple<std::string, std::string, std::string, std::string, std::string>;

// Category and MajorType are in the key because a school can offer the same major in several
// tracks, each with its own line. A major renamed between years gets a different key and so loses
// its earlier lines.
MajorKey KeyOf(const BacktestLine& row) {
  return {row.SchoolCode, row.MajorName, row.Batch, row.Category, row.MajorType};
}

std::string OperatorOf(const BacktestLine& line) {
  return std::string(engine::OperatorUsed(line.RulesEnrollProbability, line.ProbabilityOperator));
}

// The score the line is drawn on, for a student with `score` on the plan's kind: the composite
// as it is, a single score weighed by the plan's expression.
double ConvertedScore(std::string_view kind, std::string_view op, double score) {
  if (kind == kComposite) return score;
  return kind == kCultural ? engine::ConvertIntoScore(score, 0, op)
                           : engine::ConvertIntoScore(0, score, op);
}

// Needs at least one value, since an empty list would give 0/0, which is NaN; ReplayRankModel
// returns early when there are no ranks.
double Mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// A table that was loaded but has no rows counts as missing, so callers need one null check. The
// pointer leads into `tables`, which must outlive it.
const engine::RankTable* FindTable(const RankTables& tables, const RankTableId& id) {
  const auto it = tables.find(id);
  return it == tables.end() || it->second.empty() ? nullptr : &it->second;
}

struct Student {
  double score = 0;      // on the plan's kind
  double converted = 0;  // on the scale of the plan's lines
  std::int64_t rank = 0;
  bool admitted = false;
};

// A major the replay builds students for, with what both models read of it.
struct Replayable {
  const ReplayedMajor* major = nullptr;
  std::string op;
  std::string_view kind;
  const engine::RankTable* table = nullptr;  // the replayed year's
  double lineRank = 0;
  std::vector<Student> students;
  std::vector<double> priorLineRanks;  // the rank model's years
};

// The past lines the rank model reads: the years the line model counts by expression (the same
// expression, none for a composite plan) with a line and a table of their own, each turned into
// the rank it stood at that year.
std::vector<double> PriorLineRanks(const ReplayedMajor& major, std::string_view op,
                                   std::string_view kind, const RankTables& tables) {
  std::vector<double> ranks;
  for (const auto& [year, entry] : major.Prior) {
    if (entry.ProbabilityOperator != op || !(entry.AdmissionLine > 0)) continue;
    const auto* table =
        FindTable(tables, {year, major.Line.Category, major.Line.MajorType, std::string(kind)});
    if (table == nullptr) continue;
    ranks.push_back(static_cast<double>(table->RankOf(entry.AdmissionLine)));
  }
  return ranks;
}

// The students of a replayable major, at the grid's multiples of its line's rank.
std::vector<Student> StudentsAround(const Replayable& r) {
  std::vector<Student> students;
  students.reserve(kRankGrid.size());
  for (const double multiple : kRankGrid) {
    Student s;
    // Candidates can share a score, so the wanted rank is turned into a score and the rank is then
    // read back from it. With a line rank of 1000, the multiple 0.4 asks for the score at rank
    // 400, and the student gets the rank the table gives that score. Score and rank therefore
    // agree for both models. Where the table has no score for a rank, the student gets 0.
    s.score = r.table->ScoreAtRank(r.lineRank * multiple).value_or(0);
    s.converted = ConvertedScore(r.kind, r.op, s.score);
    s.rank = r.table->RankOf(s.score);
    // A score equal to the line counts as admitted.
    s.admitted = s.converted >= r.major->Line.AdmissionLine;
    students.push_back(s);
  }
  return students;
}

// Gathers one model's predictions.
class Tally {
 public:
  explicit Tally(std::string_view model) { out_.Model = std::string(model); }

  void Skip(std::string_view reason) { ++out_.Skipped[std::string(reason)]; }

  // A prediction is squared against a result of 1 or 0: 80 adds (0.8 − 1)² = 0.04 for an admitted
  // student and 0.64 for one who was not. The band sums keep the 0 to 100 scale, as PredictedMean
  // does.
  void Add(double probability, bool admitted) {
    const double share = probability / 100;
    const double miss = share - (admitted ? 1.0 : 0.0);
    squares_ += miss * miss;
    // BandOf's value is used as an index unchecked, so its order must be that of kBandWords, and a
    // fifth band would need a larger array.
    auto& band = bands_[static_cast<std::size_t>(BandOf(probability))];
    band.predicted += probability;
    band.admitted += admitted ? 1 : 0;
    ++band.count;
    ++out_.Students;
  }

  void AddMajor(double predictedLineRank, double lineRank) {
    errors_ += std::abs(predictedLineRank - lineRank);
    ++out_.Majors;
  }

  // Moves the outcome out, so it is callable on an rvalue alone and a tally is finished once.
  // Without students or majors the averages stay 0 instead of dividing by zero.
  ModelOutcome Finish() && {
    if (out_.Students > 0) out_.Brier = squares_ / static_cast<double>(out_.Students);
    if (out_.Majors > 0) out_.LineRankError = errors_ / static_cast<double>(out_.Majors);
    for (std::size_t i = 0; i < bands_.size(); ++i) {
      const auto& b = bands_[i];
      BandOutcome band{std::string(kBandWords[i]), 0, 0, b.count};
      if (b.count > 0) {
        band.PredictedMean = b.predicted / static_cast<double>(b.count);
        band.ObservedRate = static_cast<double>(b.admitted) / static_cast<double>(b.count);
      }
      out_.Bands.push_back(std::move(band));
    }
    return std::move(out_);
  }

 private:
  struct BandSums {
    double predicted = 0;
    std::int64_t admitted = 0;
    std::int64_t count = 0;
  };
  ModelOutcome out_;
  double squares_ = 0;
  double errors_ = 0;
  std::array<BandSums, 4> bands_{};
};

// The control line of the replayed year gates both models as it gates the engine: a student
// below it gets 0.
bool BelowControlLine(const Replayable& r, const Student& s) {
  // A control line of 0 gates nobody, which lets the rank model assess majors that the line model
  // skips for want of one.
  const double line = r.major->Line.ControlLine;
  return line > 0 && s.converted < line;
}

void ReplayLineModel(const Replayable& r, const config::SportsRule& sports, Tally& tally) {
  const auto& line = r.major->Line;
  const double control = line.ControlLine;
  if (!(control > 0)) return tally.Skip(skip::kNoControlLine);
  const double margin =
      engine::HistoryScoreDifference(line.MajorType, r.op, r.major->Prior, nullptr, sports);
  if (margin == 0) return tally.Skip(skip::kNoHistory);
  for (const auto& s : r.students) {
    const double p = BelowControlLine(r, s)
                         ? 0
                         : engine::CommonCheckEnrollProbabilityBeilv(
                               engine::CommonCheckEnrollProbability(s.converted - control, margin));
    tally.Add(p, s.admitted);
  }
  // With a control line of 400 and a margin of 30 the model expects the line at 430; the rank of
  // 430 in the replayed year's table is compared with the real line's rank.
  tally.AddMajor(static_cast<double>(r.table->RankOf(control + margin)), r.lineRank);
}

void ReplayRankModel(const Replayable& r, double provinceSigma, Tally& tally) {
  if (r.priorLineRanks.empty()) return tally.Skip(skip::kNoRankedHistory);
  const double sigma = engine::SpreadOf(r.priorLineRanks, provinceSigma).sigma;
  for (const auto& s : r.students) {
    const double p =
        BelowControlLine(r, s)
            ? 0
            : engine::RankModelProbability(static_cast<double>(s.rank), r.priorLineRanks, sigma);
    tally.Add(p, s.admitted);
  }
  tally.AddMajor(Mean(r.priorLineRanks), r.lineRank);
}

}  // namespace

const record::Description<BacktestLine>& BacktestLine::Describe() {
  using R = BacktestLine;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "entity.BacktestLine",
      {},
      record::Fields<R>(record::InheritAll<R, admissions::HistoryLine>(),
                        F{"Category", "category", "category", &R::Category},
                        F{"MajorType", "major_type", "majorType", &R::MajorType})};
  return description;
}

std::vector<ReplayedMajor> MajorsOf(const std::vector<BacktestLine>& rows,
                                    const std::string& year) {
  // Two passes are needed because rows may come in any order of year: an earlier line can stand
  // before the row that creates its major. The second pass uses find, so old rows do not create a
  // major that has no line in the replayed year.
  std::map<MajorKey, ReplayedMajor> byKey;
  for (const auto& row : rows)
    // The replayed year's majors are those with a rule to replay.
    if (row.Year == year && !row.RulesEnrollProbability.empty()) byKey[KeyOf(row)].Line = row;
  for (const auto& row : rows) {
    // Years compare as text, which matches their order as numbers while all have four digits.
    if (row.Year >= year) continue;
    const auto it = byKey.find(KeyOf(row));
    if (it != byKey.end()) it->second.Prior.insert_or_assign(row.Year, engine::HistorySummary(row));
  }
  std::vector<ReplayedMajor> out;
  out.reserve(byKey.size());
  for (auto& [key, major] : byKey) out.push_back(std::move(major));
  return out;
}

std::string_view ScoreKindOf(std::string_view operatorUsed) {
  // The engine's own choice; a replayed line without an expression is on the composite scale.
  return engine::RankKindOf(operatorUsed, /*studentHasComposite=*/true);
}

std::vector<RankTableId> TablesNeeded(const std::vector<ReplayedMajor>& majors) {
  // The set drops repeats, as majors of one track share tables: however many have the same kind
  // and the same three earlier years, they need four tables. Earlier years are added whatever
  // their expression, so PriorLineRanks may leave some loaded tables unread.
  std::set<RankTableId> ids;
  for (const auto& major : majors) {
    const auto kind = ScoreKindOf(OperatorOf(major.Line));
    if (kind.empty()) continue;
    const auto& line = major.Line;
    ids.insert({line.Year, line.Category, line.MajorType, std::string(kind)});
    for (const auto& [year, entry] : major.Prior)
      ids.insert({year, line.Category, line.MajorType, std::string(kind)});
  }
  return {ids.begin(), ids.end()};
}

// `tables` should hold what TablesNeeded named for the same majors, because a missing one is not
// an error here but is counted as kNoRankTable. Each major is either replayed or left out for the
// first reason that fits, so MajorsReplayed and the NotReplayed counts add up to MajorsWithLine.
BacktestReport Replay(const std::vector<ReplayedMajor>& majors, const RankTables& tables,
                      const std::string& year, BacktestModels models) {
  BacktestReport report;
  report.Year = year;
  report.MajorsWithLine = static_cast<std::int64_t>(majors.size());
  const config::SportsRule sports = config::SeasonSportsRule();

  // First the majors that get students, with what the rank model reads of them: its
  // province-wide spread comes from all of them.
  std::vector<Replayable> replayable;
  for (const auto& major : majors) {
    const auto& line = major.Line;
    const auto leaveOut = [&report](std::string_view reason) {
      ++report.NotReplayed[std::string(reason)];
    };
    // The cases where the engine states no assessment whatever the student's score.
    if (engine::IsProbabilityExemptCategory(line.MajorType)) {
      leaveOut(skip::kCategoryWithoutModel);
      continue;
    }
    if (line.RulesEnrollProbability == kMainSubjectRule) {
      leaveOut(skip::kMainSubjectRule);
      continue;
    }
    const auto& excluded = sports.ExcludedSchools;
    if (line.MajorType == kSports &&
        std::find(excluded.begin(), excluded.end(), line.SchoolCode) != excluded.end()) {
      leaveOut(skip::kExcludedSportsSchool);
      continue;
    }
    Replayable r;
    r.major = &major;
    r.op = OperatorOf(line);
    r.kind = ScoreKindOf(r.op);
    if (r.kind.empty()) {
      leaveOut(skip::kNoScoreKind);
      continue;
    }
    r.table = FindTable(tables, {year, line.Category, line.MajorType, std::string(r.kind)});
    if (r.table == nullptr) {
      leaveOut(skip::kNoRankTable);
      continue;
    }
    r.lineRank = static_cast<double>(r.table->RankOf(line.AdmissionLine));
    // StudentsAround reads table, kind, op and lineRank, so all four must be set before this call.
    r.students = StudentsAround(r);
    r.priorLineRanks = PriorLineRanks(major, r.op, r.kind, tables);
    report.Students += static_cast<std::int64_t>(r.students.size());
    replayable.push_back(std::move(r));
  }
  report.MajorsReplayed = static_cast<std::int64_t>(replayable.size());

  if (models.Line) {
    Tally tally(kLineModel);
    for (const auto& r : replayable) ReplayLineModel(r, sports, tally);
    report.Models.push_back(std::move(tally).Finish());
  }
  if (models.Rank) {
    std::vector<std::vector<double>> lineRanksOfMajors;
    lineRanksOfMajors.reserve(replayable.size());
    // Majors without past ranks add an empty list here; ReplayRankModel skips them later.
    for (const auto& r : replayable) lineRanksOfMajors.push_back(r.priorLineRanks);
    const double provinceSigma = engine::ProvinceDefaultSigma(lineRanksOfMajors);
    Tally tally(kRankModel);
    for (const auto& r : replayable) ReplayRankModel(r, provinceSigma, tally);
    report.Models.push_back(std::move(tally).Finish());
  }
  return report;
}

}  // namespace modules::recommend
