/*
 * Serves the province catalogue over HTTP: the route's description, example and handler are
 * registered together, and the handler turns the catalogue's result into either an error response
 * or a list with its total. The factory builds the catalogue on the given database and moves it
 * into the controller.
 */
#include "modules/scores/province_catalog_controller.hpp"

#include <cstdint>
#include <utility>

#include "common/page.hpp"
#include "common/response.hpp"
#include "web/route_builder.hpp"

namespace modules::scores {

namespace {

using ProvinceList = common::Items<ProvinceVO, "vo.ProvinceList">;

constexpr const char* kListExample =
    R"({"items":[{"name":"北京","trackSystem":"文理","categories":["美术类","表演类","音乐类"],)"
    R"("years":["2026","2025","2024"]},{"name":"江苏","trackSystem":"3+1+2",)"
    R"("categories":["美术与设计类","音乐类"],"years":["2026","2025","2024","2023"]}],"total":2})";

}  // namespace

void ProvinceCatalogController::RegisterRoutes(web::RouterGroup& api) {
  // The handler captures this, so the controller has to outlive the routes registered on the
  // group.
  api.add(web::Route::Get("/user/provinces")
              .doc("用户分数", "获取有数据的考试省份")
              .describe("每个省份给出本招生季的科类体系、有招生计划的艺术类别和有数据的年份；"
                        "未写省份的数据属于本地省份（season.home_province），排在最前。"
                        "省份功能未开启时为空")
              .answer<ProvinceList>()
              .answerExample(kListExample)
              .error(500, "查询招生计划失败")
              .handle([this](web::Context& c) { List(c); }));
}

void ProvinceCatalogController::List(web::Context& c) {
  auto provinces = catalog_.List();
  if (!provinces) return common::Error(c, 500, provinces.error());
  // The size is read before the vector is moved into the response; afterwards it could no longer
  // be relied on.
  const auto total = static_cast<std::int64_t>(provinces->size());
  common::Success(c, ProvinceList{std::move(*provinces), total});
}

std::unique_ptr<ProvinceCatalogController> NewProvinceCatalogController(db::Database& db) {
  return std::make_unique<ProvinceCatalogController>(ProvinceCatalog(db));
}

}  // namespace modules::scores
