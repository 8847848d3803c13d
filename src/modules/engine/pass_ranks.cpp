#include "modules/engine/pass_ranks.hpp"

#include <set>

#include "config/season.hpp"
#include "modules/engine/exam_province.hpp"
#include "modules/engine/rank_kind.hpp"
#include "modules/engine/rank_model.hpp"
#include "modules/engine/score_rules.hpp"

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
  const auto it = kinds.find(kind);
  return it == kinds.end() ? nullptr : &it->second;
}

std::vector<double> RankInputs::LineRanks() const {
  std::vector<double> out;
  out.reserve(lines.size());
  for (const auto& l : lines) out.push_back(static_cast<double>(l.rank));
  return out;
}

std::optional<RankInputs> RankInputsOf(const PassRanks& ranks, const engine::SchoolMajorDTO& major,
                                       std::string_view operatorUsed, bool studentHasComposite) {
  if (ranks.kinds.empty()) return std::nullopt;
  return RankInputsOfKind(ranks, major, operatorUsed,
                          RankKindOf(operatorUsed, studentHasComposite));
}

std::optional<RankInputs> RankInputsOfKind(const PassRanks& ranks,
                                           const engine::SchoolMajorDTO& major,
                                           std::string_view operatorUsed, std::string_view kind) {
  if (ranks.kinds.empty()) return std::nullopt;
  const KindRanks* tables = kind.empty() ? nullptr : ranks.Find(kind);
  if (tables == nullptr) return std::nullopt;
  RankInputs inputs{kind, tables, {}, {}};
  for (const auto& [year, entry] : major.HistoryMajorEnrollMap) {
    if (entry.ProbabilityOperator != operatorUsed || !(entry.AdmissionLine > 0)) continue;
    const auto table = tables->history.find(year);
    if (table == tables->history.end()) {
      inputs.yearsWithoutTable.push_back(year);
      continue;
    }
    inputs.lines.push_back({year, entry.AdmissionLine, table->second.RankOf(entry.AdmissionLine)});
  }
  if (inputs.lines.empty()) return std::nullopt;
  return inputs;
}

double ProvinceDefaultSigmaOf(const PassRanks& ranks,
                              const std::vector<engine::SchoolMajorDTO>& candidates,
                              const StudentScore& score) {
  if (ranks.kinds.empty()) return 0;
  std::vector<std::vector<double>> lineRanks;
  for (const auto& major : candidates) {
    const auto op = OperatorOf(major);
    if (!op) continue;
    if (auto inputs = RankInputsOf(ranks, major, *op, score.Composite.has_value()))
      lineRanks.push_back(inputs->LineRanks());
  }
  return ProvinceDefaultSigma(lineRanks);
}

base::Result<PassRanks> LoadPassRanks(db::Executor& ex, const RankTableMapper& mapper,
                                      const std::vector<engine::SchoolMajorDTO>& candidates,
                                      const StudentScore& score) {
  PassRanks ranks;
  ranks.province = ExamProvinceOf(score.Province);
  ranks.seasonYear = config::ControlLineYear();
  if (!RankTableMapper::Available(ex)) return ranks;
  std::set<std::string_view> kinds;
  for (const auto& major : candidates) {
    const auto op = OperatorOf(major);
    if (!op) continue;
    if (const auto kind = RankKindOf(*op, score.Composite.has_value()); !kind.empty())
      kinds.insert(kind);
  }
  const auto keyOf = [&](const std::string& year, std::string_view kind) {
    return RankTableKey{ranks.province, year, score.CognitioPolyclinic, score.ProfessionalCategory,
                        std::string(kind)};
  };
  for (const std::string_view kind : kinds) {
    auto season = mapper.Load(ex, keyOf(ranks.seasonYear, kind));
    if (!season) return season.error();
    // Without this season's table the student has no rank of the kind: its history is not read.
    if (season->empty()) continue;
    KindRanks tables;
    tables.studentScore = ScoreOfKind(score, kind);
    tables.studentRank = season->RankOf(tables.studentScore);
    tables.season = std::move(*season);
    for (const auto& year : config::HistoryYears()) {
      auto table = mapper.Load(ex, keyOf(year, kind));
      if (!table) return table.error();
      if (!table->empty()) tables.history.emplace(year, std::move(*table));
    }
    ranks.kinds.emplace(std::string(kind), std::move(tables));
  }
  ranks.provinceDefaultSigma = ProvinceDefaultSigmaOf(ranks, candidates, score);
  return ranks;
}

}  // namespace modules::engine
