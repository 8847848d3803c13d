#pragma once
// The HTTP face of an admissions resource: binds the request, calls the service and answers
// with the envelope. One template serves all six resources; the resource table says how they
// differ. Every route sits behind the administrator guard: these tables hold every student's
// scores and the engine's rows.
#include <string>
#include <utility>
#include <vector>

#include "common/response.hpp"
#include "docs/models.hpp"
#include "docs/route_errors.hpp"
#include "middleware/admin.hpp"
#include "modules/admissions/resource_table.hpp"
#include "record/codec.hpp"
#include "record/text_length.hpp"
#include "web/binding.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"
#include "web/route_doc.hpp"

namespace modules::admissions {

inline constexpr std::string_view kBindError = "参数错误";

// Stored text longer than its column: 400 "校验失败: ..." (true when answered).
inline bool RefuseTooLong(web::Context& c, const base::Status& lengths) {
  if (lengths) return false;
  common::Error(c, 400, "校验失败: " + lengths.error().message);
  return true;
}

template <typename Service, const ResourceInfo& Info>
class GenericController {
 public:
  using ServiceType = Service;
  using Record = typename Service::Record;

  explicit GenericController(Service service) : service_(std::move(service)) {}

  // Registers the resource's routes on the "/api" group. Within the group, fixed segments win
  // over ":id", so POST and DELETE of base/batch reach the batch operations.
  void RegisterRoutes(web::RouterGroup& api) {
    RegisterModels();
    auto group = api.group(Info.basePath, {middleware::AdminMiddleware()});
    const auto& s = Info.summaries;
    group.GET(
        "", [this](web::Context& c) { List(c); }, ListDoc());
    group.GET(
        "/:id", [this](web::Context& c) { GetByID(c); },
        Doc(s.single, {IdParam()}, "", RecordModel()));
    group.POST(
        "", [this](web::Context& c) { Create(c); },
        Doc(s.create, {}, RecordModel(), RecordModel()));
    group.PUT(
        "/:id", [this](web::Context& c) { Update(c); },
        Doc(s.update, {IdParam()}, RecordModel(), RecordModel()));
    if constexpr (Info.family == Family::Full) {
      group.PATCH(
          "/:id", [this](web::Context& c) { UpdateFields(c); },
          Doc(kUpdateFieldsSummary, {IdParam()}, "", ""));
    }
    group.DELETE(
        "/:id", [this](web::Context& c) { Delete(c); }, Doc(s.remove, {IdParam()}, "", ""));
    if constexpr (Info.family == Family::Full) {
      auto batchCreate = Doc(s.batchCreate, {}, RecordModel(), "");
      batchCreate.bodyIsArray = true;
      batchCreate.errorStatuses = docs::UsualErrorStatuses(batchCreate);
      group.POST(
          "/batch", [this](web::Context& c) { BatchCreate(c); }, std::move(batchCreate));
      auto batchDelete = Doc(s.batchDelete, {}, "", "");
      batchDelete.bodyIsArray = true;
      batchDelete.bodyArrayItemType = "string";
      batchDelete.errorStatuses = docs::UsualErrorStatuses(batchDelete);
      group.DELETE(
          "/batch", [this](web::Context& c) { BatchDelete(c); }, std::move(batchDelete));
    }
  }

  // GET base?page=&size=: text that is no integer counts as 0, without an error.
  void List(web::Context& c) {
    const long long page = web::QueryInt(c, "page", "1");
    const long long size = web::QueryInt(c, "size", "10");
    auto rows = service_.List(page, size);
    if (!rows) return common::Error(c, 500, rows.error());
    const std::string list = record::ToJson(rows->list);
    if constexpr (Info.family == Family::Full) {
      common::SuccessPage(c, common::RawJson{list}, rows->total, page, size);
    } else {
      common::Success(c, common::RawJson{"{\"items\":" + list +
                                         ",\"total\":" + std::to_string(rows->total) + "}"});
    }
  }

  // GET base/:id; any failure but an unavailable database is "not found".
  void GetByID(web::Context& c) {
    auto rec = service_.GetByID(c.param("id"));
    if (!rec) return common::Error(c, 404, NotFoundMessage(Info.family), rec.error());
    common::Success(c, *rec);
  }

  // POST base: the body's id is replaced by a fresh one; insert defaults show in the answer.
  void Create(web::Context& c) {
    Record rec{};
    if (!web::BindJson(c, rec)) return common::Error(c, 400, kBindError);
    if (RefuseTooLong(c, record::CheckTextLengths(rec))) return;
    auto created = service_.Create(std::move(rec));
    if (!created) return common::Error(c, 500, created.error());
    common::Success(c, *created);
  }

