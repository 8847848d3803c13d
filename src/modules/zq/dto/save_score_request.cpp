/*
 * Takes a score submission from parsed JSON to a checked request in two stages.
 * BindSaveScoreRequest matches body keys to fields, checks JSON types and refuses missing members;
 * Validate then applies the exam rules: allowed names, score ranges and the match between selected
 * sub-categories and their scores. Validate may change the request, since it drops sub-categories
 * where the category has none. Both stop at the first problem, so the order of the checks decides
 * which message the client sees.
 */
#include "modules/zq/dto/save_score_request.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <type_traits>
#include <variant>

namespace modules::zq::dto {

namespace {

constexpr std::string_view kLiberalArts = "文科";
constexpr std::string_view kSciences = "理科";

constexpr std::array<std::string_view, 5> kElectiveSubjects = {"地理", "政治", "历史", "化学",
                                                               "生物"};

struct SubCategory {
  std::string_view name;
  std::string_view category;
};
constexpr std::array<SubCategory, 6> kSubCategories = {{
    {"服装表演", "表演类"},
    {"戏剧影视表演", "表演类"},
    {"戏剧影视导演", "表演类"},
    {"音乐表演声乐", "音乐类"},
    {"音乐表演器乐", "音乐类"},
    {"音乐教育", "音乐类"},
}};

constexpr double kProfessionalMax = 300;
constexpr double kCulturalMax = 750;
constexpr double kLanguageMax = 150;
constexpr double kSubCategoryMax = 300;

std::optional<std::string_view> CategoryOf(std::string_view subCategory) {
  for (const auto& s : kSubCategories)
    if (s.name == subCategory) return s.category;
  return std::nullopt;
}

// These names must match the category column of kSubCategories; a new category there needs a case
// here, or Validate would clear its selections.
bool HasSubCategories(std::string_view category) {
  return category == "表演类" || category == "音乐类";
}

bool Contains(const auto& range, std::string_view value) {
  return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

// ---- binding ----

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folds ASCII letters only and compares other bytes as they are, so province matches Province.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

base::Error TypeError(std::string_view key) {
  return base::Fail("json: cannot unmarshal " + std::string(key) + " of SaveScoreRequest");
}
base::Error RequiredError(std::string_view key) {
  return base::Fail("Key: 'SaveScoreRequest." + std::string(key) +
                    "' failed on the 'required' tag");
}

bool ReadStringList(const record::JsonValue& v, std::vector<std::string>& out) {
  if (!v.isArray()) return false;
  // Drops what an earlier occurrence of the same key may have stored, so a repeated key replaces
  // the list instead of extending it.
  out.clear();
  for (const auto& item : v.asArray()) {
    if (item.isNull()) {
      // A null element is kept as an empty string; in SubjectList Validate then refuses it,
      // because no elective has an empty name.
      out.emplace_back();
    } else if (item.isString()) {
      out.push_back(item.asString());
    } else {
      return false;
    }
  }
  return true;
}

bool ReadScoreMap(const record::JsonValue& v, ScoreMap& out) {
  if (!v.isObject()) return false;
  out.clear();
  for (const auto& [name, score] : v.asObject()) {
    double value = 0;  // a null score reads as 0
    if (score.isNumber()) {
      value = score.asDouble();
    } else if (!score.isNull()) {
      return false;
    }
    // A repeated key keeps its first position and takes the last value, as a map would.
    // (Structured bindings are captured explicitly: clang 14, used for fuzzing, needs that.)
    auto it = std::find_if(out.begin(), out.end(),
                           [&name = name](const auto& e) { return e.first == name; });
    // Members A 200, B 150, A 180 in that order leave A 180, B 150.
    if (it != out.end()) {
      it->second = value;
    } else {
      out.emplace_back(name, value);
    }
  }
  return true;
}

}  // namespace

// An absent name and a stored 0 both give 0, so callers cannot tell them apart; Validate treats
// both as not filled in.
double ScoreOf(const ScoreMap& scores, std::string_view name) {
  for (const auto& [n, s] : scores)
    if (n == name) return s;
  return 0;
}

bool isValidScore(double score, double max) {
  // Both ends are allowed: with a maximum of 300, 0 and 300 pass and 300.5 does not. NaN fails the
  // comparisons and is refused.
  return score >= 0 && score <= max;
}

std::string SaveScoreRequestSchema() {
  // The delimiter j is needed because the text contains a closing parenthesis followed by a quote,
  // as after 文科/理科, which would end a plain raw string.
  return R"j({"type":"object","required":["CognitioPolyclinic","SubjectList","ProfessionalCategory",)j"
         R"j("ProfessionalCategoryChildren","ProfessionalCategoryChildrenScore","ProfessionalScore",)j"
         R"j("CulturalScore","EnglishScore","ChineseScore","Province"],"properties":{)j"
         R"j("CognitioPolyclinic":{"type":"string","description":"考试类型(文科/理科)"},)j"
         R"j("SubjectList":{"type":"array","items":{"type":"string"},"description":"选考科目"},)j"
         R"j("ProfessionalCategory":{"type":"string","description":"专业类别"},)j"
         R"j("ProfessionalCategoryChildren":{"type":"array","items":{"type":"string"},"description":"专业子级"},)j"
         R"j("ProfessionalCategoryChildrenScore":{"type":"object","additionalProperties":{"type":"number"},"description":"专业子级成绩"},)j"
         R"j("ProfessionalScore":{"type":"number","description":"统考成绩"},)j"
         R"j("CulturalScore":{"type":"number","description":"文化成绩"},)j"
         R"j("EnglishScore":{"type":"number","description":"英文成绩"},)j"
         R"j("ChineseScore":{"type":"number","description":"中文成绩"},)j"
         R"j("Province":{"type":"string","description":"高考省份"}}})j";
}

base::Result<SaveScoreRequest> BindSaveScoreRequest(const record::JsonValue& body) {
  if (!body.isObject()) return base::Fail("json: cannot unmarshal into SaveScoreRequest");
  using R = SaveScoreRequest;
  using Member =
      std::variant<std::string R::*, std::vector<std::string> R::*, ScoreMap R::*, double R::*>;
  struct BoundField {
    std::string_view key;
    Member member;
  };
  // Every field is required; CreateBy is not bound at all.
  static const std::array<BoundField, 10> kFields = {{
      {"CognitioPolyclinic", &R::CognitioPolyclinic},
      {"SubjectList", &R::SubjectList},
      {"ProfessionalCategory", &R::ProfessionalCategory},
      {"ProfessionalCategoryChildren", &R::ProfessionalCategoryChildren},
      {"ProfessionalCategoryChildrenScore", &R::ProfessionalCategoryChildrenScore},
      {"ProfessionalScore", &R::ProfessionalScore},
      {"CulturalScore", &R::CulturalScore},
      {"EnglishScore", &R::EnglishScore},
      {"ChineseScore", &R::ChineseScore},
      {"Province", &R::Province},
  }};

  R req;
  std::array<bool, kFields.size()> present{};
  // Members are read in body order, so a later key naming the same field wins.
  for (const auto& [key, value] : body.asObject()) {
    const auto* field =
        std::find_if(kFields.begin(), kFields.end(),
                     [&key = key](const BoundField& f) { return EqualsIgnoreCase(f.key, key); });
    if (field == kFields.end()) continue;
    // A field's position in kFields is also its slot in present, so the two arrays share one
    // order.
    auto& seen = present[static_cast<std::size_t>(field - kFields.begin())];
    // A null undoes an earlier value for the field: Province with a text, then province with null,
    // ends as missing. The old text stays in req, but the required check below refuses the
    // request.
    if (value.isNull()) {
      seen = false;
      continue;
    }
    const bool ok = std::visit(
        [&, &value = value](auto member) {
          auto& target = req.*member;
          using M = std::remove_cvref_t<decltype(target)>;
          if constexpr (std::is_same_v<M, std::string>) {
            if (!value.isString()) return false;
            target = value.asString();
            return true;
          } else if constexpr (std::is_same_v<M, double>) {
            if (!value.isNumber()) return false;
            target = value.asDouble();
            return true;
          } else if constexpr (std::is_same_v<M, ScoreMap>) {
            return ReadScoreMap(value, target);
          } else {
            return ReadStringList(value, target);
          }
        },
        field->member);
    // The target may be half filled by now, which does no harm because req is dropped. The message
    // names the field as kFields spells it, not as the client did.
    if (!ok) return TypeError(field->key);
    seen = true;
  }

  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (!present[i]) return RequiredError(kFields[i].key);
    // Empty text counts as missing, while an empty list, an empty map and a score of 0 count as
    // given: an empty Province is refused, EnglishScore 0 passes.
    const auto* text = std::get_if<std::string R::*>(&kFields[i].member);
    if (text != nullptr && (req.**text).empty()) return RequiredError(kFields[i].key);
  }
  return req;
}

base::Status SaveScoreRequest::Validate() {
  // 1. subject track
  if (CognitioPolyclinic != kLiberalArts && CognitioPolyclinic != kSciences)
    return base::Fail("考试类型必须是'文科'或'理科'");

  // 2. sub-categories only exist for performance and music
  if (HasSubCategories(ProfessionalCategory)) {
    if (ProfessionalCategoryChildren.empty())
      return base::Fail("表演类或音乐类必须至少选一个专业子级");
  } else {
    // Selections sent with another category are dropped without an error, but their scores are
    // not: a leftover 音乐教育 200 in the score map is refused in step 8.
    ProfessionalCategoryChildren.clear();
  }

  // 3, 4. electives
  if (SubjectList.size() > 3) return base::Fail("选考科目有且最多只能传三个值");
  for (const auto& s : SubjectList)
    if (!Contains(kElectiveSubjects, s)) return base::Fail("选考科目参数有误");

  // 5. headline scores
  if (!isValidScore(ProfessionalScore, kProfessionalMax))
    return base::Fail("统考成绩必须在0-300之间");
  if (!isValidScore(CulturalScore, kCulturalMax)) return base::Fail("文化成绩必须在0-750之间");
  if (!isValidScore(EnglishScore, kLanguageMax)) return base::Fail("英文成绩必须在0-150之间");
  if (!isValidScore(ChineseScore, kLanguageMax)) return base::Fail("中文成绩必须在0-150之间");

  // 6. sub-category scores; categories counted in order of first appearance
  std::vector<std::string_view> categories;
  for (const auto& [name, score] : ProfessionalCategoryChildrenScore) {
    const auto category = CategoryOf(name);
    if (!category) return base::Fail("不支持的专业子级: " + name);
    if (!Contains(categories, *category)) categories.push_back(*category);
    if (!isValidScore(score, kSubCategoryMax)) return base::Fail(name + "成绩必须在0-300之间");
  }

  // 7. per category
  for (const auto category : categories) {
    // Only scores above 0 clash here. With 音乐表演声乐 250 and 音乐表演器乐 0 this test passes, and if both
    // are selected the loop below refuses the 0.
    if (category == "音乐类" && ScoreOf(ProfessionalCategoryChildrenScore, "音乐表演声乐") > 0 &&
        ScoreOf(ProfessionalCategoryChildrenScore, "音乐表演器乐") > 0)
      return base::Fail("音乐类子级不可同时选择'音乐表演声乐'和'音乐表演器乐'");
    // Reached only when some score was sent. With a selection and no scores at all, categories is
    // empty and the count check in step 8 refuses the request.
    for (const auto& child : ProfessionalCategoryChildren)
      if (ScoreOf(ProfessionalCategoryChildrenScore, child) == 0)
        return base::Fail(child + "成绩不能为空");
  }

  // 8.
  return validateProfessionalConsistency();
}

// Makes sure the selected names and the scored names are the same set: no repeated selection,
// equal counts, then membership in both directions.
base::Status SaveScoreRequest::validateProfessionalConsistency() const {
  if (ProfessionalCategoryChildren.empty()) {
    if (!ProfessionalCategoryChildrenScore.empty())
      return base::Fail("未选择专业子级时，成绩数据应为空");
    return {};
  }
  // Holds views into ProfessionalCategoryChildren, whose strings must stay unchanged while the set
  // is in use.
  std::set<std::string_view> selected;
  for (const auto& child : ProfessionalCategoryChildren)
    if (!selected.insert(child).second) return base::Fail("专业子级 '" + child + "' 重复");
  if (selected.size() != ProfessionalCategoryChildrenScore.size())
    return base::Fail("专业子级列表与成绩数据数量不匹配");
  for (const auto& [name, score] : ProfessionalCategoryChildrenScore)
    if (!selected.contains(name))
      return base::Fail("成绩数据中的专业子级 '" + name + "' 未在选中列表中");
  // Equal counts and the loop above are enough unless a score name repeats: A and B selected with
  // A scored twice pass both, and this loop finds B without a score.
  for (const auto& child : ProfessionalCategoryChildren) {
    const bool scored = std::any_of(ProfessionalCategoryChildrenScore.begin(),
                                    ProfessionalCategoryChildrenScore.end(),
                                    [&](const auto& e) { return e.first == child; });
    if (!scored) return base::Fail("选中的专业子级 '" + child + "' 缺少成绩数据");
  }
  return {};
}

}  // namespace modules::zq::dto
