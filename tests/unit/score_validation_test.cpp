// Score submission: binding presence rules and the validation rules, one row per message.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "modules/scores/save_score_request.hpp"
#include "record/json_value.hpp"

namespace {

using modules::scores::BindSaveScoreRequest;
using modules::scores::SaveScoreRequest;

// Covers the two stages of a score submission: BindSaveScoreRequest turns JSON into a request and
// refuses missing or wrongly typed members, then Validate refuses bad values with the message of
// the first rule broken. The validation tests start from the request built here, which passes as
// it stands, and change a few fields, so that the message can be traced to the change. Validate
// may alter the request it checks, so the table-driven tests build a new one for each case. The
// binding tests replace one piece of text in a full JSON body instead.
SaveScoreRequest ValidFineArts() {
  SaveScoreRequest r;
  r.CognitioPolyclinic = "文科";
  r.SubjectList = {"历史", "地理"};
  r.ProfessionalCategory = "美术类";
  r.ProfessionalScore = 228;
  r.CulturalScore = 480;
  r.EnglishScore = 100;
  r.ChineseScore = 100;
  r.Province = "北京";
  return r;
}

// Sets the category, the list and the scores together because the rules compare them with each
// other. Nothing is checked here, so a case can make them disagree.
void Children(SaveScoreRequest& r, std::string category, std::vector<std::string> children,
              modules::scores::ScoreMap scores) {
  r.ProfessionalCategory = std::move(category);
  r.ProfessionalCategoryChildren = std::move(children);
  r.ProfessionalCategoryChildrenScore = std::move(scores);
}

struct ValidationCase {
  std::string name;
  std::function<void(SaveScoreRequest&)> change;
  std::string message;  // empty: passes
};

TEST(ScoreValidation, EachRuleReportsItsMessage) {
  const std::string kTrack = "考试类型必须是'文科'或'理科'";
  // Many rows break two rules at once. Their expected message then fixes which rule is checked
  // first, so reordering the checks in Validate fails here even if each check still works.
  const std::vector<ValidationCase> cases = {
      {"fine arts, no children", [](auto&) {}, ""},
      {"track 理科", [](auto& r) { r.CognitioPolyclinic = "理科"; }, ""},
      {"track with trailing blank", [](auto& r) { r.CognitioPolyclinic = "文科 "; }, kTrack},
      {"track 物理组", [](auto& r) { r.CognitioPolyclinic = "物理组"; }, kTrack},
      {"performance without children", [](auto& r) { r.ProfessionalCategory = "表演类"; },
       "表演类或音乐类必须至少选一个专业子级"},
      {"music without children", [](auto& r) { r.ProfessionalCategory = "音乐类"; },
       "表演类或音乐类必须至少选一个专业子级"},
      {"four valid electives",
       [](auto& r) {
         r.SubjectList = {"地理", "政治", "历史", "化学"};
       },
       "选考科目有且最多只能传三个值"},
      {"four electives counted before names",
       [](auto& r) {
         // 物理 is not an elective in this system, yet the message is about the count: four subjects
         // are refused before their names are looked at.
         r.SubjectList = {"物理", "政治", "历史", "化学"};
       },
       "选考科目有且最多只能传三个值"},
      {"no electives", [](auto& r) { r.SubjectList.clear(); }, ""},
      {"physics is no elective", [](auto& r) { r.SubjectList = {"物理"}; }, "选考科目参数有误"},
      {"repeated elective",
       [](auto& r) {
         // Repeats are allowed under these rules; the newer track systems below refuse them.
         r.SubjectList = {"历史", "历史", "生物"};
       },
       ""},
      {"score bounds included",
       [](auto& r) {
         r.ProfessionalScore = 300;
         r.CulturalScore = 750;
         r.EnglishScore = 150;
         r.ChineseScore = 150;
       },
       ""},
      {"scores zero",
       [](auto& r) {
         r.ProfessionalScore = 0;
         r.CulturalScore = 0;
         r.EnglishScore = 0;
         r.ChineseScore = 0;
       },
       ""},
      {"professional 300.5",
       [](auto& r) {
         r.ProfessionalScore = 300.5;
         // Also out of range, but the professional score is checked first, so its message is the
         // one expected.
         r.CulturalScore = -1;
       },
       "统考成绩必须在0-300之间"},
      {"cultural 750.1", [](auto& r) { r.CulturalScore = 750.1; }, "文化成绩必须在0-750之间"},
      {"english negative", [](auto& r) { r.EnglishScore = -1; }, "英文成绩必须在0-150之间"},
      {"chinese 151", [](auto& r) { r.ChineseScore = 151; }, "中文成绩必须在0-150之间"},
      {"score map on fine arts",
       [](auto& r) {
         // The name is a known sub-category, so the complaint is that scores came without
         // children. With the unknown 钢琴 below, the name is reported first.
         r.ProfessionalCategoryChildrenScore = {{"服装表演", 80}};
       },
       "未选择专业子级时，成绩数据应为空"},
      {"children of fine arts are dropped, scores stay",
       [](auto& r) {
         // The list is emptied for this category before it is compared, which leaves a score that
         // belongs to no child.
         Children(r, "美术类", {"服装表演"}, {{"服装表演", 80}});
       },
       "未选择专业子级时，成绩数据应为空"},
      {"unknown sub-category before its score",
       [](auto& r) {
         // 500 is out of range as well; the unknown name is reported before any range.
         Children(r, "表演类", {"服装表演"}, {{"钢琴", 500}, {"服装表演", 80}});
       },
       "不支持的专业子级: 钢琴，可选：服装表演、戏剧影视表演、戏剧影视导演"},
      {"unknown music sub-category offers the music ones",
       [](auto& r) {
         Children(r, "音乐类", {"钢琴"}, {{"钢琴", 80}});
       },
       "不支持的专业子级: 钢琴，可选：音乐表演声乐、音乐表演器乐、音乐教育"},
      {"fine arts offers no sub-category",
       [](auto& r) {
         // This category has no sub-categories to offer, so the message ends without the list of
         // choices.
         r.ProfessionalCategoryChildrenScore = {{"钢琴", 80}};
       },
       "不支持的专业子级: 钢琴"},
      {"sub-category score out of range",
       [](auto& r) {
         Children(r, "音乐类", {"音乐教育"}, {{"音乐教育", 300.5}});
       },
       "音乐教育成绩必须在0-300之间"},
      {"vocal and instrumental together",
       [](auto& r) {
         Children(r, "音乐类", {"音乐表演声乐", "音乐表演器乐"},
                  {{"音乐表演声乐", 80}, {"音乐表演器乐", 70}});
       },
       "音乐类子级不可同时选择'音乐表演声乐'和'音乐表演器乐'"},
      {"instrumental scored 0",
       [](auto& r) {
         // A score of 0 counts as not given, and that is reported before the rule against choosing
         // both.
         Children(r, "音乐类", {"音乐表演声乐", "音乐表演器乐"},
                  {{"音乐表演声乐", 80}, {"音乐表演器乐", 0}});
       },
       "音乐表演器乐成绩不能为空"},
      {"listed child without score",
       [](auto& r) {
         // One child and one score, so the counts agree; the refusal comes from looking up the
         // child by its name.
         Children(r, "音乐类", {"音乐教育"}, {{"音乐表演器乐", 80}});
       },
       "音乐教育成绩不能为空"},
      {"children not compared with category",
       [](auto& r) {
         // A music sub-category passes under 表演类: the names are checked against the known
         // sub-categories, not against the chosen category.
         Children(r, "表演类", {"音乐教育"}, {{"音乐教育", 90}});
       },
       ""},
      {"two performance children",
       [](auto& r) {
         Children(r, "表演类", {"服装表演", "戏剧影视导演"},
                  {{"服装表演", 80}, {"戏剧影视导演", 85}});
       },
       ""},
      {"children without scores", [](auto& r) { Children(r, "表演类", {"服装表演"}, {}); },
       "专业子级列表与成绩数据数量不匹配"},
      {"duplicate child",
       [](auto& r) {
         // Two children and one score would also fail the count, but the duplicate is reported
         // first.
         Children(r, "音乐类", {"音乐教育", "音乐教育"}, {{"音乐教育", 90}});
       },
       "专业子级 '音乐教育' 重复"},
      {"more scores than children",
       [](auto& r) {
         Children(r, "音乐类", {"音乐教育"}, {{"音乐教育", 90}, {"音乐表演器乐", 80}});
       },
       "专业子级列表与成绩数据数量不匹配"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because Validate can empty the list of children.
    auto req = ValidFineArts();
    c.change(req);
    const auto st = req.Validate();
    if (c.message.empty()) {
      EXPECT_TRUE(st.ok()) << st.error().message;
    } else {
      // Stops the test here on an unexpected pass, as the next line reads an error that would not
      // exist.
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().message, c.message);
    }
  }
}

// Each track system's tracks and electives, with the message of the first rule a case breaks;
// the rules after them (scores ...) are those of the old tracks.
TEST(ScoreValidation, TracksAndElectivesFollowTheProvincesTrackSystem) {
  const std::string kOld = "考试类型必须是'文科'或'理科'";
  const std::string kTrack312 = "考试类型必须是'物理类'或'历史类'";
  const std::string kTwo = "选考科目必须是化学、生物、政治、地理中的两门";
  const std::string kTrack33 = "考试类型必须是'综合'";
  const std::string kThree = "选考科目必须是物理、化学、生物、政治、历史、地理中的三门";
  const std::string kThreeWithTechnology =
      "选考科目必须是物理、化学、生物、政治、历史、地理、技术中的三门";
  struct Case {
    const char* system;
    std::string track;
    std::vector<std::string> subjects;
    std::string province;
    std::string message;  // empty: passes
  };
  // An unknown system such as "4+2" falls back to the 文理 rules and their message. Those accept a
  // single elective, while 3+1+2 wants exactly two and 3+3 exactly three. 政治 and 思想政治 are one
  // subject under two names, so giving both counts as a repeat. Under 3+1+2 neither 物理 nor 历史 can
  // be an elective, whichever track is chosen.
  const std::vector<Case> cases = {
      // 文理, also for a track system no rule names: today's rules.
      {"文理", "文科", {"历史", "地理"}, "北京", ""},
      {"文理", "物理类", {"化学", "生物"}, "北京", kOld},
      {"", "理科", {"化学"}, "北京", ""},
      {"4+2", "综合", {"化学"}, "北京", kOld},
      {"文理", "文科", {"物理"}, "北京", "选考科目参数有误"},
      // 3+1+2: the 首选 subject is the track, two different 再选 subjects.
      {"3+1+2", "物理类", {"化学", "生物"}, "江苏", ""},
      {"3+1+2", "历史类", {"思想政治", "地理"}, "江苏", ""},
      {"3+1+2", "历史类", {"政治", "地理"}, "江苏", ""},
      {"3+1+2", "文科", {"化学", "生物"}, "江苏", kTrack312},
      {"3+1+2", "综合", {"化学", "生物"}, "江苏", kTrack312},
      {"3+1+2", "物理类", {"物理", "化学"}, "江苏", kTwo},
      {"3+1+2", "历史类", {"历史", "地理"}, "江苏", kTwo},
      {"3+1+2", "物理类", {"化学"}, "江苏", kTwo},
      {"3+1+2", "物理类", {"化学", "生物", "地理"}, "江苏", kTwo},
      {"3+1+2", "物理类", {"化学", "化学"}, "江苏", kTwo},
      {"3+1+2", "物理类", {"政治", "思想政治"}, "江苏", kTwo},
      {"3+1+2", "物理类", {"化学", "技术"}, "江苏", kTwo},
      // 3+3: "综合" and three different subjects; 技术 only in 浙江.
      {"3+3", "综合", {"物理", "化学", "生物"}, "山东", ""},
      {"3+3", "综合", {"历史", "思想政治", "地理"}, "山东", ""},
      {"3+3", "物理类", {"物理", "化学", "生物"}, "山东", kTrack33},
      {"3+3", "综合", {"物理", "化学"}, "山东", kThree},
      {"3+3", "综合", {"物理", "化学", "生物", "地理"}, "山东", kThree},
      {"3+3", "综合", {"物理", "物理", "生物"}, "山东", kThree},
      {"3+3", "综合", {"物理", "化学", "技术"}, "山东", kThree},
      {"3+3", "综合", {"物理", "化学", "技术"}, "浙江", ""},
      {"3+3", "综合", {"物理", "化学", "音乐"}, "浙江", kThreeWithTechnology},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + c.track + " " + c.province);
    auto req = ValidFineArts();
    req.CognitioPolyclinic = c.track;
    req.SubjectList = c.subjects;
    // The province matters for 技术 under 3+3: 浙江 accepts it and names it in the refusal, 山东 does
    // neither.
    req.Province = c.province;
    const auto st = req.Validate(c.system);
    if (c.message.empty()) {
      EXPECT_TRUE(st.ok()) << st.error().message;
    } else {
      ASSERT_FALSE(st.ok());
      EXPECT_EQ(st.error().message, c.message);
    }
  }
}

