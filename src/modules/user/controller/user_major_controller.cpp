/*
 * Answers GET /user/major/list with one page of majors recommended for the caller's active score.
 * RegisterRoutes publishes the models and the route; a request then runs List, which gathers the
 * query parameters, adds the id, category and table name of the stored score, and hands the query
 * to the recommender. ListJson turns the result into the text placed in the page envelope. The
 * query is built anew for each request, while the score service and the recommender are shared.
 */
#include "modules/user/controller/user_major_controller.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "common/context.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "modules/zq/dto/user_major_dto.hpp"
#include "modules/zq/recommend/recommend_query.hpp"
#include "record/codec.hpp"
#include "web/binding.hpp"
#include "web/route_doc.hpp"

namespace modules::user::controller {

namespace {

constexpr const char* kTag = "用户专业";
constexpr const char* kListModel = "controller.UserMajorList";
constexpr const char* kPageModel = "controller.UserMajorPage";

// The two hand-written schemas refer to the record models by definition name, so a renamed DTO
// model has to be changed in these strings as well.
void RegisterModels() {
  docs::RegisterRecordModel<zq::dto::ZqHistoryMajorEnrollDTO>();
  docs::RegisterRecordModel<zq::dto::UserMajorDTO>();
  docs::RegisterRecordModel<zq::dto::ProbabilityCountDTO>();
  docs::RegisterModel(
      kListModel, R"({"type":"object","properties":{)"
                  R"("items":{"type":"array","items":{"$ref":"#/definitions/dto.UserMajorDTO"}},)"
                  R"("probCount":{"$ref":"#/definitions/dto.ProbabilityCountDTO"},)"
                  R"("total":{"type":"integer"}}})");
  docs::RegisterModel(kPageModel, R"({"type":"object","properties":{)"
                                  R"("list":{"$ref":"#/definitions/controller.UserMajorList"},)"
                                  R"("total":{"type":"integer"},"page":{"type":"integer"},)"
                                  R"("size":{"type":"integer"}}})");
}

web::RouteDoc ListDoc() {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = "获取推荐专业列表";
  // The defaults shown here repeat those List passes to QueryInt, 1 and 10; change them in both
  // places.
  doc.params = {
      {"page", "query", "integer", false, "1", "页码"},
      {"size", "query", "integer", false, "10", "每页数量（最多100）"},
      {"keyword", "query", "string", false, "", "专业名称或院校名称关键词"},
      {"batch", "query", "string", false, "", "录取批次"},
      {"probability", "query", "string", false, "", "录取概率档位：难录取、可冲击、较稳妥、可保底"},
  };
  doc.responseModel = kPageModel;
  return doc;
}

// The query record keeps int page numbers; larger texts saturate instead of wrapping.
int ToInt(long long v) {
  // 3000000000 becomes 2147483647; a bare cast would turn it into a negative page number.
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// {"items":[...] or null,"probCount":{...},"total":n}
std::string ListJson(const zq::dto::RecommendMajorPage& page) {
  std::string out = R"({"items":)";
  // An empty page gives null and not [], so clients must accept both forms of items.
  out += page.Rows.empty() ? "null" : zq::dto::ToJson(page.Rows);
  out += R"(,"probCount":)" + record::ToJson(page.ProbCount);
  out += R"(,"total":)" + std::to_string(page.Total) + "}";
  return out;
}

}  // namespace

void UserMajorController::RegisterRoutes(web::RouterGroup& api) {
  RegisterModels();
  auto group = api.group("/user/major");
  // The handler keeps a bare this, so the controller has to outlive the router that holds the
  // route.
  group.GET(
      "/list", [this](web::Context& c) { List(c); }, ListDoc());
}

void UserMajorController::List(web::Context& c) {
  const long long page = web::QueryInt(c, "page", "1");
  const long long size = web::QueryInt(c, "size", "10");
  const std::string userID = common::GetLoginUserID(c);

  zq::recommend::RecommendQuery query;
  query.Keyword = c.query("keyword");
  query.Page = ToInt(page);
  query.Size = ToInt(size);
  query.Batch = c.query("batch");
  query.Probability = c.query("probability");

  // The score is read first because the query needs its id, category and table name; if the lookup
  // fails, the request ends with 500 and the recommender is not called.
  auto score = userScoreService_.GetActiveByID(userID);
  if (!score) return common::Error(c, 500, score.error());
  query.ScoreID = score->ID;
  query.ProfessionalCategory = score->ProfessionalCategory;
  query.CalculationTableName = score->CalculationTableName;

  // The query is moved from here; the reply below reads the local page and size, which also keep
  // values that ToInt would have clamped.
  auto result = recommender_.List(std::move(query));
  if (!result) return common::Error(c, 500, result.error());
  // "page" and "size" go back as the client sent them, before the query's bounds.
  common::SuccessPage(c, common::RawJson{ListJson(*result)}, result->Total, page, size);
}

std::unique_ptr<UserMajorController> NewUserMajorController(db::Database& db, cache::Redis& redis) {
  return std::make_unique<UserMajorController>(service::NewUserScoreService(db, redis),
                                               zq::recommend::MajorRecommender(db));
}

}  // namespace modules::user::controller
