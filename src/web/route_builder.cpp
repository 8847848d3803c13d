/*
 * Setters that fill in a parameter's or a route's description one field at a time, each returning
 * the object itself so that calls can be chained. A chain begun on a temporary must be used or
 * copied within the same expression, since the reference it yields dies with that temporary. Most
 * setters overwrite their field, while parameters, models and error answers accumulate. Order
 * matters only where a description is composed from the summary.
 */
#include "web/route_builder.hpp"

#include <algorithm>

namespace web {

Param::Param(std::string in, std::string type, std::string name, std::string description) {
  doc_.name = std::move(name);
  doc_.in = std::move(in);
  doc_.type = std::move(type);
  doc_.description = std::move(description);
}

Param& Param::required() {
  doc_.required = true;
  return *this;
}

Param& Param::defaultsTo(std::string value) {
  doc_.defaultValue = std::move(value);
  return *this;
}

Param& Param::oneOf(std::vector<std::string> values) {
  doc_.enumValues = std::move(values);
  return *this;
}

Param& Param::example(std::string value) {
  doc_.example = std::move(value);
  return *this;
}

Route::Route(std::string method, std::string path)
    : method_(std::move(method)), path_(std::move(path)) {
  // Off by default in RouteDoc, so a description filled in by hand does not get the usual error
  // answers unless it asks.
  doc_.usualErrors = true;
}

Route Route::Get(std::string path) {
  return {"GET", std::move(path)};
}
Route Route::Post(std::string path) {
  return {"POST", std::move(path)};
}
Route Route::Put(std::string path) {
  return {"PUT", std::move(path)};
}
Route Route::Patch(std::string path) {
  return {"PATCH", std::move(path)};
}
Route Route::Delete(std::string path) {
  return {"DELETE", std::move(path)};
}

Route& Route::doc(std::string_view tag, std::string_view summary) {
  doc_.tag = tag;
  doc_.summary = summary;
  return *this;
}

// Copies the description as it stands now; later changes to the caller's Param do not reach the
// route.
Route& Route::param(Param p) {
  doc_.params.push_back(p.doc());
  return *this;
}

Route& Route::params(const std::vector<Param>& ps) {
  for (const auto& p : ps) doc_.params.push_back(p.doc());
  return *this;
}

Route& Route::bodyIds() {
  doc_.bodyIsArray = true;
  doc_.bodyArrayItemType = "string";
  return *this;
}

Route& Route::body(std::string model) {
  doc_.bodyModel = std::move(model);
  return *this;
}

// The source is appended without a duplicate check: a record used as both body and answer is
// listed twice.
Route& Route::body(std::string model, record::ModelSource source) {
  doc_.models.push_back(source);
  return body(std::move(model));
}

Route& Route::bodyExample(std::string json) {
  doc_.bodyExample = std::move(json);
  return *this;
}

Route& Route::answer(std::string model) {
  doc_.responseModel = std::move(model);
  return *this;
}

Route& Route::answer(std::string model, record::ModelSource source) {
  doc_.models.push_back(source);
  return answer(std::move(model));
}

Route& Route::answerExample(std::string json) {
  doc_.responseExample = std::move(json);
  return *this;
}

Route& Route::download(std::vector<std::string> contentTypes) {
  doc_.produces = std::move(contentTypes);
  return *this;
}

Route& Route::error(int status) {
  auto& statuses = doc_.errorStatuses;
  if (std::find(statuses.begin(), statuses.end(), status) == statuses.end())
    statuses.push_back(status);
  return *this;
}

// Messages accumulate while the status stays single: 400 with "a", then 400 with "b", gives one
// status and two messages, "a" first.
Route& Route::error(int status, std::string_view message) {
  doc_.errorMessages.emplace(status, message);
  return error(status);
}

// Reads the summary at the time of the call: "A" and "B" give "A。B". It shares the field with
// unknownIdAnswer, so the later call's text stands.
Route& Route::describe(std::string_view text) {
  doc_.description = doc_.summary + "。" + std::string(text);
  return *this;
}

Route& Route::unknownIdAnswer(std::string_view note) {
  doc_.unknownIdIsNot404 = true;
  doc_.description = doc_.summary + "。" + std::string(note);
  return *this;
}

Route& Route::open() {
  doc_.secured = false;
  return *this;
}

Route& Route::answeredFromTheRequest() {
  doc_.waitsOnlyInTheGuards = true;
  return *this;
}

Route& Route::handle(Handler handler) {
  handler_ = std::move(handler);
  return *this;
}

}  // namespace web
