#pragma once
// The HTTP face of an admissions resource: binds the request, calls the service and answers
// with the envelope. One template serves every resource; the resource table says how they
// differ. Every route sits behind the administrator guard: these tables hold every student's
// scores and the engine's rows.
#include <string>
#include <type_traits>
#include <utility>

#include "common/page.hpp"
#include "common/paging.hpp"
#include "common/response.hpp"
#include "common/write_checks.hpp"
#include "middleware/admin.hpp"
#include "modules/admissions/resource_table.hpp"
#include "record/codec.hpp"
#include "record/text_length.hpp"
#include "web/binding.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"
#include "web/route_builder.hpp"

namespace modules::admissions {

inline constexpr std::string_view kBindError = "参数错误";

// The record a single-record route names.
inline web::Param IdParam() {
  return web::PathParam<std::string>("id", "ID");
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
    auto group = api.group(Info.basePath, {middleware::AdminMiddleware()});
    const auto& s = Info.summaries;
    const std::string_view tag = Info.tag;
    if constexpr (Info.describeModel != nullptr) Info.describeModel();
    // After a call naming Record (a template parameter) the chain is dependent: ".template".
    group.add(Documented(web::Route::Get("")
                             .doc(tag, s.list)
                             .params(common::PagingParams())
                             .answer<ListAnswer>())
                  .handle([this](web::Context& c) { List(c); }));
    group.add(
        Documented(web::Route::Get("/:id").doc(tag, s.single).param(IdParam()).answer<Record>())
            .handle([this](web::Context& c) { GetByID(c); }));
    group.add(
        Documented(web::Route::Post("").doc(tag, s.create).body<Record>().template answer<Record>(),
                   Writes::Checked)
            .handle([this](web::Context& c) { Create(c); }));
    group.add(Documented(web::Route::Put("/:id")
                             .doc(tag, s.update)
                             .unknownIdAnswer(web::Route::kReplaceCreatesUnknownId)
                             .param(IdParam())
                             .body<Record>()
                             .template answer<Record>(),
                         Writes::Checked)
                  .handle([this](web::Context& c) { Update(c); }));
    if constexpr (Info.family == Family::Full) {
      group.add(Documented(web::Route::Patch("/:id")
                               .doc(tag, kUpdateFieldsSummary)
                               .unknownIdAnswer(web::Route::kUpdateIgnoresUnknownId)
                               .param(IdParam())
                               .error(400, "参数错误: 未知字段 nosuchcolumn"),
                           Writes::Checked)
                    .handle([this](web::Context& c) { UpdateFields(c); }));
    }
    group.add(Documented(web::Route::Delete("/:id")
                             .doc(tag, s.remove)
                             .unknownIdAnswer(web::Route::kDeleteIgnoresUnknownId)
                             .param(IdParam()))
                  .handle([this](web::Context& c) { Delete(c); }));
    if constexpr (Info.family == Family::Full) {
      group.add(Documented(web::Route::Post("/batch").doc(tag, s.batchCreate).bodyListOf<Record>(),
                           Writes::Checked)
                    .handle([this](web::Context& c) { BatchCreate(c); }));
      group.add(Documented(web::Route::Delete("/batch").doc(tag, s.batchDelete).bodyIds())
                    .handle([this](web::Context& c) { BatchDelete(c); }));
    }
  }

  // GET base?page=&size=: text that is no integer counts as 0, without an error; the size is
  // capped (server.max_page_size), so one request never reads a whole table.
  void List(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    const auto paging = common::CappedPaging(common::ReadPaging(c));
    auto rows = service_.List(paging.page, paging.size);
    if (!rows) return common::Error(c, 500, rows.error());
    if constexpr (Info.family == Family::Full) {
      common::Success(c, ListAnswer{std::move(rows->list), rows->total, paging.page, paging.size});
    } else {
      common::Success(c, ListAnswer{std::move(rows->list), rows->total});
    }
  }

  // GET base/:id; any failure but an unavailable database is "not found".
  void GetByID(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    auto rec = service_.GetByID(c.param("id"));
    if (!rec) return common::Error(c, 404, NotFoundMessage(Info.family), rec.error());
    common::Success(c, *rec);
  }

