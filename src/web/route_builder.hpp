#pragma once
// A route declared once: method, path and handler next to what the API description says of it
// (tag, summary, typed parameters, body and answer records, error answers) and whether it needs
// a login. The router takes the path and handler, the login guard reads `secured` from the
// matched route, the API description the rest. Registered with RouterGroup::add:
//
//   users.add(web::Route::Get("/:id")
//                 .doc("用户管理", "获取单个用户")
//                 .param(web::PathParam<std::string>("id", "用户ID"))
//                 .answer<SysUser>()
//                 .handle([this](web::Context& c) { GetByID(c); }));
#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "record/model.hpp"
#include "web/context.hpp"
#include "web/route_doc.hpp"

namespace web {

// The C++ types a parameter is read as: text, whole numbers, decimals.
template <typename T>
concept WholeNumber = std::integral<T> && !std::same_as<T, bool>;
template <typename T>
concept ParamValue = std::same_as<T, std::string> || WholeNumber<T> || std::floating_point<T>;

// A query, path or header parameter as the API description shows it.
// Made by QueryParam, PathParam and HeaderParam below.
class Param {
 public:
  Param(std::string in, std::string type, std::string name, std::string description);

  Param& required();
  // The value the handler takes when the parameter is absent.
  Param& defaultsTo(std::string value);
  template <WholeNumber I>
  Param& defaultsTo(I value) {
    return defaultsTo(std::to_string(value));
  }
  // The only values accepted.
  Param& oneOf(std::vector<std::string> values);
  Param& example(std::string value);

  [[nodiscard]] const ParamDoc& doc() const { return doc_; }

 private:
  ParamDoc doc_;
};

namespace detail {
template <ParamValue T>
constexpr const char* ParamType() {
  if constexpr (std::same_as<T, std::string>)
    return "string";
  else if constexpr (WholeNumber<T>)
    return "integer";
  else
    return "number";
}
}  // namespace detail

template <ParamValue T>
Param QueryParam(std::string name, std::string description) {
  return {"query", detail::ParamType<T>(), std::move(name), std::move(description)};
}
// Always required: the path has no route without it.
template <ParamValue T>
Param PathParam(std::string name, std::string description) {
  Param p("path", detail::ParamType<T>(), std::move(name), std::move(description));
  p.required();
  return p;
}
template <ParamValue T>
Param HeaderParam(std::string name, std::string description) {
  return {"header", detail::ParamType<T>(), std::move(name), std::move(description)};
}

class Route {
 public:
  // The path is relative to the group the route is added to.
  static Route Get(std::string path);
  static Route Post(std::string path);
  static Route Put(std::string path);
  static Route Patch(std::string path);
  static Route Delete(std::string path);

  // The API description's group and one-line summary; a route without them is undocumented.
  Route& doc(std::string_view tag, std::string_view summary);
  // What the summary leaves out (the description shows the summary, then this); after doc().
  Route& describe(std::string_view text);
  Route& param(Param p);
  Route& params(const std::vector<Param>& ps);

  // The JSON body: one described record, an array of them, an array of ids, or a model
  // registered by hand (docs::RegisterModel).
  template <record::Described T>
  Route& body() {
    return body(std::string(T::Describe().model), &record::ModelOf<T>);
  }
  template <record::Described T>
  Route& bodyListOf() {
    doc_.bodyIsArray = true;
    return body<T>();
  }
  Route& bodyIds();
  Route& body(std::string model);
  Route& bodyExample(std::string json);

  // The envelope's "data": one described record, an array of them, or a model registered by
  // hand. Without one, data is null.
  template <record::Described T>
  Route& answer() {
    return answer(std::string(T::Describe().model), &record::ModelOf<T>);
  }
  template <record::Described T>
  Route& answerListOf() {
    doc_.responseIsArray = true;
    return answer<T>();
  }
  Route& answer(std::string model);
  Route& answerExample(std::string json);
  // A 200 that is a file download of one of these content types instead of the envelope.
  Route& download(std::vector<std::string> contentTypes);

  // An error answer besides the usual ones, optionally with the route's own message (the first
  // message of a status is its example; the description lists them all).
  Route& error(int status);
  Route& error(int status, std::string_view message);

  // How an unknown id in the path is answered instead of a 404 (the description shows the note);
  // the notes of the by-id replace, field update and delete follow.
  Route& unknownIdAnswer(std::string_view note);
  static constexpr std::string_view kReplaceCreatesUnknownId = "ID 不存在时按此 ID 新建记录";
  static constexpr std::string_view kUpdateIgnoresUnknownId =
      "ID 不存在时不修改任何记录，同样返回成功";
  static constexpr std::string_view kDeleteIgnoresUnknownId =
      "ID 不存在时不做任何操作，同样返回成功";

  // Served without a login.
  Route& open();
  // Its handler answers from the request alone (RouteDoc::waitsOnlyInTheGuards).
  Route& answeredFromTheRequest();

  // What serves it; a route added without one is a programming fault (std::logic_error).
  Route& handle(Handler handler);

  [[nodiscard]] const std::string& method() const { return method_; }
  [[nodiscard]] const std::string& pattern() const { return path_; }
  [[nodiscard]] const Handler& handler() const { return handler_; }
  [[nodiscard]] const RouteDoc& routeDoc() const { return doc_; }

 private:
  Route(std::string method, std::string path);
  Route& body(std::string model, record::ModelSource source);
  Route& answer(std::string model, record::ModelSource source);

  std::string method_;
  std::string path_;
  Handler handler_;
  RouteDoc doc_;
};

}  // namespace web