// The new tracks keep the order of the rules: the track first, then the sub-categories, then
// the electives, then the scores.
TEST(ScoreValidation, NewTrackSystemsKeepTheOrderOfTheRules) {
  // The track is valid for 3+1+2, but the missing children, the elective and the cultural score
  // are all wrong. Each repair below uncovers the message of the next rule.
  auto req = ValidFineArts();
  req.CognitioPolyclinic = "物理类";
  req.SubjectList = {"物理"};
  req.ProfessionalCategory = "表演类";
  req.CulturalScore = 900;
  EXPECT_EQ(req.Validate("3+1+2").error().message, "表演类或音乐类必须至少选一个专业子级");
  req.ProfessionalCategory = "美术类";
  EXPECT_EQ(req.Validate("3+1+2").error().message, "选考科目必须是化学、生物、政治、地理中的两门");
  req.SubjectList = {"化学", "地理"};
  EXPECT_EQ(req.Validate("3+1+2").error().message, "文化成绩必须在0-750之间");
}

TEST(ScoreValidation, FineArtsChildrenStayEmptiedAfterFailure) {
  auto req = ValidFineArts();
  Children(req, "美术类", {"服装表演"}, {{"服装表演", 80}});
  req.CulturalScore = 900;
  // The leftover child score would be refused too; the range of the cultural score is checked
  // before it.
  EXPECT_EQ(req.Validate().error().message, "文化成绩必须在0-750之间");
  // The list was emptied before the failing rule was reached and is not restored, so a caller sees
  // the changed request even after an error. The scores are left as they came.
  EXPECT_TRUE(req.ProfessionalCategoryChildren.empty());
  EXPECT_EQ(req.ProfessionalCategoryChildrenScore.size(), 1u);
}