  // PUT base/:id: the whole record under the path id; members left out become empty or zero.
  void Update(web::Context& c) {
    Record rec{};
    if (!web::BindJson(c, rec)) return common::Error(c, 400, kBindError);
    if (RefuseTooLong(c, record::CheckTextLengths(rec))) return;
    rec.ID = c.param("id");
    if (auto st = service_.Update(rec); !st) return common::Error(c, 500, st.error());
    common::Success(c, rec);
  }

  // PATCH base/:id: the body's keys are column names.
  void UpdateFields(web::Context& c) {
    auto fields = web::BindJsonMap(c);
    if (!fields) return common::Error(c, 400, kBindError);
    if (RefuseTooLong(c, record::CheckColumnTextLengths<Record>(*fields))) return;
    if (auto st = service_.UpdateFields(c.param("id"), *fields); !st)
      return common::Error(c, 500, st.error());
    common::Success(c);
  }

  // DELETE base/:id: also a success when no row had the id.
  void Delete(web::Context& c) {
    if (auto st = service_.Delete(c.param("id")); !st) return common::Error(c, 500, st.error());
    common::Success(c);
  }

  // POST base/batch: into the record's own table; the new ids are not returned.
  void BatchCreate(web::Context& c) {
    auto records = web::BindJsonList<Record>(c);
    if (!records) return common::Error(c, 400, kBindError);
    for (const auto& rec : *records) {
      if (RefuseTooLong(c, record::CheckTextLengths(rec))) return;
    }
    if (auto st = service_.BatchCreate("", *records); !st) return common::Error(c, 500, st.error());
    common::Success(c);
  }

  // DELETE base/batch with a JSON array of ids.
  void BatchDelete(web::Context& c) {
    auto ids = web::BindStringList(c);
    if (!ids) return common::Error(c, 400, kBindError);
    if (auto st = service_.BatchDelete(*ids); !st) return common::Error(c, 500, st.error());
    common::Success(c);
  }

 private:
  static std::string RecordModel() { return std::string(Record::Describe().model); }

  // The list answer's model, named after the record: "entity.ZqSchoolMajor" gives
  // "controller.ZqSchoolMajorPage" (full family) or "controller.ZqSchoolMajorItems" (basic).
  static std::string ListModel() {
    std::string_view name = Record::Describe().model;
    name.remove_prefix(name.find('.') + 1);
    return "controller." + std::string(name) + (Info.family == Family::Full ? "Page" : "Items");
  }

  static void RegisterModels() {
    docs::RegisterRecordModel<Record>();
    const std::string rows =
        R"({"type":"array","items":{"$ref":"#/definitions/)" + RecordModel() + R"("}})";
    if constexpr (Info.family == Family::Full) {
      docs::RegisterModel(ListModel(),
                          R"({"type":"object","properties":{"list":)" + rows +
                              R"(,"total":{"type":"integer"},)"
                              R"("page":{"type":"integer"},"size":{"type":"integer"}}})");
    } else {
      docs::RegisterModel(ListModel(), R"({"type":"object","properties":{"items":)" + rows +
                                           R"(,"total":{"type":"integer"}}})");
    }
  }

  static web::ParamDoc Param(std::string name, std::string in, std::string type, bool required,
                             std::string defaultValue, std::string description) {
    web::ParamDoc p;
    p.name = std::move(name);
    p.in = std::move(in);
    p.type = std::move(type);
    p.required = required;
    p.defaultValue = std::move(defaultValue);
    p.description = std::move(description);
    return p;
  }
  static web::ParamDoc IdParam() { return Param("id", "path", "string", true, "", "ID"); }

  static web::RouteDoc Doc(std::string_view summary, std::vector<web::ParamDoc> params,
                           std::string bodyModel, std::string responseModel) {
    web::RouteDoc doc;
    doc.tag = std::string(Info.tag);
    doc.summary = std::string(summary);
    doc.params = std::move(params);
    doc.bodyModel = std::move(bodyModel);
    doc.responseModel = std::move(responseModel);
    doc.errorStatuses = docs::UsualErrorStatuses(doc);
    return doc;
  }

  static web::RouteDoc ListDoc() {
    std::vector<web::ParamDoc> params{{.name = "page",
                                       .in = "query",
                                       .type = "integer",
                                       .defaultValue = "1",
                                       .description = "页码"},
                                      {.name = "size",
                                       .in = "query",
                                       .type = "integer",
                                       .defaultValue = "10",
                                       .description = "每页数量"}};
    return Doc(Info.summaries.list, std::move(params), "", ListModel());
  }

  Service service_;
};

}  // namespace modules::admissions
