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

// The examples share one entry and one form; a form of 院校专业组 shows two majors of a group.
constexpr const char* kEntryExample =
    R"({"indexs":1,"schoolCode":"10001","schoolName":"示例美术学院","majorCode":"130401",)"
    R"("majorName":"美术学","enrollmentCode":"E01","batch":"本科","enrollProbability":65.5,)"
    R"("probabilityModel":"rank","band":"可冲击","observedRate":0.64,)"
    R"("observedNote":"过去回测中，该档位的预测有 64% 被录取（90 个样本）",)"
    R"("studentConvertedScore":512.5,"fctj":1,"id":"1866123456789012481"})";
constexpr const char* kSecondEntryExample =
    R"({"indexs":2,"schoolCode":"10001","schoolName":"示例美术学院","majorCode":"130502",)"
    R"("majorName":"视觉传达设计","enrollmentCode":"E02","batch":"本科","enrollProbability":80,)"
    R"("probabilityModel":"line","band":"较稳妥","observedRate":null,"observedNote":null,)"
    R"("studentConvertedScore":512.5,"fctj":1,"id":"1866123456789012482"})";

std::string FormHead() {
  return R"({"id":"1866123456789012480","volunteerName":"我的志愿单",)"
         R"("scoreId":"1866123456789000001","createType":"2","state":"0","createBy":"1001",)"
         R"("createTime":"2026-12-15T10:00:00+08:00","updateBy":"",)"
         R"("updateTime":"0001-01-01T00:00:00Z","sysOrgCode":"",)";
}

// A form of school-major entries (no province rule applies).
std::string FormExample(const std::string& extra = "") {
  return FormHead() + R"("entries":[)" + std::string(kEntryExample) +
         R"(],"formUnit":null,"groups":null)" + extra + "}";
}

// A form of a province that fills forms by 院校专业组: the entries, and the same entries grouped.
std::string GroupFormExample(const std::string& extra = "") {
  const std::string majors = std::string(kEntryExample) + "," + kSecondEntryExample;
  return FormHead() + R"("entries":[)" + majors + R"(],"formUnit":"院校专业组","groups":[)" +
         R"({"schoolCode":"10001","groupCode":"01","schoolName":"示例美术学院","fctj":1,)" +
         R"("band":"较稳妥","majors":[)" + majors + "]}]" + extra + "}";
}

// The refusals of the entries of a manual form or a replacement; the last four are of entries
// that make no 院校专业组 in a province that fills forms by them.
web::Route EntryRefusals(web::Route route) {
  route.error(400, "志愿专业不在推荐列表中: 10001/130401")
      .error(400, "志愿重复: 10001/130401")
      .error(400, "志愿数量超过上限")
      .error(400, "参数错误: fctj")
      .error(400, "院校专业组的专业超过6个: 10001/01")
      .error(400, "院校专业组数量超过上限: 最多40个")
      .error(400, "同一院校专业组的专业须连续填报: 10001/01")
      .error(400, "同一院校专业组的服从调剂须一致: 10001/01");
  return route;
}

web::Param IdParam() {
  return web::PathParam<std::string>("id", "志愿单ID").example("1866123456789012480");
}

}  // namespace

web::Route VolunteerRoute(VolunteerOperation operation) {
  const std::string saveExample =
      // Two majors the demo data recommends to the README's student: "Try it out" saves them.
      R"({"volunteerName":"我的志愿单","entries":[{"schoolCode":"3563","majorCode":"130406",)"
      R"("enrollmentCode":"356369","fctj":1},{"schoolCode":"2940","majorCode":"130503",)"
      R"("enrollmentCode":"294082","fctj":0}]})";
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
      return EntryRefusals(Route::Post("")
                               .doc(kTag, "创建志愿单（手动）")
                               .body<forms::SaveVolunteerRequest>()
                               .bodyExample(saveExample)
                               .answer<forms::VolunteerVO>()
                               .answerExample(FormExample()))
          .error(400, "校验失败: volunteerName不能为空");
    case VolunteerOperation::Generate: {
      auto route =
          Route::Post("/generate")
              .doc(kTag, "智能生成志愿单")
              .body<forms::GenerateVolunteerRequest>()
              .bodyExample(
                  R"({"volunteerName":"智能志愿单","counts":{"risky":3,"stable":5,"safe":2},)"
                  R"("filters":{"province":"江苏,浙江","batch":"本科"}})")
              .answer<forms::GeneratedVolunteerVO>()
              .answerExample(GroupFormExample(R"(,"shortfall":{"risky":1})"));
      route.error(400, "志愿数量超过上限")
          .error(400, "院校专业组数量超过上限: 最多40个")
          .error(400, "参数错误: counts")
          .error(400, "校验失败: volunteerName不能为空");
      return route;
    }
    case VolunteerOperation::Get:
      return Route::Get("/:id")
          .doc(kTag, "获取志愿单及其志愿")
          .param(IdParam())
          .answer<forms::VolunteerVO>()
          .answerExample(GroupFormExample());
    case VolunteerOperation::Update:
      return EntryRefusals(Route::Put("/:id")
                               .doc(kTag, "修改志愿单（改名和/或替换志愿）")
                               .param(IdParam())
                               .body<forms::SaveVolunteerRequest>()
                               .bodyExample(saveExample)
                               .answer<forms::VolunteerVO>()
                               .answerExample(FormExample()));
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
                         R"("message":"这些志愿属于难录取，录取希望很小","indexs":[2,5]},)"
                         R"({"code":"subject_not_met","message":"这些志愿的选考科目要求未满足: )"
                         R"(第3志愿缺少物理","indexs":[3]}])");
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
