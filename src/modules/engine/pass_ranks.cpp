/*
 * Loads the rank tables one probability pass needs and turns a candidate's past admission lines
 * into ranks. LoadPassRanks gathers the score kinds the candidates use, places the student in each
 * kind's season table and adds the history tables. The default spread comes last, because it is
 * worked out from those loaded tables. FillRankInputs serves both that spread and the judging of
 * single candidates, so both count the same years.
 */
#include "modules/engine/pass_ranks.hpp"

#include <set>

#include "config/season.hpp"
#include "modules/engine/exam_province.hpp"
#include "modules/engine/rank_kind.hpp"
#include "modules/engine/rank_model.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/engine/text_memo.hpp"

namespace modules::engine {

namespace {

// The expression a candidate is judged by; nullopt for a plan without a rule, which the pass
// never assesses.
std::optional<std::string_view> OperatorOf(const engine::SchoolMajorDTO& major) {
  if (major.PrivateRulesEnrollProbability.empty()) return std::nullopt;
  return OperatorUsed(major.PrivateRulesEnrollProbability, major.PrivateProbabilityOperator);
}

}  // namespace

const KindRanks* PassRanks::Find(std::string_view kind) const {
  if (kind.empty()) return nullptr;  // no table ranks the plan
  const auto it = kinds.find(kind);
  return it == kinds.end() ? nullptr : &it->second;
}

bool FillRankInputs(std::string_view kind, const KindRanks* tables,
                    const engine::SchoolMajorDTO& major, std::string_view operatorUsed,
                    RankInputs& inputs) {
  inputs.lines.clear();
  inputs.lineRanks.clear();
  inputs.yearsWithoutTable.clear();
  // `kind` and `tables` keep their earlier values here, so read them only after a true result.
  if (tables == nullptr) return false;
  inputs.kind = kind;
  inputs.tables = tables;
  for (const auto& [year, entry] : major.HistoryMajorEnrollMap) {
    // Written as a negated comparison so that a NaN line is skipped along with zero and negative
    // ones.
    if (entry.ProbabilityOperator != operatorUsed || !(entry.AdmissionLine > 0)) continue;
    const auto table = tables->history.find(year);
    if (table == tables->history.end()) {
      // A missing table drops the year, not the candidate: with 2022 and 2023 counted and a table
      // for 2023 alone, `lines` holds 2023, this list holds 2022 and the result is true.
      inputs.yearsWithoutTable.push_back(year);
      continue;
    }
    const std::int64_t rank = table->second.RankOf(entry.AdmissionLine);
    inputs.lines.push_back({year, entry.AdmissionLine, rank});
    inputs.lineRanks.push_back(static_cast<double>(rank));
  }
  return !inputs.lines.empty();
}

double ProvinceDefaultSigmaOf(const PassRanks& ranks,
                              const std::vector<engine::SchoolMajorDTO>& candidates,
                              const StudentScore& score) {
  if (ranks.kinds.empty()) return 0;
  TextMemo<std::string_view> kinds;
  RankInputs inputs;
  std::vector<std::vector<double>> lineRanks;
  for (const auto& major : candidates) {
    const auto op = OperatorOf(major);
    if (!op) continue;
    // The expression alone can be the memo's key because the score, the other input to the kind,
    // is the same for the whole pass.
    const std::string_view kind = kinds.Get(
        *op, [&](std::string_view text) { return RankKindOf(text, score.Composite.has_value()); });
    if (FillRankInputs(kind, ranks.Find(kind), major, *op, inputs))
      lineRanks.push_back(inputs.lineRanks);
  }
  return ProvinceDefaultSigma(lineRanks);
}

base::Result<PassRanks> LoadPassRanks(db::Executor& ex, RankTableReads& tables,
                                      const std::vector<engine::SchoolMajorDTO>& candidates,
                                      const StudentScore& score) {
  PassRanks ranks;
  ranks.province = ExamProvinceOf(score.Province);
  ranks.seasonYear = config::ControlLineYear();
  // Province and season year are already set, so a result without tables still names them.
  if (!RankTableMapper::Available(ex)) return ranks;
  std::set<std::string_view> kinds;
  TextMemo<std::string_view> kindOf;
  for (const auto& major : candidates) {
    const auto op = OperatorOf(major);
    if (!op) continue;
    const std::string_view kind = kindOf.Get(
        *op, [&](std::string_view text) { return RankKindOf(text, score.Composite.has_value()); });
    if (!kind.empty()) kinds.insert(kind);
  }
  const auto keyOf = [&](const std::string& year, std::string_view kind) {
    return RankTableKey{ranks.province, year, score.CognitioPolyclinic, score.ProfessionalCategory,
                        std::string(kind)};
  };
  for (const std::string_view kind : kinds) {
    auto season = tables.Load(ex, keyOf(ranks.seasonYear, kind));
    if (!season) return season.error();
    // Without this season's table the student has no rank of the kind: its history is not read.
    if (season->empty()) continue;
    KindRanks kindRanks;
    kindRanks.studentScore = ScoreOfKind(score, kind);
    kindRanks.studentRank = season->RankOf(kindRanks.studentScore);
    // Moved only after the student's rank has been read from it.
    kindRanks.season = std::move(*season);
    for (const auto& year : config::HistoryYears()) {
      auto table = tables.Load(ex, keyOf(year, kind));
      if (!table) return table.error();
      // An empty table is left out, so that FillRankInputs finds no entry and lists the year as
      // one without a table.
      if (!table->empty()) kindRanks.history.emplace(year, std::move(*table));
    }
    ranks.kinds.emplace(std::string(kind), std::move(kindRanks));
  }
  ranks.provinceDefaultSigma = ProvinceDefaultSigmaOf(ranks, candidates, score);
  return ranks;
}

}  // namespace modules::engine