TEST(ScoreValidation, IsValidScoreIncludesBothEnds) {
  EXPECT_TRUE(modules::scores::isValidScore(0, 150));
  EXPECT_TRUE(modules::scores::isValidScore(150, 150));
  EXPECT_FALSE(modules::scores::isValidScore(-0.01, 150));
  EXPECT_FALSE(modules::scores::isValidScore(150.01, 150));
  // NaN is neither below 0 nor above 150, so a check written as those two refusals would let it
  // through. The score has to be shown to lie inside the range.
  EXPECT_FALSE(modules::scores::isValidScore(std::nan(""), 150));
}

// CulturalScore is 0 here and binds, so a number counts as present by its key and not by its
// value. The unknown key Extra is ignored. The cases in PresenceRules search for pieces of this
// text, so its spacing has to stay in step with them.
constexpr const char* kFullBody = R"({
  "CognitioPolyclinic": "文科", "SubjectList": ["历史"], "ProfessionalCategory": "音乐类",
  "ProfessionalCategoryChildren": ["音乐教育", "音乐表演声乐"],
  "ProfessionalCategoryChildrenScore": {"音乐教育": 88, "音乐表演声乐": 70.5},
  "ProfessionalScore": 228, "CulturalScore": 0, "EnglishScore": 99.5, "ChineseScore": 101,
  "Province": "北京", "CreateBy": "someone-else", "Extra": true})";

