/*
 * Turns the list's request texts into typed values and yes-or-no checks, without a database or
 * shared state. Sort key and order are parsed separately: an absent order stays absent, so that
 * RecommendQuery::IsAscending can apply the chosen key's default.
 */
#include "modules/recommend/recommend_params.hpp"

#include "modules/engine/batch_key.hpp"

namespace modules::recommend {

std::vector<std::string> SplitAnyOf(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const auto comma = text.find(',');
    std::string_view part = text.substr(0, comma);
    // Without a comma the rest is emptied to end the loop; npos + 1 wraps to 0, so substr would
    // return the same text forever.
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    if (!part.empty()) out.emplace_back(part);
  }
  return out;
}

std::optional<SortKey> ParseSortKey(std::string_view text) {
  if (text.empty() || text == "probability") return SortKey::Probability;
  if (text == "planNum") return SortKey::PlanNum;
  if (text == "schoolCode") return SortKey::SchoolCode;
  return std::nullopt;
}

bool ParseOrder(std::string_view text, std::optional<bool>& ascending) {
  if (text.empty()) {
    // Clears any earlier value, so that "not given" stays distinct from descending.
    ascending.reset();
    return true;
  }
  if (text != "asc" && text != "desc") return false;
  ascending = text == "asc";
  return true;
}

std::string WithoutBatchWord(std::string batch) {
  return engine::BatchKey(batch);
}

}  // namespace modules::recommend

namespace modules::recommend {

bool IsProbabilityFilter(std::string_view text) {
  // Empty passes because it means no narrowing by band.
  if (text.empty() || text == kUnknownBandWord) return true;
  for (const auto word : kBandWords)
    if (text == word) return true;
  return false;
}

bool SameBatch(std::string_view a, std::string_view b) {
  return WithoutBatchWord(std::string(a)) == WithoutBatchWord(std::string(b));
}

}  // namespace modules::recommend
