#include "modules/recommend/user_major_controller.hpp"

#include <algorithm>
#include <climits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/context.hpp"
#include "common/response.hpp"
#include "common/table_download.hpp"
#include "docs/models.hpp"
#include "modules/recommend/major_export_table.hpp"
#include "modules/recommend/recommend_params.hpp"
#include "modules/recommend/recommend_query.hpp"
#include "modules/recommend/user_major_dto.hpp"
#include "record/codec.hpp"
#include "record/json_value.hpp"
#include "record/time.hpp"
#include "web/binding.hpp"
#include "web/route_doc.hpp"

namespace modules::recommend {

namespace {

constexpr const char* kTag = "用户专业";
constexpr const char* kListModel = "controller.UserMajorList";
constexpr const char* kPageModel = "controller.UserMajorPage";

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
    R"("band":"较稳妥","ruleUsed":"文过专排","operatorUsed":"文*0+专*1"})";

void RegisterModels() {
  docs::RegisterRecordModel<engine::ZqHistoryMajorEnrollDTO>();
  docs::RegisterRecordModel<recommend::UserMajorDTO>();
  docs::RegisterModelExample("dto.ZqHistoryMajorEnrollDTO", kHistoryExample);
  docs::RegisterModelExample("dto.UserMajorDTO", kMajorExample);
  docs::RegisterRecordModel<recommend::ProbabilityCountDTO>();
  docs::RegisterRecordModel<recommend::FilterValueCount>();
  docs::RegisterRecordModel<recommend::MajorFilterOptions>();
  docs::RegisterModel(
      kListModel,
      R"({"type":"object","properties":{)"
      R"("items":{"type":"array","items":{"$ref":"#/definitions/dto.UserMajorDTO"}},)"
      R"("probCount":{"$ref":"#/definitions/dto.ProbabilityCountDTO"},)"
      R"("total":{"type":"integer"},)"
      R"("notice":{"type":"string","x-nullable":true,)"
      R"("description":"成绩的专业类别没有招生计划时为“当前没有该专业类别的招生计划”，否则为 null"}}})");
  docs::RegisterModel(kPageModel, R"({"type":"object","properties":{)"
                                  R"("list":{"$ref":"#/definitions/controller.UserMajorList"},)"
                                  R"("total":{"type":"integer"},"page":{"type":"integer"},)"
                                  R"("size":{"type":"integer"}}})");
}

const std::vector<int> kErrorStatuses = {400, 401, 403, 429, 500, 503};

std::vector<std::string> Words(std::span<const std::string_view> words) {
  return {words.begin(), words.end()};
}

}  // namespace

std::vector<web::ParamDoc> ListFilterParams() {
  namespace rec = recommend;
  const auto param = [](std::string name, std::string description, std::string example) {
    web::ParamDoc p{std::move(name), "query", "string", false, "", std::move(description)};
    p.example = std::move(example);
    return p;
  };
  std::vector<web::ParamDoc> params = {
      param("keyword", "专业名称或院校名称关键词", "美术"),
      param("batch", "录取批次（比较时忽略“批”字：本科批即本科）", "本科"),
      param("probability",
            "录取概率档位：难录取、可冲击、较稳妥、可保底（按存储的概率），或无法评估（概率未经评估"
            "的专业）",
            "较稳妥"),
      param("province", "院校省份，逗号分隔表示任一", "江苏,浙江"),
      param("schoolNature", "办学性质，逗号分隔表示任一", "公办"),
      param("institutionType", "院校类型，逗号分隔表示任一", "艺术类"),
      param("majorTypeChild", "专业子类，逗号分隔表示任一", "美术学"),
      param("sort", "排序字段（默认 probability）", "planNum"),
      param("order", "排序方向（probability、planNum 默认 desc，schoolCode 默认 asc）", "asc"),
  };
  params[2].enumValues = Words(rec::kBandWords);
  params[2].enumValues.emplace_back(rec::kUnknownBandWord);
  params[7].enumValues = Words(rec::kSortValues);
  params[8].enumValues = Words(rec::kOrderValues);
  return params;
}

namespace {

web::RouteDoc ListDoc() {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = "获取推荐专业列表";
  doc.params = {
      {"page", "query", "integer", false, "1", "页码"},
      {"size", "query", "integer", false, "10", "每页数量（最多100）"},
  };
  const auto filters = ListFilterParams();
  doc.params.insert(doc.params.end(), filters.begin(), filters.end());
  doc.responseModel = kPageModel;
  doc.errorStatuses = kErrorStatuses;
  doc.errorMessages = {{400, "参数错误: sort"}, {500, "未找到激活的成绩记录"}};
  return doc;
}

web::RouteDoc FiltersDoc() {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = "获取推荐专业筛选项";
  doc.responseModel = "dto.MajorFilterOptions";
  doc.errorStatuses = {401, 403, 429, 500, 503};
  doc.errorMessages = {{500, "未找到激活的成绩记录"}};
  return doc;
}

web::RouteDoc ExportDoc() {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = "导出推荐专业列表";
  web::ParamDoc format{"format", "query", "string", false, "csv", "文件格式"};
  format.enumValues = {"csv", "xlsx"};
  format.example = "xlsx";
  doc.params = {std::move(format)};
  const auto filters = ListFilterParams();
  doc.params.insert(doc.params.end(), filters.begin(), filters.end());
  doc.produces = {"text/csv", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"};
  doc.errorStatuses = kErrorStatuses;
  doc.errorMessages = {{400, "参数错误: format"}, {500, "未找到激活的成绩记录"}};
  return doc;
}

// 推荐专业-2026-12-15: the day in the database's zone (Asia/Shanghai), like every stored time.
std::string ExportFileStem() {
  return "推荐专业-" + record::Time::Now().toDbText().substr(0, 10);
}

// The query record keeps int page numbers; larger texts saturate instead of wrapping.
int ToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The list reads the rows of this score.
void SetScore(recommend::RecommendQuery& query, const scores::UserScoreVO& score) {
  query.ScoreID = score.ID;
  query.ProfessionalCategory = score.ProfessionalCategory;
  query.CalculationTableName = score.CalculationTableName;
}

}  // namespace

std::string ListJson(const recommend::RecommendMajorPage& page) {
  std::string out = R"({"items":)";
  out += page.Rows.empty() ? "null" : recommend::ToJson(page.Rows);
  out += R"(,"probCount":)" + record::ToJson(page.ProbCount);
  out += R"(,"total":)" + std::to_string(page.Total);
  out += R"(,"notice":)";
  if (page.Notice.empty()) {
    out += "null";
  } else {
    record::AppendJsonString(out, page.Notice);
  }
  out += "}";
  return out;
}

std::optional<std::string> ReadListFilters(web::Context& c, recommend::RecommendQuery& query) {
  namespace rec = recommend;
  const auto sort = rec::ParseSortKey(c.query("sort"));
  if (!sort) return "参数错误: sort";
  std::optional<bool> ascending;
  if (!rec::ParseOrder(c.query("order"), ascending)) return "参数错误: order";
  query.Sort = *sort;
  query.Ascending = ascending;
  query.Keyword = c.query("keyword");
  query.Batch = c.query("batch");
  query.Probability = c.query("probability");
  if (!rec::IsProbabilityFilter(query.Probability)) return "参数错误: probability";
  query.Provinces = rec::SplitAnyOf(c.query("province"));
  query.SchoolNatures = rec::SplitAnyOf(c.query("schoolNature"));
  query.InstitutionTypes = rec::SplitAnyOf(c.query("institutionType"));
  query.MajorTypeChildren = rec::SplitAnyOf(c.query("majorTypeChild"));
  return std::nullopt;
}

void UserMajorController::RegisterRoutes(web::RouterGroup& api) {
  RegisterModels();
  auto group = api.group("/user/major");
  group.GET(
      "/list", [this](web::Context& c) { List(c); }, ListDoc());
  group.GET(
      "/filters", [this](web::Context& c) { Filters(c); }, FiltersDoc());
  group.GET(
      "/export", [this](web::Context& c) { Export(c); }, ExportDoc());
}

void UserMajorController::List(web::Context& c) {
  const long long page = web::QueryInt(c, "page", "1");
  const long long size = web::QueryInt(c, "size", "10");
  recommend::RecommendQuery query;
  if (auto bad = ReadListFilters(c, query)) return common::Error(c, 400, *bad);
  query.Page = ToInt(page);
  query.Size = ToInt(size);

  // The cached score is taken as it stands and the page itself proves it is still the active
  // one; an empty page proves nothing, so the list is then read again the checked way.
  if (const auto cached = userScoreService_.PeekCachedActive(common::GetLoginUserID(c))) {
    recommend::RecommendQuery optimistic = query;
    SetScore(optimistic, *cached);
    optimistic.ActiveScoreOf = common::GetLoginUserID(c);
    auto result = recommender_.List(std::move(optimistic));
    if (result && !result->Rows.empty())
      return common::SuccessPage(c, common::RawJson{ListJson(*result)}, result->Total, page, size);
  }

  if (!ReadActiveScore(c, query)) return;
  auto result = recommender_.List(std::move(query));
  if (!result) return common::Error(c, 500, result.error());
  // "page" and "size" go back as the client sent them, before the query's bounds.
  common::SuccessPage(c, common::RawJson{ListJson(*result)}, result->Total, page, size);
}

bool UserMajorController::ReadActiveScore(web::Context& c, recommend::RecommendQuery& query) const {
  auto score = userScoreService_.GetActiveByID(common::GetLoginUserID(c));
  if (!score) {
    common::Error(c, 500, score.error());
    return false;
  }
  SetScore(query, *score);
  return true;
}

void UserMajorController::Filters(web::Context& c) {
  recommend::RecommendQuery query;
  if (!ReadActiveScore(c, query)) return;
  auto options = recommender_.FilterOptions(query);
  if (!options) return common::Error(c, 500, options.error());
  common::Success(c, common::RawJson{record::ToJson(*options)});
}

void UserMajorController::Export(web::Context& c) {
  namespace te = common::table_export;
  const auto format = te::ReadFormat(c);
  if (!format) return;
  recommend::RecommendQuery query;
  if (auto bad = ReadListFilters(c, query)) return common::Error(c, 400, *bad);
  query.AllRows = true;
  if (!ReadActiveScore(c, query)) return;

  auto result = recommender_.List(std::move(query));
  if (!result) return common::Error(c, 500, result.error());
  const auto table =
      recommend::MajorExportTable(std::move(result->Rows), recommend::ListHistoryYears());
  te::SendDownload(c, *format, table, ExportFileStem(), "推荐专业");
}

std::unique_ptr<UserMajorController> NewUserMajorController(db::Database& db, cache::Redis& redis) {
  return std::make_unique<UserMajorController>(scores::NewUserScoreService(db, redis),
                                               recommend::MajorRecommender(db));
}

}  // namespace modules::recommend