// Replaces `from` by `to` once in the full body.
std::string Body(const std::string& from = {}, const std::string& to = {}) {
  std::string body = kFullBody;
  // Without this test an empty `from` would be found at position 0 and `to` would be put in front
  // of the body.
  if (!from.empty()) {
    const auto pos = body.find(from);
    // Reports which text was not found. It does not stop the function, and the replace below then
    // throws for a position past the end.
    EXPECT_NE(pos, std::string::npos) << from;
    body.replace(pos, from.size(), to);
  }
  return body;
}

TEST(ScoreBinding, ReadsEveryFieldAndKeepsScoreOrder) {
  auto json = record::ParseJson(Body());
  ASSERT_TRUE(json.ok());
  auto req = BindSaveScoreRequest(*json);
  ASSERT_TRUE(req.ok()) << req.error().message;
  EXPECT_EQ(req->CognitioPolyclinic, "文科");
  EXPECT_EQ(req->SubjectList, std::vector<std::string>{"历史"});
  EXPECT_EQ(req->ProfessionalCategory, "音乐类");
  EXPECT_EQ(req->ProfessionalCategoryChildren,
            (std::vector<std::string>{"音乐教育", "音乐表演声乐"}));
  // Lists the pairs in the order of the body, with the fraction of 70.5 kept.
  const modules::scores::ScoreMap expected = {{"音乐教育", 88}, {"音乐表演声乐", 70.5}};
  EXPECT_EQ(req->ProfessionalCategoryChildrenScore, expected);
  EXPECT_EQ(req->ProfessionalScore, 228);
  EXPECT_EQ(req->CulturalScore, 0);
  EXPECT_EQ(req->EnglishScore, 99.5);
  EXPECT_EQ(req->ChineseScore, 101);
  EXPECT_EQ(req->Province, "北京");
  EXPECT_EQ(req->CreateBy, "");  // never taken from the body
}

