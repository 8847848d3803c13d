/*
 * Serves the HTTP requests for a student's forms: a handler reads the path id, query or body, adds
 * the logged-in user's id, calls the service and writes its outcome. Bind, Answer and AnswerRecord
 * hold the shared steps, so that a request ends with one answer whether it fails at binding, in
 * the service or not at all. RegisterRoutes joins each handler to the route described for its
 * operation, and the two factories at the end put the controller together.
 */
#include "modules/forms/volunteer_controller.hpp"

#include <string>
#include <utility>
#include <vector>

#include "common/context.hpp"
#include "common/page.hpp"
#include "common/paging.hpp"
#include "common/response.hpp"
#include "common/table_download.hpp"
#include "docs/models.hpp"
#include "modules/forms/volunteer_docs.hpp"
#include "modules/forms/volunteer_export_table.hpp"
#include "modules/recommend/probability_docs.hpp"
#include "record/codec.hpp"
#include "record/text_length.hpp"
#include "web/binding.hpp"

namespace modules::forms {

namespace {

// Answers the outcome: its value through `write`, or the failure with the status of its kind.
template <typename T, typename Write>
void Answer(web::Context& c, base::Result<T>&& outcome, Write write) {
  // Returns before the outcome is dereferenced, since a failed one holds no value for `write` to
  // read.
  if (!outcome) return common::Error(c, outcome.error());
  write(*outcome);
}

template <typename T>
void AnswerRecord(web::Context& c, base::Result<T>&& outcome) {
  Answer(c, std::move(outcome), [&c](const T& value) { common::Success(c, value); });
}

// Binds the body; false after answering 400.
template <typename T>
bool Bind(web::Context& c, T& req) {
  // The lengths are checked second because they are read from the fields BindJson fills. Both
  // failures answer 400, the second with the reason appended, so a caller that gets false must
  // return without writing again.
  if (auto st = web::BindJson(c, req); !st) {
    common::Error(c, 400, "参数错误");
    return false;
  }
  if (auto st = record::CheckTextLengths(req); !st) {
    common::Error(c, 400, "校验失败: " + st.error().message);
    return false;
  }
  return true;
}

}  // namespace

// The method and path of a route come from VolunteerRoute; only the handler is chosen here. A new
// operation therefore needs a case there and a line here.
void VolunteerController::RegisterRoutes(web::RouterGroup& api) {
  recommend::DescribeProbabilityKeys(forms::VolunteerEntryVO::Describe().model);
  using Op = VolunteerOperation;
  // Paths are relative to this prefix: "/:id/check" is served as /user/volunteer/:id/check. GET
  // "/list" and GET "/:id" both fit /user/volunteer/list, and List is added first.
  auto group = api.group("/user/volunteer");
  group.add(VolunteerRoute(Op::List).handle([this](web::Context& c) { List(c); }));
  group.add(VolunteerRoute(Op::Create).handle([this](web::Context& c) { Create(c); }));
  group.add(VolunteerRoute(Op::Generate).handle([this](web::Context& c) { Generate(c); }));
  group.add(VolunteerRoute(Op::Get).handle([this](web::Context& c) { Get(c); }));
  group.add(VolunteerRoute(Op::Update).handle([this](web::Context& c) { Update(c); }));
  group.add(VolunteerRoute(Op::Delete).handle([this](web::Context& c) { Delete(c); }));
  group.add(VolunteerRoute(Op::Check).handle([this](web::Context& c) { Check(c); }));
  group.add(VolunteerRoute(Op::Activate).handle([this](web::Context& c) { Activate(c); }));
  group.add(VolunteerRoute(Op::Export).handle([this](web::Context& c) { Export(c); }));
  group.add(VolunteerRoute(Op::Odds).handle([this](web::Context& c) { Odds(c); }));
}

void VolunteerController::List(web::Context& c) {
  const auto paging = common::ReadPaging(c);
  auto listed = service_.List(common::GetLoginUserID(c), paging.page, paging.size);
  if (!listed) return common::Error(c, listed.error());
  // "page" and "size" go back as the client sent them, as every list answers them.
  common::Success(c, common::Page<forms::VolunteerSummaryVO>{
                         std::move(listed->Forms), listed->Total, paging.page, paging.size});
}

void VolunteerController::Create(web::Context& c) {
  forms::SaveVolunteerRequest req;
  if (!Bind(c, req)) return;
  AnswerRecord(c, service_.Create(common::GetLoginUserID(c), req));
}

void VolunteerController::Generate(web::Context& c) {
  forms::GenerateVolunteerRequest req;
  if (!Bind(c, req)) return;
  AnswerRecord(c, service_.Generate(common::GetLoginUserID(c), req));
}

void VolunteerController::Get(web::Context& c) {
  // The user's id travels with the form's id, as in the other handlers that take a path id, so the
  // service can tell whose form is asked for.
  AnswerRecord(c, service_.Get(c.param("id"), common::GetLoginUserID(c)));
}

void VolunteerController::Update(web::Context& c) {
  forms::SaveVolunteerRequest req;
  if (!Bind(c, req)) return;
  AnswerRecord(c, service_.Update(c.param("id"), common::GetLoginUserID(c), req));
}

void VolunteerController::Check(web::Context& c) {
  // Advice is a list rather than one record, so it is turned into JSON first and passed on as
  // RawJson instead of going through AnswerRecord.
  Answer(c, service_.Check(c.param("id"), common::GetLoginUserID(c)),
         [&c](const std::vector<forms::VolunteerAdviceVO>& advice) {
           common::Success(c, common::RawJson{record::ToJson(advice)});
         });
}

void VolunteerController::Odds(web::Context& c) {
  AnswerRecord(c, service_.Odds(c.param("id"), common::GetLoginUserID(c)));
}

void VolunteerController::Activate(web::Context& c) {
  AnswerRecord(c, service_.Activate(c.param("id"), common::GetLoginUserID(c)));
}

void VolunteerController::Delete(web::Context& c) {
  // Delete yields a status without a value, which Answer cannot take, so failure and success are
  // answered by hand.
  if (auto st = service_.Delete(c.param("id"), common::GetLoginUserID(c)); !st)
    return common::Error(c, st.error());
  common::Success(c);
}

void VolunteerController::Export(web::Context& c) {
  namespace te = common::table_export;
  // The format is read before the form is loaded, so a request without a usable format never
  // reaches the service. Nothing is written on that path here; the answer is left to ReadFormat.
  const auto format = te::ReadFormat(c);
  if (!format) return;
  Answer(c, service_.Export(c.param("id"), common::GetLoginUserID(c)),
         [&c, &format](const forms::VolunteerExport& form) {
           // The form's id goes into the file name: form 1866123456789012480 gives
           // 志愿单-1866123456789012480.
           te::SendDownload(c, *format, forms::VolunteerTable(form), "志愿单-" + form.Form.ID,
                            "志愿单");
         });
}

std::unique_ptr<VolunteerController> NewVolunteerController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores) {
  return std::make_unique<VolunteerController>(forms::VolunteerService(db, std::move(scores)));
}

// Makes a score service of its own and hands it to the overload above; call that one directly to
// share an existing score service.
std::unique_ptr<VolunteerController> NewVolunteerController(db::Database& db, cache::Redis& redis) {
  return NewVolunteerController(
      db, std::make_shared<const scores::UserScoreService>(scores::NewUserScoreService(db, redis)));
}

}  // namespace modules::forms
