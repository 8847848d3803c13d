/*
 * Checks a requirement by splitting it at + and then each part at 或, so 或 binds tighter: 物理+化学或生物
 * needs 物理 and one of the other two. A name must equal a listed subject once the spaces and tabs
 * around it are trimmed. The first that does not stops both splits and is quoted in the error.
 */
#include "modules/admissions/subject_requirement_text.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace modules::admissions {

namespace {

// Every subject a gaokao track can hold; 思想政治 is the long name of 政治.
constexpr std::array<std::string_view, 8> kSubjects{"物理",     "化学", "生物", "政治",
                                                    "思想政治", "历史", "地理", "技术"};

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls check(piece) for each piece between separators; stops at the first false.
template <typename Check>
bool EachPiece(std::string_view text, std::string_view separator, Check check) {
  while (true) {
    // With no separator left, the piece is the whole rest, so 物理+ yields 物理 and then an empty
    // piece.
    const auto at = text.find(separator);
    if (!check(Trimmed(text.substr(0, at)))) return false;
    if (at == std::string_view::npos) return true;
    text.remove_prefix(at + separator.size());
  }
}

}  // namespace

base::Status CheckSubjectRequirementText(std::string_view key, std::string_view requirement) {
  requirement = Trimmed(requirement);
  // 不限 passes only as the whole text; in 物理+不限 it fails as an unknown subject.
  if (requirement.empty() || requirement == "不限") return {};
  std::string_view wrong;
  const bool ok = EachPiece(requirement, "+", [&](std::string_view part) {
    return EachPiece(part, "或", [&](std::string_view subject) {
      if (std::find(kSubjects.begin(), kSubjects.end(), subject) != kSubjects.end()) return true;
      wrong = subject;
      return false;
    });
  });
  if (ok) return {};
  // An empty name here means an empty piece failed, as in 物理++化学.
  const std::string what = wrong.empty() ? "有空的科目" : "\"" + std::string(wrong) + "\"不是科目";
  return base::Invalid(std::string(key) + "格式有误(" + what +
                       ")：应为不限、单科或以+、或连接的科目，如 物理+化学、化学或生物");
}

}  // namespace modules::admissions
