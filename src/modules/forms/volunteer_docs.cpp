#include "modules/forms/volunteer_docs.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "docs/models.hpp"
#include "modules/forms/volunteer_requests.hpp"
#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

namespace {

constexpr const char* kTag = "用户志愿";
constexpr const char* kFormModel = "vo.VolunteerVO";
constexpr const char* kSaveModel = "dto.SaveVolunteerRequest";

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

web::ParamDoc IdParam() {
  web::ParamDoc p{"id", "path", "string", true, "", "志愿单ID"};
  p.example = "1866123456789012480";
  return p;
}

web::RouteDoc Doc(std::string summary, std::vector<web::ParamDoc> params, std::string body,
                  std::string response, std::string bodyExample, std::string responseExample) {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = std::move(summary);
  doc.params = std::move(params);
  doc.bodyModel = std::move(body);
  doc.responseModel = std::move(response);
  // 400 where the operation reads input, 404 where its path names a form.
  doc.errorStatuses = {401, 403, 429, 500, 503};
  const bool namesForm = std::any_of(doc.params.begin(), doc.params.end(),
                                     [](const auto& p) { return p.in == "path"; });
  if (!doc.params.empty() || !doc.bodyModel.empty()) doc.errorStatuses.push_back(400);
  if (namesForm) doc.errorStatuses.push_back(404);
  std::sort(doc.errorStatuses.begin(), doc.errorStatuses.end());
  doc.bodyExample = std::move(bodyExample);
  doc.responseExample = std::move(responseExample);
  return doc;
}

}  // namespace

void RegisterVolunteerModels() {
  docs::RegisterRecordModel<forms::VolunteerEntryRequest>();
  docs::RegisterRecordModel<forms::SaveVolunteerRequest>();
  docs::RegisterRecordModel<forms::BandCounts>();
  docs::RegisterRecordModel<forms::VolunteerFilters>();
  docs::RegisterRecordModel<forms::GenerateVolunteerRequest>();
  docs::RegisterRecordModel<forms::VolunteerEntryVO>();
  docs::RegisterRecordModel<forms::VolunteerSummaryVO>();
  docs::RegisterRecordModel<forms::VolunteerVO>();
  docs::RegisterRecordModel<forms::GeneratedVolunteerVO>();
  docs::RegisterRecordModel<forms::VolunteerAdviceVO>();
}

web::RouteDoc VolunteerDoc(VolunteerOperation operation) {
  const std::string saveExample =
      R"({"volunteerName":"我的志愿单","entries":[{"schoolCode":"10001","majorCode":"130401",)"
      R"("enrollmentCode":"E01","fctj":1}]})";
  switch (operation) {
    case VolunteerOperation::List: {
      auto doc = Doc("获取我的志愿单列表（最新在前）", {}, "", "vo.VolunteerSummaryVO", "",
                     R"([{"id":"1866123456789012480","volunteerName":"我的志愿单",)"
                     R"("scoreId":"1866123456789000001","createType":"2","state":"1",)"
                     R"("createBy":"1001","createTime":"2026-12-15T10:00:00+08:00",)"
                     R"("updateBy":"","updateTime":"0001-01-01T00:00:00Z",)"
                     R"("sysOrgCode":"","entryCount":10}])");
      doc.responseIsArray = true;
      return doc;
    }
    case VolunteerOperation::Create:
      return Doc("创建志愿单（手动）", {}, kSaveModel, kFormModel, saveExample, FormExample());
    case VolunteerOperation::Generate:
      return Doc("智能生成志愿单", {}, "dto.GenerateVolunteerRequest", "vo.GeneratedVolunteerVO",
                 R"({"volunteerName":"智能志愿单","counts":{"risky":3,"stable":5,"safe":2},)"
                 R"("filters":{"province":"江苏,浙江","batch":"本科"}})",
                 FormExample(R"(,"shortfall":{"risky":1})"));
    case VolunteerOperation::Get:
      return Doc("获取志愿单及其志愿", {IdParam()}, "", kFormModel, "", FormExample());
    case VolunteerOperation::Update:
      return Doc("修改志愿单（改名和/或替换志愿）", {IdParam()}, kSaveModel, kFormModel,
                 saveExample, FormExample());
    case VolunteerOperation::Delete:
      return Doc("删除志愿单及其志愿", {IdParam()}, "", "", "", "null");
    case VolunteerOperation::Check: {
      auto doc = Doc("检查志愿单", {IdParam()}, "", "vo.VolunteerAdviceVO", "",
                     R"([{"code":"no_safe","message":"志愿单中没有可保底的志愿，)"
                     R"(建议至少填报一个可保底专业","indexs":[]},{"code":"hard",)"
                     R"("message":"这些志愿属于难录取，录取希望很小","indexs":[2,5]}])");
      doc.responseIsArray = true;
      return doc;
    }
    case VolunteerOperation::Activate:
      return Doc("启用志愿单（原使用中的志愿单转为历史）", {IdParam()}, "", kFormModel, "",
                 FormExample());
    case VolunteerOperation::Export: {
      web::ParamDoc format{"format", "query", "string", false, "csv", "文件格式"};
      format.enumValues = {"csv", "xlsx"};
      format.example = "xlsx";
      auto doc = Doc("导出志愿单（CSV 或 XLSX 下载）", {IdParam(), format}, "", "", "", "");
      doc.produces = {"text/csv",
                      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"};
      return doc;
    }
  }
  return {};
}

}  // namespace modules::forms
