/*
 * Tests a plan's subject requirement against the subjects held by comparing names exactly.
 * SubjectsHeld builds the held list in normalised spelling; MissingSubjects cuts the requirement
 * at "+" and then at "或", and Holds normalises each name before looking it up. The held list must
 * therefore come from SubjectsHeld, or a raw 思想政治 in it would never match.
 */
#include "modules/engine/subject_requirement.hpp"

#include <algorithm>

namespace modules::engine {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Normalised(std::string_view subject) {
  subject = Trim(subject);
  if (subject == "思想政治") return "政治";
  return std::string(subject);
}

// The pieces of `text` between separators (each trimmed; empty pieces dropped).
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> out;
  while (true) {
    const auto at = text.find(separator);
    // At the last piece `at` is npos, so substr takes the whole rest: text without the separator
    // comes back as one piece.
    const auto piece = Trim(text.substr(0, at));
    if (!piece.empty()) out.push_back(piece);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + separator.size());
  }
  return out;
}

bool Holds(const std::vector<std::string>& held, std::string_view subject) {
  return std::find(held.begin(), held.end(), Normalised(subject)) != held.end();
}

}  // namespace

std::vector<std::string> SubjectsHeld(std::string_view track,
                                      const std::vector<std::string>& chosen) {
  std::vector<std::string> held;
  if (track == "物理类") held.emplace_back("物理");
  if (track == "历史类") held.emplace_back("历史");
  for (const auto& subject : chosen) held.push_back(Normalised(subject));
  return held;
}

std::vector<std::string> MissingSubjects(std::string_view requirement,
                                         const std::vector<std::string>& held) {
  std::vector<std::string> missing;
  requirement = Trim(requirement);
  if (requirement.empty() || requirement == "不限") return missing;
  // With 物理 and 生物 held, "物理+化学或生物" leaves nothing missing; with 物理 alone the answer is "化学或生物",
  // the unmet part kept whole.
  for (const auto part : Split(requirement, "+")) {
    const auto alternatives = Split(part, "或");
    const bool met = std::any_of(alternatives.begin(), alternatives.end(),
                                 [&](std::string_view s) { return Holds(held, s); });
    if (!met) missing.emplace_back(part);
  }
  return missing;
}

}  // namespace modules::engine
