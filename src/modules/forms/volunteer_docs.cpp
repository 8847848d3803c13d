#include "modules/forms/volunteer_docs.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/page.hpp"
#include "common/paging.hpp"
#include "modules/forms/volunteer_requests.hpp"
#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

namespace {

constexpr const char* kTag = "用户志愿";

// The examples share one entry and one form.
constexpr const char* kEntryExample =
    R"({"indexs":1,"schoolCode":"10001","schoolName":"示例美术学院","majorCode":"130401",)"
    R"("majorName":"美术学","enrollmentCode":"E01","batch":"本科","enrollProbability":65.5,)"
    R"("band":"可冲击","studentConvertedScore":512.5,"fctj":1,"id":"1866123456789012481"})";

std::string FormExample(const std::string& extra = "") {
  return R"({"id":"1866123456789012480","volunteerName":"我的志愿单",)"
         R"("scoreId":"1866123456789000001","createType":"2","state":"0","createBy":"1001",)"
         R"("createTime":"2026-12-15T10:00:00+08:00","updateBy":"",)"
         R"("updateTime":"0001-01-01T00:00:00Z","sysOrgCode":"","entries":[)" +
         std::string(kEntryExample) + "]" + extra + "}";
}

web::Param IdParam() {
  return web::PathParam<std::string>("id", "志愿单ID").example("1866123456789012480");
}

}  // namespace

web::Route VolunteerRoute(VolunteerOperation operation) {
  const std::string saveExample =
      R"({"volunteerName":"我的志愿单","entries":[{"schoolCode":"10001","majorCode":"130401",)"
      R"("enrollmentCode":"E01","fctj":1}]})";
  using web::Route;
  switch (operation) {
    case VolunteerOperation::List:
      return Route::Get("/list")
          .doc(kTag, "获取我的志愿单列表（最新在前，分页）")
          .params(common::PagingParams())
          .answer<common::Page<forms::VolunteerSummaryVO>>()
          .answerExample(R"({"list":[{"id":"1866123456789012480","volunteerName":"我的志愿单",)"
                         R"("scoreId":"1866123456789000001","createType":"2","state":"1",)"
                         R"("createBy":"1001","createTime":"2026-12-15T10:00:00+08:00",)"
                         R"("updateBy":"","updateTime":"0001-01-01T00:00:00Z",)"
                         R"("sysOrgCode":"","entryCount":10}],"total":1,"page":1,"size":10})");
    case VolunteerOperation::Create:
      return Route::Post("")
          .doc(kTag, "创建志愿单（手动）")
          .body<forms::SaveVolunteerRequest>()
          .bodyExample(saveExample)
          .answer<forms::VolunteerVO>()
          .answerExample(FormExample());
    case VolunteerOperation::Generate:
      return Route::Post("/generate")
          .doc(kTag, "智能生成志愿单")
          .body<forms::GenerateVolunteerRequest>()
          .bodyExample(R"({"volunteerName":"智能志愿单","counts":{"risky":3,"stable":5,"safe":2},)"
                       R"("filters":{"province":"江苏,浙江","batch":"本科"}})")
          .answer<forms::GeneratedVolunteerVO>()
          .answerExample(FormExample(R"(,"shortfall":{"risky":1})"));
    case VolunteerOperation::Get:
      return Route::Get("/:id")
          .doc(kTag, "获取志愿单及其志愿")
          .param(IdParam())
          .answer<forms::VolunteerVO>()
          .answerExample(FormExample());
    case VolunteerOperation::Update:
      return Route::Put("/:id")
          .doc(kTag, "修改志愿单（改名和/或替换志愿）")
          .param(IdParam())
          .body<forms::SaveVolunteerRequest>()
          .bodyExample(saveExample)
          .answer<forms::VolunteerVO>()
          .answerExample(FormExample());
    case VolunteerOperation::Delete:
      return Route::Delete("/:id")
          .doc(kTag, "删除志愿单及其志愿")
          .param(IdParam())
          .answerExample("null");
    case VolunteerOperation::Check:
      return Route::Get("/:id/check")
          .doc(kTag, "检查志愿单")
          .param(IdParam())
          .answerListOf<forms::VolunteerAdviceVO>()
          .answerExample(R"([{"code":"no_safe","message":"志愿单中没有可保底的志愿，)"
                         R"(建议至少填报一个可保底专业","indexs":[]},{"code":"hard",)"
                         R"("message":"这些志愿属于难录取，录取希望很小","indexs":[2,5]}])");
    case VolunteerOperation::Activate:
      return Route::Put("/:id/activate")
          .doc(kTag, "启用志愿单（原使用中的志愿单转为历史）")
          .param(IdParam())
          .answer<forms::VolunteerVO>()
          .answerExample(FormExample());
    case VolunteerOperation::Export:
      return Route::Get("/:id/export")
          .doc(kTag, "导出志愿单（CSV 或 XLSX 下载）")
          .param(IdParam())
          .param(web::QueryParam<std::string>("format", "文件格式")
                     .defaultsTo("csv")
                     .oneOf({"csv", "xlsx"})
                     .example("xlsx"))
          .download(
              {"text/csv", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
  }
  throw std::logic_error("unknown form operation");
}

}  // namespace modules::forms
