#pragma once
// The backtest: a past year replayed as if it were the admission year. For every major with an
// admission line that year, simulated students stand at fixed multiples of the line's rank in
// that year's rank table; each model predicts their chances from the years before only (that
// year's control line is known when forms are filed), and the year's real line says who was
// admitted. What comes out says how often each band's predictions came true. Free of storage:
// BacktestService reads the rows and stores the outcome.
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modules/admissions/history_line.hpp"
#include "modules/engine/rank_table.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "record/description.hpp"

namespace modules::recommend {

// A usable history row (a rule and a positive admission line) with its track and art category,
// which tell the majors of a province apart and choose their rank tables.
struct BacktestLine : admissions::HistoryLine {
  std::string Category;
  std::string MajorType;

  static const record::Description<BacktestLine>& Describe();
};

// Where the simulated students of a major stand: these multiples of its line's rank, from well
// ahead of the line (0.4: a rank less than half the line's) to well behind it.
inline constexpr std::array<double, 9> kRankGrid{0.4, 0.6, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 2.0};

// One major of the replayed year: its line that year and its lines of the years before, by
// year, as the engine's history map holds them.
struct ReplayedMajor {
  BacktestLine Line;
  std::map<std::string, engine::ZqHistoryMajorEnrollDTO> Prior;
};

// The majors of `year` among `rows` (of the replayed year and the years before), keyed as the
// engine matches history: school code, major name and batch, within one track and art category.
// A later row of the same major and year replaces an earlier one, as in the engine.
std::vector<ReplayedMajor> MajorsOf(const std::vector<BacktestLine>& rows, const std::string& year);

// The score kind of the rank table a plan is read in, from the expression the engine uses:
// "composite" when it names none, "cultural" or "professional" when it weighs that score
// alone; empty for any other expression (no rank model).
std::string_view ScoreKindOf(std::string_view operatorUsed);

// A rank table of the replayed province.
struct RankTableId {
  std::string Year;
  std::string Category;
  std::string MajorType;
  std::string Kind;

  auto operator<=>(const RankTableId&) const = default;
};
using RankTables = std::map<RankTableId, engine::RankTable>;

// The tables a replay of `majors` reads: the replayed year's and each earlier year's of every
// major's kind.
std::vector<RankTableId> TablesNeeded(const std::vector<ReplayedMajor>& majors);

// Why a major was left out, of the replay (no students) or of one model.
namespace skip {
inline constexpr std::string_view kCategoryWithoutModel = "category_without_model";
inline constexpr std::string_view kMainSubjectRule = "no_main_subject_score";
inline constexpr std::string_view kExcludedSportsSchool = "excluded_sports_school";
inline constexpr std::string_view kNoScoreKind = "no_score_kind";  // a mixed expression
inline constexpr std::string_view kNoRankTable = "no_rank_table";  // none of the replayed year
inline constexpr std::string_view kNoControlLine = "no_control_line";
inline constexpr std::string_view kNoHistory = "no_history";
inline constexpr std::string_view kNoRankedHistory = "no_ranked_history";
}  // namespace skip

// How one band's predictions came true.
struct BandOutcome {
  std::string Band;
  double PredictedMean = 0;  // mean predicted probability, 0 to 100
  double ObservedRate = 0;   // admitted share, 0 to 1
  std::int64_t Count = 0;    // students
};

struct ModelOutcome {
  std::string Model;  // "line" | "rank"
  std::int64_t Majors = 0;
  std::int64_t Students = 0;
  std::map<std::string, std::int64_t> Skipped;  // reason -> majors the model could not assess
  double Brier = 0;  // mean of (predicted share − admitted)², 0 to 1; 0 without students
  std::vector<BandOutcome> Bands;  // the four bands, the hardest first, empty ones included
  // Mean absolute difference between the rank the model expected the line at and the rank the
  // line stood at (the line model: the control line plus the past margin; the rank model: the
  // mean past line rank).
  double LineRankError = 0;
};

struct BacktestReport {
  std::string Province;
  std::string Year;
  std::vector<std::string> PriorYears;  // the years the models learnt from, newest first
  std::int64_t MajorsWithLine = 0;
  std::int64_t MajorsReplayed = 0;  // with simulated students
  std::int64_t Students = 0;
  std::map<std::string, std::int64_t> NotReplayed;  // reason -> majors
  std::vector<ModelOutcome> Models;
};

struct BacktestModels {
  bool Line = true;
  bool Rank = true;
};

// Replays `year` over `majors` with the province's `tables`.
BacktestReport Replay(const std::vector<ReplayedMajor>& majors, const RankTables& tables,
                      const std::string& year, BacktestModels models);

}  // namespace modules::recommend