  // POST base: the body's id is replaced by a fresh one; insert defaults show in the answer.
  void Create(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    Record rec{};
    if (!web::BindJson(c, rec)) return common::Error(c, 400, kBindError);
    if (common::RefuseTooLong(c, record::CheckTextLengths(rec))) return;
    if (common::RefuseMalformedYearOf(c, rec)) return;
    auto created = service_.Create(std::move(rec));
    if (!created) return AnswerFailure(c, created.error());
    common::Success(c, *created);
  }

  // PUT base/:id: the whole record under the path id; members left out become empty or zero.
  void Update(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    Record rec{};
    if (!web::BindJson(c, rec)) return common::Error(c, 400, kBindError);
    if (common::RefuseTooLong(c, record::CheckTextLengths(rec))) return;
    if (common::RefuseMalformedYearOf(c, rec)) return;
    rec.ID = c.param("id");
    if (auto st = service_.Update(rec); !st) return AnswerFailure(c, st.error());
    common::Success(c, rec);
  }

  // PATCH base/:id: the body's keys are column names.
  void UpdateFields(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    auto fields = web::BindJsonMap(c);
    if (!fields) return common::Error(c, 400, kBindError);
    if (common::RefuseUnfitFields<Record>(c, *fields)) return;
    if (auto st = service_.UpdateFields(c.param("id"), *fields); !st)
      return AnswerFailure(c, st.error());
    common::Success(c);
  }

  // DELETE base/:id: also a success when no row had the id.
  void Delete(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    if (auto st = service_.Delete(c.param("id")); !st) return common::Error(c, 500, st.error());
    common::Success(c);
  }

  // POST base/batch: into the record's own table; the new ids are not returned.
  void BatchCreate(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    auto records = web::BindJsonList<Record>(c);
    if (!records) return common::Error(c, 400, kBindError);
    for (const auto& rec : *records) {
      if (common::RefuseTooLong(c, record::CheckTextLengths(rec))) return;
      if (common::RefuseMalformedYearOf(c, rec)) return;
    }
    if (auto st = service_.BatchCreate("", *records); !st) return AnswerFailure(c, st.error());
    common::Success(c);
  }

  // DELETE base/batch with a JSON array of ids.
  void BatchDelete(web::Context& c) {
    if (RefusedWithoutTable(c)) return;
    auto ids = web::BindStringList(c);
    if (!ids) return common::Error(c, 400, kBindError);
    if (auto st = service_.BatchDelete(*ids); !st) return common::Error(c, 500, st.error());
    common::Success(c);
  }

 private:
  enum class Writes { No, Checked };

  // The answers every route of the resource may give besides the usual ones: the 503 of a
  // missing optional table (with the usual outage beside it), and on the writes the refusals of
  // the service's own checks.
  static web::Route& Documented(web::Route& route, Writes writes = Writes::No) {
    if constexpr (!Info.missingTable.empty()) {
      route.error(503, Info.missingTable).error(503, common::kUnavailableMessage);
    }
    if (writes == Writes::Checked) {
      for (const auto refusal : Info.writeRefusals) route.error(400, refusal);
    }
    return route;
  }

  // True (answered 503) when the resource's optional table is missing: no statement may name it.
  bool RefusedWithoutTable(web::Context& c) const {
    if constexpr (!Info.missingTable.empty()) {
      if (!service_.TableAvailable()) {
        common::Error(c, 503, Info.missingTable);
        return true;
      }
    }
    return false;
  }

  // A refusal of the service's checks answers by its kind (400 for invalid input); any other
  // failure is the server's (500, or 503 for a store outage).
  static void AnswerFailure(web::Context& c, const base::Error& error) {
    common::Error(c, error.refusal() ? common::StatusOf(error) : 500, error);
  }

  // The list answer: a page (full family) or the rows with their total (basic family), named
  // after the record: "entity.ZqSchoolMajor" gives "controller.ZqSchoolMajorPage" or "...Items".
  using ListAnswer =
      std::conditional_t<Info.family == Family::Full, common::Page<Record>, common::Items<Record>>;

  Service service_;
};

}  // namespace modules::admissions
