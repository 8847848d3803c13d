#pragma once
// The list's query parameters read from their text: the "any of" lists, the sort key and the
// order. Shared by the list, the what-if and the export.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/like_pattern.hpp"
#include "modules/recommend/recommend_query.hpp"

namespace modules::recommend {

// "a, b,,c" -> {"a", "b", "c"}: comma-separated values, trimmed, empty ones dropped.
std::vector<std::string> SplitAnyOf(std::string_view text);

// "probability", "planNum" or "schoolCode"; empty reads as probability. Anything else: nullopt.
std::optional<SortKey> ParseSortKey(std::string_view text);

// "asc" -> true, "desc" -> false, empty -> absent (the key's default), into `ascending`.
// Anything else: false, `ascending` untouched.
bool ParseOrder(std::string_view text, std::optional<bool>& ascending);

using db::LikeContainsPattern;

// "本科提前批" -> "本科提前": the list matches batches by the words around "批".
std::string WithoutBatchWord(std::string batch);

// The values the API description lists.
inline constexpr std::string_view kSortValues[] = {"probability", "planNum", "schoolCode"};
inline constexpr std::string_view kOrderValues[] = {"desc", "asc"};
inline constexpr std::string_view kBandWords[] = {"难录取", "可冲击", "较稳妥", "可保底"};
// The list's word for the rows whose probability is not an assessment.
inline constexpr std::string_view kUnknownBandWord = "无法评估";

// Whether `probability=` asks for something the list knows: empty, a band word or the unknown
// word.
bool IsProbabilityFilter(std::string_view text);

// Batches compare without the word "批" (本科批 is 本科); every place that matches a batch does.
bool SameBatch(std::string_view a, std::string_view b);

}  // namespace modules::recommend
