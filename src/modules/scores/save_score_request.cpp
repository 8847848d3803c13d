/*
 * Defines which score submissions are acceptable. BindSaveScoreRequest turns the JSON body into a
 * request by its Description, and Validate then applies the exam rules, which depend on the
 * province's track system and so need it passed in. The subject and sub-category tables at the top
 * feed the checks, the refusal texts and the Accepted lists. Validate stops at the first broken
 * rule, so its order decides which message a user sees, and later steps build on earlier ones. It
 * can also change the request.
 */
#include "modules/scores/save_score_request.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>

#include "common/column_lengths.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "record/codec.hpp"
#include "record/text_length.hpp"

namespace modules::scores {

namespace {

constexpr std::string_view kLiberalArts = "文科";
constexpr std::string_view kSciences = "理科";

// Electives of the old track system; the newer systems have their own lists further down.
constexpr std::array<std::string_view, 5> kElectiveSubjects = {"地理", "政治", "历史", "化学",
                                                               "生物"};

struct SubCategory {
  std::string_view name;
  std::string_view category;
};
// One table serves the category lookup, the choices offered in a refusal and the published names.
// HasSubCategories names the categories separately, so a new category has to be added in both
// places.
constexpr std::array<SubCategory, 6> kSubCategories = {{
    {"服装表演", "表演类"},
    {"戏剧影视表演", "表演类"},
    {"戏剧影视导演", "表演类"},
    {"音乐表演声乐", "音乐类"},
    {"音乐表演器乐", "音乐类"},
    {"音乐教育", "音乐类"},
}};

// No value means the name is not in the table, which Validate reports as an unsupported
// sub-category.
std::optional<std::string_view> CategoryOf(std::string_view subCategory) {
  for (const auto& s : kSubCategories)
    if (s.name == subCategory) return s.category;
  return std::nullopt;
}

// Why a sub-category is refused, with what the category offers instead ("、"-joined; nothing
// to offer for a category without sub-categories).
std::string UnsupportedSubCategory(std::string_view name, std::string_view category) {
  std::string out = "不支持的专业子级: " + std::string(name);
  // The lead-in is itself the first separator, so it appears only if there is something to offer.
  // For 音乐类 the text ends in "，可选：音乐表演声乐、音乐表演器乐、音乐教育"; for a category not in the table it stops
  // after the name.
  std::string_view separator = "，可选：";
  for (const auto& s : kSubCategories) {
    if (s.category != category) continue;
    out += separator;
    out += s.name;
    separator = "、";
  }
  return out;
}

// Decides whether Validate demands sub-categories or discards them.
bool HasSubCategories(std::string_view category) {
  return category == "表演类" || category == "音乐类";
}

bool Contains(const auto& range, std::string_view value) {
  return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

// The new-gaokao tracks: 3+1+2 names its 首选 subject in the track and two 再选 subjects; 3+3
// names "综合" and three subjects (技术 only in the province that examines it).
constexpr std::string_view kPhysicsTrack = "物理类";
constexpr std::string_view kHistoryTrack = "历史类";
constexpr std::string_view kCombinedTrack = "综合";
constexpr std::array<std::string_view, 4> kSecondChoices = {"化学", "生物", "政治", "地理"};
// The six subjects of 3+3, then 技术, which only kTechnologyProvince examines.
constexpr std::array<std::string_view, 7> kThreeOfSix = {"物理", "化学", "生物", "政治",
                                                         "历史", "地理", "技术"};
constexpr std::string_view kTechnologyProvince = "浙江";

enum class TrackSystem { Old, ThreePlusOnePlusTwo, ThreePlusThree };

// A name that matches neither newer system, including an empty one, is treated as the old system.
TrackSystem TrackSystemOf(std::string_view name) {
  if (name == admissions::kTrackSystem312) return TrackSystem::ThreePlusOnePlusTwo;
  if (name == admissions::kTrackSystem33) return TrackSystem::ThreePlusThree;
  return TrackSystem::Old;
}

// 思想政治 is the full name of 政治; both name one subject.
std::string_view SubjectName(std::string_view subject) {
  return subject == "思想政治" ? std::string_view("政治") : subject;
}

// Whether `subjects` are exactly `count` different ones among `allowed`.
bool DifferentAmong(const std::vector<std::string>& subjects, std::size_t count,
                    const auto& allowed) {
  // With the count settled first, a failed insert is all that is needed to spot a repeat. Names
  // are compared after SubjectName, so 政治 together with 思想政治 counts as the same subject twice and
  // is refused.
  if (subjects.size() != count) return false;
  std::set<std::string_view> seen;
  for (const auto& s : subjects)
    if (!Contains(allowed, SubjectName(s)) || !seen.insert(SubjectName(s)).second) return false;
  return true;
}

// The old system leaves the switch and is checked below it, so each path ends in a return.
base::Status CheckTrack(TrackSystem system, std::string_view track) {
  switch (system) {
    case TrackSystem::ThreePlusOnePlusTwo:
      if (track != kPhysicsTrack && track != kHistoryTrack)
        return base::Fail("考试类型必须是'物理类'或'历史类'");
      return {};
    case TrackSystem::ThreePlusThree:
      if (track != kCombinedTrack) return base::Fail("考试类型必须是'综合'");
      return {};
    case TrackSystem::Old:
      break;
  }
  if (track != kLiberalArts && track != kSciences)
    return base::Fail("考试类型必须是'文科'或'理科'");
  return {};
}

base::Status CheckElectives(TrackSystem system, const std::vector<std::string>& subjects,
                            std::string_view province) {
  switch (system) {
    case TrackSystem::ThreePlusOnePlusTwo:
      // The 首选 subject is named by the track, never among these.
      if (!DifferentAmong(subjects, 2, kSecondChoices))
        return base::Fail("选考科目必须是化学、生物、政治、地理中的两门");
      return {};
    case TrackSystem::ThreePlusThree: {
      const bool withTechnology = province == kTechnologyProvince;
      // 技术 has to stay last in kThreeOfSix: taking the first 6 leaves it out, taking 7 lets it in.
      const auto allowed = std::span(kThreeOfSix).first(withTechnology ? 7 : 6);
      if (!DifferentAmong(subjects, 3, allowed)) {
        return base::Fail(withTechnology
                              ? "选考科目必须是物理、化学、生物、政治、历史、地理、技术中的三门"
                              : "选考科目必须是物理、化学、生物、政治、历史、地理中的三门");
      }
      return {};
    }
    case TrackSystem::Old:
      break;
  }
  // The old system accepts from zero to three electives. Names are compared as written here,
  // without SubjectName, so 思想政治 is accepted only by the newer systems.
  if (subjects.size() > 3) return base::Fail("选考科目有且最多只能传三个值");
  for (const auto& s : subjects)
    if (!Contains(kElectiveSubjects, s)) return base::Fail("选考科目参数有误");
  return {};
}

}  // namespace

// The union over the three track systems; whether a track fits a given province is decided by
// CheckTrack.
std::vector<std::string> AcceptedTracks() {
  return {std::string(kLiberalArts), std::string(kSciences), std::string(kPhysicsTrack),
          std::string(kHistoryTrack), std::string(kCombinedTrack)};
}

// Keeps the order of first appearance: the five old electives, then 物理 and 技术 from the 3+3 list,
// then the long name. kSecondChoices currently adds nothing new.
std::vector<std::string> AcceptedSubjects() {
  std::vector<std::string> out;
  const auto add = [&out](std::string_view s) {
    if (!Contains(out, s)) out.emplace_back(s);
  };
  for (const auto s : kElectiveSubjects) add(s);
  for (const auto s : kSecondChoices) add(s);
  for (const auto s : kThreeOfSix) add(s);
  add("思想政治");  // the full name of 政治
  return out;
}

std::vector<std::string> SubCategoryNames() {
  std::vector<std::string> out;
  for (const auto& s : kSubCategories) out.emplace_back(s.name);
  return out;
}

// A missing name gives 0, the same as a stored zero. Validate relies on this to treat both as a
// score not filled in.
double ScoreOf(const ScoreMap& scores, std::string_view name) {
  for (const auto& [n, s] : scores)
    if (n == name) return s;
  return 0;
}

// Both ends are included. NaN fails both comparisons and is therefore refused.
bool isValidScore(double score, double max) {
  return score >= 0 && score <= max;
}

const record::Description<SaveScoreRequest>& SaveScoreRequest::Describe() {
  using R = SaveScoreRequest;
  using F = record::Field<R>;
  // Every member is asked for: text non-empty, lists, map and numbers present (0 is a score).
  // CreateBy is never read from the body: the endpoint sets the login user.
  constexpr record::FieldFlags kRequired{.required = true};
  // Presence is enough for these members, so an empty list or a score of 0 gets past binding;
  // Validate judges the values.
  constexpr record::FieldFlags kPresent{.present = true};
  // Text that is stored (lists joined with ',') may be no longer than its column.
  const auto Stored = [](F f, std::string_view column) {
    // Ties the length limit to the table column, which CheckTextLengths in Validate later
    // enforces.
    return common::StoredAs(std::move(f), admissions::ZqUserScore::TableName(), column);
  };
  // clang-format off
  static const record::Description<R> description{
      "dto.SaveScoreRequest",
      {},
      {
          Stored(F{"CognitioPolyclinic", {}, "CognitioPolyclinic", &R::CognitioPolyclinic, {}, "考试类型: 文科/理科；3+1+2 省份 物理类/历史类；3+3 省份 综合", kRequired}, "cognitio_polyclinic"),
          Stored(F{"SubjectList", {}, "SubjectList", &R::SubjectList, {}, "选考科目: 文理 至多三门(地理/政治/历史/化学/生物)；3+1+2 再选两门(化学/生物/政治/地理)；3+3 三门(物理/化学/生物/政治/历史/地理，浙江另有技术)", kPresent}, "subjects"),
          Stored(F{"ProfessionalCategory", {}, "ProfessionalCategory", &R::ProfessionalCategory, {}, "专业类别", kRequired}, "professional_category"),
          Stored(F{"ProfessionalCategoryChildren", {}, "ProfessionalCategoryChildren", &R::ProfessionalCategoryChildren, {}, "专业子级", kPresent}, "professional_category_children"),
          F{"ProfessionalCategoryChildrenScore", {}, "ProfessionalCategoryChildrenScore", &R::ProfessionalCategoryChildrenScore, {}, "专业子级成绩", kPresent},
          F{"ProfessionalScore", {}, "ProfessionalScore", &R::ProfessionalScore, {}, "统考成绩", kPresent},
          F{"CulturalScore", {}, "CulturalScore", &R::CulturalScore, {}, "文化成绩", kPresent},
          F{"EnglishScore", {}, "EnglishScore", &R::EnglishScore, {}, "英文成绩", kPresent},
          F{"ChineseScore", {}, "ChineseScore", &R::ChineseScore, {}, "中文成绩", kPresent},
          Stored(F{"Province", {}, "Province", &R::Province, {}, "高考省份", kRequired}, "province"),
      }};
  // clang-format on
  return description;
}

// Checks no exam rules: the caller still has to call Validate once it knows the track system.
base::Result<SaveScoreRequest> BindSaveScoreRequest(const record::JsonValue& body) {
  SaveScoreRequest req;
  if (auto st = record::FromJson(body, req); !st) return st.error();
  return req;
}

base::Status SaveScoreRequest::Validate(std::string_view trackSystem) {
  const TrackSystem system = TrackSystemOf(trackSystem);
  // 0. stored text fits its column
  if (auto st = record::CheckTextLengths(*this); !st) return st;

  // 1. subject track, as the province's track system names them
  if (auto st = CheckTrack(system, CognitioPolyclinic); !st) return st;

  // 2. sub-categories only exist for performance and music
  if (HasSubCategories(ProfessionalCategory)) {
    // The later steps can take it that a performance or music request has at least one selected
    // child.
    if (ProfessionalCategoryChildren.empty())
      return base::Fail("表演类或音乐类必须至少选一个专业子级");
  } else {
    // Children sent with another category are dropped, not refused. Their scores are not dropped
    // with them: a request that selects 音乐教育 under such a category passes without scores, but with
    // a score for it fails in step 8, where scores without children are an error.
    ProfessionalCategoryChildren.clear();
  }

  // 3, 4. electives
  if (auto st = CheckElectives(system, SubjectList, Province); !st) return st;

  // 5. headline scores
  if (!isValidScore(ProfessionalScore, kProfessionalMax))
    return base::Fail("统考成绩必须在0-300之间");
  if (!isValidScore(CulturalScore, kCulturalMax)) return base::Fail("文化成绩必须在0-750之间");
  if (!isValidScore(EnglishScore, kLanguageMax)) return base::Fail("英文成绩必须在0-150之间");
  if (!isValidScore(ChineseScore, kLanguageMax)) return base::Fail("中文成绩必须在0-150之间");

  // 6. sub-category scores; categories counted in order of first appearance
  std::vector<std::string_view> categories;
  // The table lookup comes before the range check, so an unknown name is reported as unsupported
  // whatever its score.
  for (const auto& [name, score] : ProfessionalCategoryChildrenScore) {
    const auto category = CategoryOf(name);
    if (!category) return base::Fail(UnsupportedSubCategory(name, ProfessionalCategory));
    if (!Contains(categories, *category)) categories.push_back(*category);
    if (!isValidScore(score, kSubCategoryMax)) return base::Fail(name + "成绩必须在0-300之间");
  }

  // 7. per category
  for (const auto category : categories) {
    // Only scores above 0 count as taking both. With 声乐 at 240 and 器乐 at 0 this check passes, but
    // if both are selected the loop below refuses 器乐 for its missing score.
    if (category == "音乐类" && ScoreOf(ProfessionalCategoryChildrenScore, "音乐表演声乐") > 0 &&
        ScoreOf(ProfessionalCategoryChildrenScore, "音乐表演器乐") > 0)
      return base::Fail("音乐类子级不可同时选择'音乐表演声乐'和'音乐表演器乐'");
    // Not reached when the score map is empty, since no category was collected; step 8 then
    // reports the mismatch in number.
    for (const auto& child : ProfessionalCategoryChildren)
      if (ScoreOf(ProfessionalCategoryChildrenScore, child) == 0)
        return base::Fail(child + "成绩不能为空");
  }

  // 8.
  return validateProfessionalConsistency();
}

// Requires the selected children and the scored names to be the same set. It reads the children as
// Validate left them, so it has to run after step 2 has cleared them where they do not apply.
base::Status SaveScoreRequest::validateProfessionalConsistency() const {
  if (ProfessionalCategoryChildren.empty()) {
    if (!ProfessionalCategoryChildrenScore.empty())
      return base::Fail("未选择专业子级时，成绩数据应为空");
    return {};
  }
  // The views point into the request's own strings, which stay unchanged during this const method.
  std::set<std::string_view> selected;
  for (const auto& child : ProfessionalCategoryChildren)
    if (!selected.insert(child).second) return base::Fail("专业子级 '" + child + "' 重复");
  if (selected.size() != ProfessionalCategoryChildrenScore.size())
    return base::Fail("专业子级列表与成绩数据数量不匹配");
  for (const auto& [name, score] : ProfessionalCategoryChildrenScore)
    if (!selected.contains(name))
      return base::Fail("成绩数据中的专业子级 '" + name + "' 未在选中列表中");
  // Equal sizes and known names do not prove a full match if a score name occurs twice: children A
  // and B with scores for A and A pass both checks above, and only this loop finds that B has
  // none.
  for (const auto& child : ProfessionalCategoryChildren) {
    const bool scored = std::any_of(ProfessionalCategoryChildrenScore.begin(),
                                    ProfessionalCategoryChildrenScore.end(),
                                    [&](const auto& e) { return e.first == child; });
    if (!scored) return base::Fail("选中的专业子级 '" + child + "' 缺少成绩数据");
  }
  return {};
}

}  // namespace modules::scores
