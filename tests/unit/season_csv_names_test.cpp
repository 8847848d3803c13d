// The names a yearly CSV file may give its columns: JSON keys, column names and the Chinese
// labels of the members' descriptions, each naming one member only; and the subject
// requirements a plan file may hold.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modules/admissions/subject_requirement_text.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "record/csv_record.hpp"

namespace {

namespace adm = modules::admissions;

// Every label of an imported record names one member, and the header the export writes with
// labels reads back member for member.
template <typename T>
void ExpectLabelsNameOneMemberEach() {
  SCOPED_TRACE(std::string(T::TableName()));
  std::map<std::string, std::string> memberOfLabel;
  std::size_t labelled = 0;
  for (const auto* f : record::CsvFields<T>()) {
    const std::string label(record::CsvLabel(*f));
    if (label.empty()) continue;
    ++labelled;
    const auto [it, added] = memberOfLabel.emplace(label, std::string(f->member));
    EXPECT_TRUE(added) << label << " names " << it->second << " and " << f->member;
    EXPECT_EQ(label.find('('), std::string::npos) << label;
  }
  // Only the id and the odd stored-only member go without a label.
  EXPECT_GE(labelled + 3, record::CsvFields<T>().size());

  const auto fields = record::CsvFields<T>();
  const auto header = record::CsvHeader<T>(fields, record::CsvNames::Labels);
  const auto layout = record::CsvLayout<T>::FromHeader(header);
  ASSERT_TRUE(layout.ok()) << layout.error().message;
  EXPECT_EQ(layout->fields(), fields);
}

TEST(SeasonCsvNames, EveryLabelNamesOneMemberAndReadsBack) {
  ExpectLabelsNameOneMemberEach<adm::ZqSchoolMajor>();
  ExpectLabelsNameOneMemberEach<adm::ZqHistoryMajorEnroll>();
  ExpectLabelsNameOneMemberEach<adm::ZqHistoryScoreControlLine>();
  ExpectLabelsNameOneMemberEach<adm::ZqProvinceRule>();
}

TEST(SeasonCsvNames, AHeaderMixesKeysColumnsAndLabels) {
  using Line = adm::ZqHistoryScoreControlLine;
  const auto layout = record::CsvLayout<Line>::FromHeader(
      {"年份", "professional_category", " 科类 ", "batch", "文化控制线", "招生省份"});
  ASSERT_TRUE(layout.ok()) << layout.error().message;
  Line line;
  ASSERT_TRUE(layout->Read({"2026", "美术类", "文科", "本科", "430.5", "江苏"}, line).ok());
  EXPECT_EQ(line.Year, "2026");
  EXPECT_EQ(line.ProfessionalCategory, "美术类");
  EXPECT_EQ(line.Category, "文科");
  EXPECT_DOUBLE_EQ(line.CulturalScore, 430.5);
  EXPECT_EQ(line.ExamProvince, "江苏");
  // A label is matched whole: the description's remark is no name.
  EXPECT_FALSE(record::CsvLayout<Line>::FromHeader({"招生省份(为空: 本省)"}).ok());
  EXPECT_FALSE(record::CsvLayout<Line>::FromHeader({"年份", "year"}).ok()) << "given twice";
}

TEST(SubjectRequirementText, TheEnginesGrammarOnly) {
  for (const char* fine : {"", "不限", " 不限 ", "物理", "物理+化学", "化学或生物",
                           "物理+化学或生物", "思想政治", "物理 + 化学", "历史+地理+政治", "技术"})
    EXPECT_TRUE(adm::CheckSubjectRequirementText("subjectRequirement", fine).ok()) << fine;
  const struct {
    const char* text;
    const char* message;
  } wrong[] = {
      {"物理和化学", "subjectRequirement格式有误(\"物理和化学\"不是科目)"},
      {"物理、化学", "subjectRequirement格式有误(\"物理、化学\"不是科目)"},
      {"物理+", "subjectRequirement格式有误(有空的科目)"},
      {"化学或", "subjectRequirement格式有误(有空的科目)"},
      {"数学", "subjectRequirement格式有误(\"数学\"不是科目)"},
  };
  for (const auto& w : wrong) {
    const auto st = adm::CheckSubjectRequirementText("subjectRequirement", w.text);
    ASSERT_FALSE(st.ok()) << w.text;
    EXPECT_EQ(st.error().message.rfind(w.message, 0), 0u) << st.error().message;
  }
}

}  // namespace
