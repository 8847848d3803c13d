/*
 * Builds the route of each form operation: method, path, parameters, body, answer type, refusals
 * and examples, with no handler attached. VolunteerRoute picks the route by operation, and the
 * controller adds the handler to what it returns. The JSON examples are joined as plain strings
 * from a shared head and shared entries, so a change to one piece shows in several operations.
 * Nothing here parses them, so each piece must keep its commas and brackets in step with its
 * neighbours.
 */
#include "modules/forms/volunteer_docs.hpp"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/page.hpp"
#include "common/paging.hpp"
#include "modules/forms/form_odds_vo.hpp"
#include "modules/forms/volunteer_requests.hpp"
#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

namespace {

// Passed to doc() by every operation below, which keeps them under one tag in the API
// documentation.
constexpr const char* kTag = "用户志愿";

// The examples share one entry and one form; a form of 院校专业组 shows two majors of a group.
constexpr const char* kEntryExample =
    R"({"indexs":1,"schoolCode":"10001","schoolName":"示例美术学院","majorCode":"130401",)"
    R"("majorName":"美术学","enrollmentCode":"E01","batch":"本科","enrollProbability":65.5,)"
    R"("probabilityModel":"rank","band":"可冲击","observedRate":0.64,)"
    R"("observedNote":"过去回测中，该档位的预测有 64% 被录取（90 个样本）",)"
    R"("studentConvertedScore":512.5,"fctj":1,"id":"1866123456789012481"})";
// Has the same school as the first entry, as both stand in one group, and shows the case the first
// does not: observedRate and observedNote are null.
constexpr const char* kSecondEntryExample =
    R"({"indexs":2,"schoolCode":"10001","schoolName":"示例美术学院","majorCode":"130502",)"
    R"("majorName":"视觉传达设计","enrollmentCode":"E02","batch":"本科","enrollProbability":80,)"
    R"("probabilityModel":"line","band":"较稳妥","observedRate":null,"observedNote":null,)"
    R"("studentConvertedScore":512.5,"fctj":1,"id":"1866123456789012482"})";

// Returns an unfinished object: the brace is open and the text ends with a comma, so the caller
// must append at least one more key and the closing brace.
std::string FormHead() {
  return R"({"id":"1866123456789012480","volunteerName":"我的志愿单",)"
         R"("scoreId":"1866123456789000001","createType":"2","state":"0","createBy":"1001",)"
         R"("createTime":"2026-12-15T10:00:00+08:00","updateBy":"",)"
         R"("updateTime":"0001-01-01T00:00:00Z","sysOrgCode":"",)";
}

// A form of school-major entries (no province rule applies).
std::string FormExample(const std::string& extra = "") {
  // `extra` lands right before the closing brace, so it must be empty or begin with a comma, such
  // as ,"key":1. The same holds for GroupFormExample.
  return FormHead() + R"("entries":[)" + std::string(kEntryExample) +
         R"(],"formUnit":null,"groups":null)" + extra + "}";
}

// A form of a province that fills forms by 院校专业组: the entries, and the same entries grouped.
std::string GroupFormExample(const std::string& extra = "") {
  // The std::string conversion is needed because two const char* cannot be added. The text is used
  // twice below, so the flat entries and the group's majors cannot drift apart.
  const std::string majors = std::string(kEntryExample) + "," + kSecondEntryExample;
  // The group's band has to be that of its best major: with majors in 可冲击 and 较稳妥 the group shows
  // 较稳妥.
  return FormHead() + R"("entries":[)" + majors + R"(],"formUnit":"院校专业组","groups":[)" +
         R"({"schoolCode":"10001","groupCode":"01","schoolName":"示例美术学院","fctj":1,)" +
         R"("band":"较稳妥","majors":[)" + majors + "]}]" + extra + "}";
}

// The refusals of the entries of a manual form or a replacement; the last four are of entries
// that make no 院校专业组 in a province that fills forms by them.
web::Route EntryRefusals(web::Route route) {
  // All of these share status 400 and differ only in their message. The limits of 6 majors and 40
  // groups are plain text, not tied to the constants or rules that enforce them, so they must be
  // edited by hand when a limit changes; the group limit is repeated under Generate.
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

// The figures in this text, such as the 10000 simulated years and the 50% share, are literals as
// well and must follow the simulation by hand. The draws also appear in kOddsExample.
constexpr const char* kOddsDescription =
    "按成绩所在省份当年该类别的投档规则（平行或顺序；未启用省份或没有规则时按平行）模拟 10000 "
    "个年份：每个年份各志愿的录取线共同受当年整体波动影响（占 50%），其余为各专业自身的波动，"
    "使每个志愿单独的录取机会等于其保存的录取概率；无法评估的志愿不录取。平行：依志愿顺序投档到第一"
    "个"
    "能录取的志愿；按院校专业组填报时投档到第一个有专业能录取的专业组，录取到组内第一个能录取的专业"
    "；"
    "组内所填专业都不能录取、但组内未填报的专业能录取时，服从调剂则调剂录取，不服从则退档（计入滑档"
    "）。"
    "顺序：只有第一志愿按录取线录取，之后的志愿须比录取线多出一个标准差（第一志愿考生先录满）。"
    "种子取自志愿单ID，同一志愿单每次结果相同。";

// A form of one 院校专业组 (two majors, reassignment accepted) and a safe entry of another school.
constexpr const char* kOddsExample =
    R"({"formRule":"平行","draws":10000,"slideProbability":0.0263,"expectedEntry":1,)"
    R"("landing":[{"indexs":1,"schoolCode":"10001","schoolName":"示例美术学院",)"
    R"("majorCode":"130401","majorName":"美术学","enrollmentCode":"E01",)"
    R"("enrollProbability":65.5,"probabilityKnown":true,"landingProbability":0.6504},)"
    R"({"indexs":2,"schoolCode":"10001","schoolName":"示例美术学院","majorCode":"130502",)"
    R"("majorName":"视觉传达设计","enrollmentCode":"E02","enrollProbability":80,)"
    R"("probabilityKnown":true,"landingProbability":0.2212},)"
    R"({"indexs":3,"schoolCode":"10002","schoolName":"示例师范大学","majorCode":"130401",)"
    R"("majorName":"美术学","enrollmentCode":"E11","enrollProbability":95,)"
    R"("probabilityKnown":true,"landingProbability":0.1021}],)"
    R"("groups":[{"schoolCode":"10001","groupCode":"01","fctj":1,"indexs":[1,2],)"
    R"("landingProbability":0.8716,"reassignedProbability":0,"rejectedProbability":0},)"
    R"({"schoolCode":"10002","groupCode":"02","fctj":1,"indexs":[3],)"
    R"("landingProbability":0.1021,"reassignedProbability":0,"rejectedProbability":0}]})";

// The name must match ":id" in the paths and the c.param("id") of the handlers. The id is text
// because its 19 digits exceed 2^53, beyond which a client that reads JSON numbers as doubles
// would round it.
web::Param IdParam() {
  return web::PathParam<std::string>("id", "志愿单ID").example("1866123456789012480");
}

}  // namespace

// Each call builds a new route. Paths are relative to the controller's group, so they carry no
// /user/volunteer prefix.
web::Route VolunteerRoute(VolunteerOperation operation) {
  // Shared by Create and Update, which take the same request type.
  const std::string saveExample =
      // Two majors the demo data recommends to the README's student: "Try it out" saves them.
      R"({"volunteerName":"我的志愿单","entries":[{"schoolCode":"3563","majorCode":"130406",)"
      R"("enrollmentCode":"356369","fctj":1},{"schoolCode":"2940","majorCode":"130503",)"
      R"("enrollmentCode":"294082","fctj":0}]})";
  using web::Route;
  // There is no default case, so a compiler that checks enum switches can point out an operation
  // left without a route.
  switch (operation) {
    case VolunteerOperation::List:
      // In the example total counts forms while entryCount counts the entries of one form, hence 1
      // beside 10.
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
      // The empty path makes this a POST on the group's own address. The missing-name refusal is
      // added outside EntryRefusals because Update, which may replace entries without renaming,
      // does not list it.
      return EntryRefusals(Route::Post("")
                               .doc(kTag, "创建志愿单（手动）")
                               .body<forms::SaveVolunteerRequest>()
                               .bodyExample(saveExample)
                               .answer<forms::VolunteerVO>()
                               .answerExample(FormExample()))
          .error(400, "校验失败: volunteerName不能为空");
    // The braces give `route` its own scope; without them the jump to a later case would cross its
    // initialisation, which C++ rejects.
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
      // The request carries counts and filters instead of entries, so the refusals about single
      // entries are left out and only the size limits and the request's own fields are listed.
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
      // No answer type is declared: success carries no data, which the example shows as null.
      return Route::Delete("/:id")
          .doc(kTag, "删除志愿单及其志愿")
          .param(IdParam())
          .answerExample("null");
    case VolunteerOperation::Check:
      // The example keeps the order in which AdviseOn adds its codes: no_safe, hard,
      // subject_not_met. An empty indexs means the advice concerns the whole form; otherwise it
      // holds the entries' own indexs, so [3] goes with 第3志愿 in the message.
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
      // Leaving out format means csv. The accepted values and the media types below list the same
      // two formats, so a new format has to be added to both.
      return Route::Get("/:id/export")
          .doc(kTag, "导出志愿单（CSV 或 XLSX 下载）")
          .param(IdParam())
          .param(web::QueryParam<std::string>("format", "文件格式")
                     .defaultsTo("csv")
                     .oneOf({"csv", "xlsx"})
                     .example("xlsx"))
          .download(
              {"text/csv", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
    case VolunteerOperation::Odds:
      // The figures of kOddsExample add up and should still do so after an edit. Of 10000 draws,
      // 6504, 2212 and 1021 land on the three entries and 263 nowhere, which makes 10000. The
      // first group's 0.8716 is 0.6504 + 0.2212, the sum of its two majors.
      return Route::Get("/:id/odds")
          .doc(kTag, "模拟志愿单的投档结果（每个志愿的落点概率与滑档概率）")
          .describe(kOddsDescription)
          .param(IdParam())
          .answer<forms::FormOddsVO>()
          .answerExample(kOddsExample)
          .error(404, "记录不存在");
  }
  // Reached by a value that has no case above. As routes are built in RegisterRoutes, it surfaces
  // while routes are being registered, not during a request.
  throw std::logic_error("unknown form operation");
}

}  // namespace modules::forms
