// Conversions between the score submission, the stored record and its view, and the view's JSON.
#include <gtest/gtest.h>

#include "modules/scores/user_score_service.hpp"
#include "modules/scores/user_score_vo.hpp"

namespace {

using modules::scores::UserScoreService;

// Follows one submission through convertDtoToEntity, the fields set on the record by hand,
// convertEntityToVo and ToJson, so a member lost at any step shows in the final JSON.
TEST(UserScoreView, SubmissionToRecordToView) {
  modules::scores::SaveScoreRequest req;
  req.CognitioPolyclinic = "理科";
  req.SubjectList = {"历史", "地理"};
  req.ProfessionalCategory = "音乐类";
  req.ProfessionalCategoryChildren = {"音乐教育", "服装表演"};
  // The scores are keyed by sub-category name, in another order than the list above, so they must
  // be matched by name and not by position.
  req.ProfessionalCategoryChildrenScore = {{"服装表演", 0}, {"音乐教育", 88}};
  req.ProfessionalScore = 228;
  req.CulturalScore = 480.5;
  req.EnglishScore = 99;
  req.ChineseScore = 101;
  req.Province = "河北";
  req.CreateBy = "user-1";

  auto rec = UserScoreService::convertDtoToEntity(req);
  EXPECT_EQ(rec.State, "1");
  // The record keeps each list as one comma-joined text; the view splits it again, so 历史,地理 comes
  // back as two subjects.
  EXPECT_EQ(rec.Subjects, "历史,地理");
  EXPECT_EQ(rec.ProfessionalCategoryChildren, "音乐教育,服装表演");
  EXPECT_EQ(rec.Yyjy, 88);
  // The 88 for 音乐教育 belongs in Yyjy alone. The sum of the other five fields shows that it was not
  // written to one of them as well, and that 服装表演 with its 0 adds nothing.
  EXPECT_EQ(rec.Fzby + rec.Yybysy + rec.Yybyqy + rec.Xjysdy + rec.Xjysby, 0);
  EXPECT_EQ(rec.CreateBy, "user-1");
  EXPECT_EQ(rec.CulturalScore, 480.5);

  // The submission carries none of the values set from here to CreateTime, so the test fills them
  // in before the record is turned into a view.
  rec.ID = "42";
  rec.Type = "1";
  rec.EducationalLevel = "1";
  rec.CalculationTableName = "zq_calculation_major_2025_2";
  rec.CompositeScore = 526.75;
  rec.Ranking = 1234;
  rec.CreateTime = record::Time::FromUnixMillis(1767225600000);  // 2026-01-01 08:00 in Shanghai
  const auto view = UserScoreService::convertEntityToVo(rec);
  EXPECT_EQ(view.SubjectList, (std::vector<std::string>{"历史", "地理"}));
  // A listed sub-category scored 0 is left out of the map.
  EXPECT_EQ(
      modules::scores::ToJson(view),
      R"({"id":"42","type":"1","educationalLevel":"1","cognitioPolyclinic":"理科",)"
      R"("subjectList":["历史","地理"],"professionalCategory":"音乐类",)"
      R"("professionalCategoryChildren":["音乐教育","服装表演"],)"
      R"("professionalCategoryChildrenScore":{"音乐教育":88},"professionalScore":228,)"
      R"("culturalScore":480.5,"englishScore":99,"chineseScore":101,"province":"河北",)"
      R"("state":"1","calculationTableName":"zq_calculation_major_2025_2","compositeScore":526.75,)"
      R"("ranking":1234,"equivalentScores":{},"createTime":"2026-01-01T08:00:00+08:00"})");
}

TEST(UserScoreView, EmptyListsAndMapStayPresent) {
  // A default record holds empty texts for its lists. Splitting one must give no elements, not a
  // single empty one, or the JSON would show [""] instead of [].
  const auto view = UserScoreService::convertEntityToVo(modules::admissions::ZqUserScore{});
  const auto json = modules::scores::ToJson(view);
  EXPECT_NE(json.find(R"("subjectList":[])"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("professionalCategoryChildren":[])"), std::string::npos) << json;
  // With no sub-category listed the map is still written, as {} and not as null or a missing key.
  EXPECT_NE(json.find(R"("professionalCategoryChildrenScore":{})"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("compositeScore":0)"), std::string::npos) << json;  // no rule
  // No rank table: the rank is unknown and there are no equivalent scores.
  EXPECT_NE(json.find(R"("ranking":0,"equivalentScores":{})"), std::string::npos) << json;
  // An unset time is written as the first moment of year 1 in UTC, with Z, whereas the set time in
  // the test above carries +08:00.
  EXPECT_NE(json.find(R"("createTime":"0001-01-01T00:00:00Z")"), std::string::npos) << json;
}

}  // namespace
