/*
 * Serves the recommended-major list, its filter values and its export to the logged-in student,
 * and supplies the filter declarations and parsing that other routes reuse. A handler reads its
 * parameters, asks StudentMajorList for the data, and answers 400 for a bad parameter or 500 for a
 * failed lookup. List and Export build their query the same way and part only in paging and output
 * format. The names declared in ListFilterParams and those read in ReadListFilters must be changed
 * together.
 */
#include "modules/recommend/user_major_controller.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/column_lengths.hpp"
#include "common/context.hpp"
#include "common/paging.hpp"
#include "common/response.hpp"
#include "common/table_download.hpp"
#include "docs/models.hpp"
#include "modules/recommend/major_export_table.hpp"
#include "modules/recommend/probability_docs.hpp"
#include "modules/recommend/recommend_params.hpp"
#include "modules/recommend/recommend_query.hpp"
#include "modules/recommend/user_major_dto.hpp"
#include "record/codec.hpp"
#include "record/text_length.hpp"
#include "record/time.hpp"
#include "web/binding.hpp"

namespace modules::recommend {

namespace {

constexpr const char* kTag = "用户专业";
// Why the list, its filters and its export fail without an active score.
constexpr const char* kNoActiveScore = "未找到激活的成绩记录";

// One year of a major's history and one listed major, as the demo data could show them.
constexpr const char* kHistoryExample =
    R"({"year":"2025","enrollmentCode":"1001","enrollmentCount":12,)"
    R"("rulesEnrollProbability":"文过专排","probabilityOperator":"文*0+专*1",)"
    R"("admissionLine":231.5,"controlLine":200})";
constexpr const char* kMajorExample =
    R"({"schoolCode":"1001","schoolName":"华东美术学院","majorCode":"01","majorName":"绘画",)"
    R"("majorType":"美术类","majorTypeChild":"美术学","planNum":30,"mainSubjects":"",)"
    R"("limitation":"","chineseScoreLimitation":0,"englishScoreLimitation":0,)"
    R"("culturalScoreLimitation":0,"professionalScoreLimitation":0,"enrollmentCode":"1001",)"
    R"("tuition":"12000","detail":"","category":"文科","batch":"本科","rulesEnrollProbability":"文过专排",)"
    R"("probabilityOperator":"文*0+专*1","rulesEnrollProbabilitySx":"","kslx":"","state":"1",)"
    R"("historyMajorEnrollMap":{"2024":{"year":"2024","enrollmentCode":"1001","enrollmentCount":10,)"
    R"("rulesEnrollProbability":"文过专排","probabilityOperator":"文*0+专*1","admissionLine":226,)"
    R"("controlLine":198},"2025":{"year":"2025","enrollmentCode":"1001","enrollmentCount":12,)"
    R"("rulesEnrollProbability":"文过专排","probabilityOperator":"文*0+专*1",)"
    R"("admissionLine":231.5,"controlLine":200}},"enrollProbability":78.5,"studentScore":228,"province":"江苏","schoolNature":"公办",)"
    R"("institutionType":"艺术类","schoolIcon":"","probabilityKnown":true,"probabilityReason":null,)"
    R"("band":"较稳妥","ruleUsed":"文过专排","operatorUsed":"文*0+专*1","probabilityModel":"line",)"
    R"("observedRate":0.82,"observedNote":"过去回测中，该档位的预测有 82% 被录取（120 个样本）"})";

// The examples are filed under the model names taken from each Describe(), so renaming a model
// there keeps its example attached.
void RegisterExamples() {
  docs::RegisterModelExample(std::string(engine::ZqHistoryMajorEnrollDTO::Describe().model),
                             kHistoryExample);
  docs::RegisterModelExample(std::string(recommend::UserMajorDTO::Describe().model), kMajorExample);
  DescribeProbabilityKeys(recommend::UserMajorDTO::Describe().model);
}

// Copies the views into owned strings, the element type the parameter builder's lists are made of
// here.
std::vector<std::string> Words(std::span<const std::string_view> words) {
  return {words.begin(), words.end()};
}

}  // namespace

std::vector<web::Param> ListFilterParams() {
  namespace rec = recommend;
  // No example values: the documentation UI fills a parameter's example into "Try it out", and
  // filters filled in together would narrow any student's list to nothing. The descriptions and
  // enumerations say what each takes.
  const auto param = [](std::string name, std::string description) {
    return web::QueryParam<std::string>(std::move(name), std::move(description));
  };
  // The documented choices come from the shared word lists rather than from literals. The word for
  // an unknown probability is no band, so it is kept apart from kBandWords and has to be appended.
  auto bands = Words(rec::kBandWords);
  bands.emplace_back(rec::kUnknownBandWord);
  return {
      param("keyword", "专业名称或院校名称关键词，如 美术"),
      param("batch", "录取批次（比较时忽略“批”字：本科批即本科），如 本科"),
      param("probability",
            "录取概率档位：难录取、可冲击、较稳妥、可保底（按存储的概率），或无法评估（概率未经评估"
            "的专业）")
          .oneOf(std::move(bands)),
      param("province", "院校省份，逗号分隔表示任一，如 江苏,浙江"),
      param("schoolNature", "办学性质，逗号分隔表示任一，如 公办"),
      param("institutionType", "院校类型，逗号分隔表示任一，如 艺术类"),
      param("majorTypeChild", "专业子类，逗号分隔表示任一，如 美术学"),
      param("sort", "排序字段（默认 probability）").oneOf(Words(rec::kSortValues)),
      param("order", "排序方向（probability、planNum 默认 desc，schoolCode 默认 asc）")
          .oneOf(Words(rec::kOrderValues)),
  };
}

// The note on the enrolment code comes from the caller, since each operation treats that code its
// own way; it is the one code left optional.
std::vector<web::Param> MajorCodeParams(std::string enrollmentNote) {
  const auto code = [](std::string name, std::string description, std::string example) {
    return web::QueryParam<std::string>(std::move(name), std::move(description))
        .example(std::move(example));
  };
  return {code("schoolCode", "院校代码", "3563").required(),
          code("majorCode", "专业代码", "130406").required(),
          code("enrollmentCode", std::move(enrollmentNote), "356369")};
}

namespace {

// 推荐专业-2026-12-15: the day in the database's zone (Asia/Shanghai), like every stored time.
std::string ExportFileStem() {
  // The stored time text begins with the date, and its first ten characters are the four-digit
  // year, two-digit month and day, and two hyphens.
  return "推荐专业-" + record::Time::Now().toDbText().substr(0, 10);
}

// The query record keeps int page numbers; larger texts saturate instead of wrapping.
int ToInt(long long v) {
  // The clamp has to come before the cast: 5000000000 becomes 2147483647, while casting it
  // directly would give 705032704, a plausible but wrong page.
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// Returns nothing on success and the message of the first bad parameter otherwise. The order is
// sort, order, probability, then the lengths, so a request with several mistakes hears of one. On
// failure `query` may be partly filled, and callers must drop it, as the handlers here do by
// returning at once.
std::optional<std::string> ReadListFilters(web::Context& c, recommend::RecommendQuery& query) {
  namespace rec = recommend;
  const auto sort = rec::ParseSortKey(c.query("sort"));
  if (!sort) return "参数错误: sort";
  // Optional, so that a direction the client did not give stays distinct from both asc and desc.
  // The default then depends on the sort field: by the parameter's description, descending for
  // probability and planNum, ascending for schoolCode.
  std::optional<bool> ascending;
  if (!rec::ParseOrder(c.query("order"), ascending)) return "参数错误: order";
  query.Sort = *sort;
  query.Ascending = ascending;
  query.Keyword = c.query("keyword");
  query.Batch = c.query("batch");
  query.Probability = c.query("probability");
  // This filter takes a fixed set of words, so it needs no row in the length table below, and
  // neither do sort and order. A new free-text filter does need one.
  if (!rec::IsProbabilityFilter(query.Probability)) return "参数错误: probability";
  query.Provinces = rec::SplitAnyOf(c.query("province"));
  query.SchoolNatures = rec::SplitAnyOf(c.query("schoolNature"));
  query.InstitutionTypes = rec::SplitAnyOf(c.query("institutionType"));
  query.MajorTypeChildren = rec::SplitAnyOf(c.query("majorTypeChild"));
  // A value longer than the column it is compared with matches nothing; refused before any work,
  // so a client cannot make the service keep or log texts of any length.
  const struct {
    const char* name;
    std::vector<std::string> values;
    std::string_view table;
    std::string_view column;
  } bounded[] = {
      {"keyword", {query.Keyword}, "zq_school_major", "major_name"},
      {"batch", {query.Batch}, "zq_school_major", "batch"},
      {"province", query.Provinces, "zq_school", "province"},
      {"schoolNature", query.SchoolNatures, "zq_school", "school_nature"},
      {"institutionType", query.InstitutionTypes, "zq_school", "institution_type"},
      {"majorTypeChild", query.MajorTypeChildren, "zq_school_major", "major_type_child"},
  };
  for (const auto& b : bounded) {
    const auto length = common::ColumnLengthOf(b.table, b.column);
    // A column whose length is unknown or given as 0 sets no bound, so its filter passes
    // unchecked.
    if (!length || length->chars == 0) continue;
    // Lengths are compared in code points, not bytes: "美术" counts as 2, though it takes 6 bytes in
    // UTF-8. Comma-separated filters are checked value by value, so "江苏,浙江" is two values of 2 and
    // not one of 5. A value exactly as long as the column still passes.
    for (const auto& value : b.values)
      if (record::CountCodePoints(value) > length->chars) return std::string("参数错误: ") + b.name;
  }
  return std::nullopt;
}

// The handlers capture `this`, so the controller must stay alive, at the same address, for as long
// as the router can call them.
void UserMajorController::RegisterRoutes(web::RouterGroup& api) {
  RegisterExamples();
  auto group = api.group("/user/major");
  group.add(web::Route::Get("/list")
                .doc(kTag, "获取推荐专业列表")
                .params(common::PagingParams("每页数量（最多100）"))
                .params(ListFilterParams())
                .answer<recommend::UserMajorPage>()
                .error(400, "参数错误: sort")
                .error(500, kNoActiveScore)
                .handle([this](web::Context& c) { List(c); }));
  group.add(web::Route::Get("/filters")
                .doc(kTag, "获取推荐专业筛选项")
                .answer<recommend::MajorFilterOptions>()
                .error(500, kNoActiveScore)
                .handle([this](web::Context& c) { Filters(c); }));
  group.add(web::Route::Get("/export")
                .doc(kTag, "导出推荐专业列表")
                .param(web::QueryParam<std::string>("format", "文件格式")
                           .defaultsTo("csv")
                           .oneOf({"csv", "xlsx"})
                           .example("xlsx"))
                .params(ListFilterParams())
                .download({"text/csv",
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"})
                .error(400, "参数错误: format")
                .error(500, kNoActiveScore)
                .handle([this](web::Context& c) { Export(c); }));
}

void UserMajorController::List(web::Context& c) {
  const auto paging = common::ReadPaging(c);
  recommend::RecommendQuery query;
  if (auto bad = ReadListFilters(c, query)) return common::Error(c, 400, *bad);
  // Only the query gets the saturated numbers. A page of 5000000000 is looked up as 2147483647 and
  // still echoed as 5000000000 from `paging`.
  query.Page = ToInt(paging.page);
  query.Size = ToInt(paging.size);
  // "page" and "size" go back as the client sent them, before the query's bounds.
  const auto answer = [&c, &paging](recommend::RecommendMajorPage&& result) {
    // Taken before `result` is moved into ListOf, so that the answer does not read from a page
    // already given away.
    const std::int64_t total = result.Total;
    common::Success(c, recommend::UserMajorPage{recommend::ListOf(std::move(result)), total,
                                                paging.page, paging.size});
  };
  auto result = list_.ListForStudent(common::GetLoginUserID(c), std::move(query));
  // Having no active score arrives here as an error too, which is why the route declares a 500 for
  // it.
  if (!result) return common::Error(c, 500, result.error());
  answer(std::move(*result));
}

// Reads no filters from the request: the options depend on the student's active score alone, and
// do not narrow as the client picks filters.
void UserMajorController::Filters(web::Context& c) {
  auto options = list_.FiltersForStudent(common::GetLoginUserID(c));
  if (!options) return common::Error(c, 500, options.error());
  // The options are turned into JSON text here and passed on as RawJson, so that the text goes
  // into the answer as JSON and not as a quoted string.
  common::Success(c, common::RawJson{record::ToJson(*options)});
}

void UserMajorController::Export(web::Context& c) {
  namespace te = common::table_export;
  // The format is read first, so a bad one is refused before any filter is parsed or any row is
  // queried.
  const auto format = te::ReadFormat(c);
  // Nothing is answered here, unlike the failures below: ReadFormat holds the context, and the
  // reply to a bad format is left to it.
  if (!format) return;
  recommend::RecommendQuery query;
  if (auto bad = ReadListFilters(c, query)) return common::Error(c, 400, *bad);
  // Takes the place of paging, so Page and Size are left unset and the file holds more than one
  // page of the list.
  query.AllRows = true;
  auto result = list_.ListForStudent(common::GetLoginUserID(c), std::move(query));
  if (!result) return common::Error(c, 500, result.error());
  // The rows are moved into the table, so `result` has none left after this. The history years are
  // passed separately, not worked out from the rows.
  const auto table =
      recommend::MajorExportTable(std::move(result->Rows), recommend::ListHistoryYears());
  te::SendDownload(c, *format, table, ExportFileStem(), "推荐专业");
}

std::unique_ptr<UserMajorController> NewUserMajorController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores) {
  return std::make_unique<UserMajorController>(
      recommend::StudentMajorList(std::move(scores), recommend::MajorRecommender(db)));
}

// Makes a score service of its own, and the active scores it remembers are not shared with another
// one. Where the process already has a service, use the overload above.
std::unique_ptr<UserMajorController> NewUserMajorController(db::Database& db, cache::Redis& redis) {
  return NewUserMajorController(
      db, std::make_shared<const scores::UserScoreService>(scores::NewUserScoreService(db, redis)));
}

}  // namespace modules::recommend