TEST(ScoreBinding, PresenceRules) {
  struct Case {
    std::string name, from, to;
    bool ok;
  };
  // A missing key and a null are both refused, and so are an empty track and an empty province. An
  // empty list or map is a value and binds; whether it is acceptable is left to Validate. Where a
  // row removes a key, `from` includes the comma after it, so the body stays valid JSON.
  const std::vector<Case> cases = {
      {"keys ignore letter case", R"("CulturalScore")", R"("culturalSCORE")", true},
      {"cultural missing", R"("CulturalScore": 0,)", "", false},
      {"cultural null", R"("CulturalScore": 0)", R"("CulturalScore": null)", false},
      {"number as text", R"("ProfessionalScore": 228)", R"("ProfessionalScore": "228")", false},
      {"empty track", R"("CognitioPolyclinic": "文科")", R"("CognitioPolyclinic": "")", false},
      {"empty province", R"("Province": "北京")", R"("Province": "")", false},
      {"empty subject list", R"(["历史"])", "[]", true},
      {"null subject list", R"(["历史"])", "null", false},
      {"missing children", R"("ProfessionalCategoryChildren": ["音乐教育", "音乐表演声乐"],)", "",
       false},
      {"empty score map", R"({"音乐教育": 88, "音乐表演声乐": 70.5})", "{}", true},
      {"null score map", R"({"音乐教育": 88, "音乐表演声乐": 70.5})", "null", false},
      {"score map with text", R"("音乐教育": 88)", R"("音乐教育": "88")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto json = record::ParseJson(Body(c.from, c.to));
    // Shows that the changed body still parses, so the result below is the answer of the binding
    // alone.
    ASSERT_TRUE(json.ok());
    EXPECT_EQ(BindSaveScoreRequest(*json).ok(), c.ok);
  }
  // Valid JSON that is not an object has to come back as an error too.
  auto array = record::ParseJson("[]");
  ASSERT_TRUE(array.ok());
  EXPECT_FALSE(BindSaveScoreRequest(*array).ok());
}

}  // namespace
