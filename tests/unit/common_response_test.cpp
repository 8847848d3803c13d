/*
 * Checks how results become answers with one JSON envelope of code, message and data, read back
 * from the context's response. Success and SuccessPage fill data, while the Error overloads leave
 * it null and turn a base::Error into a status and a text fit for the client. An unavailable store
 * overrides the caller's status with 503. The login user shares only the context: it is stored
 * under kLoginUserKey and read back through GetLoginUser and GetLoginUserID.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context.hpp"
#include "common/login_user.hpp"
#include "common/response.hpp"
#include "web/context.hpp"

namespace common {
namespace {

// Builds a context without a server. Each case takes a new one, so no earlier answer or stored
// value can show through.
web::Context MakeContext() {
  return web::Context(web::Request{"GET", "/api/x", {}, "", "127.0.0.1"}, "127.0.0.1");
}

TEST(Envelope, AnswersCarryCodeMessageDataInOrder) {
  {
    auto c = MakeContext();
    Error(c, 404, "未找到");
    EXPECT_EQ(c.response().status, 404);
    EXPECT_EQ(c.response().body, R"({"code":404,"message":"未找到","data":null})");
  }
  {
    auto c = MakeContext();
    Success(c);
    EXPECT_EQ(c.statusCode(), 200);
    EXPECT_EQ(c.response().body, R"({"code":200,"message":"success","data":null})");
  }
  {
    auto c = MakeContext();
    // RawJson is text that is already JSON and goes in unchanged; as an ordinary string the list
    // would come out quoted.
    SuccessPage(c, RawJson{"[1,2]"}, 12, 2, 10);
    EXPECT_EQ(
        c.response().body,
        R"({"code":200,"message":"success","data":{"list":[1,2],"total":12,"page":2,"size":10}})");
  }
  {
    auto c = MakeContext();
    common::LoginUser user{"u1", "ann", "安", "", "138", "a@b.c", "tok"};
    Success(c, user);
    EXPECT_EQ(
        c.response().body,
        R"({"code":200,"message":"success","data":{"id":"u1","username":"ann","realname":"安",)"
        R"("avatar":"","phone":"138","email":"a@b.c","token":"tok"}})");
  }
  // The message is JSON text, never raw markup or a broken quote.
  EXPECT_EQ(Envelope(400, "bad \"x\" <y>", "null"),
            R"({"code":400,"message":"bad \"x\" \u003cy\u003e","data":null})");
}

TEST(LoginUserAccess, ReadsTheUserTheGuardStored) {
  auto c = MakeContext();
  // With nobody stored the user is empty and the id is "", so callers can ask without checking
  // first.
  EXPECT_FALSE(GetLoginUser(c));
  EXPECT_EQ(GetLoginUserID(c), "");

  // A value of another type under the same key counts as no user instead of raising an error.
  c.set(kLoginUserKey, std::string("not a user"));
  EXPECT_FALSE(GetLoginUser(c));
  EXPECT_EQ(GetLoginUserID(c), "");

  common::LoginUser user;
  user.ID = "u42";
  user.Username = "ann";
  c.set(kLoginUserKey, user);
  ASSERT_TRUE(GetLoginUser(c));
  EXPECT_EQ(GetLoginUser(c)->Username, "ann");
  EXPECT_EQ(GetLoginUserID(c), "u42");
}

// A failure becomes its answer in one place: an unavailable store is 503 whatever the caller
// would have answered, a driver's text never reaches the client, a plain message does.
TEST(Envelope, FailuresAnswerByTheirKind) {
  struct Case {
    const char* name;
    base::Error error;
    // The status the caller passes in, not always the one answered: the rows with an unreachable
    // database pass 500 or 404 and get 503.
    int status;
    std::string body;
  };
  const std::string unavailable =
      R"({"code":503,"message":"服务暂不可用，请稍后再试","data":null})";
  // Each wrap puts its text in front of the message. For driver text only the innermost part is
  // replaced, so the wrappers' words still reach the client; for an unavailable store the whole
  // message gives way to the fixed one.
  const std::vector<Case> cases = {
      {"plain", base::Fail("用户名或密码错误"), 400,
       R"({"code":400,"message":"用户名或密码错误","data":null})"},
      {"plain, wrapped", base::Fail("记录不存在").wrap("查询失败"), 500,
       R"({"code":500,"message":"查询失败: 记录不存在","data":null})"},
      {"driver text", base::InternalFault("Error 1406 (22001): Data too long"), 500,
       R"({"code":500,"message":"服务器内部错误","data":null})"},
      {"driver text, wrapped twice",
       base::InternalFault("Error 1054 (42S22): Unknown column")
           .wrap("保存记录失败")
           .wrap("保存失败"),
       500, R"({"code":500,"message":"保存失败: 保存记录失败: 服务器内部错误","data":null})"},
      {"unreachable database", base::Unavailable("Can't connect to server on '127.0.0.1' (111)"),
       500, unavailable},
      {"unreachable database, wrapped", base::Unavailable("Lost connection").wrap("查询失败"), 404,
       unavailable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ctx = MakeContext();
    Error(ctx, c.status, c.error);
    EXPECT_EQ(ctx.response().body, c.body);
    EXPECT_EQ(ctx.response().status, c.error.unavailable() ? 503 : c.status);
  }
  // With its own message, the caller's status and text stand unless a store was unavailable.
  auto own = MakeContext();
  // The error given last only decides whether the answer turns into 503; its own text does not
  // appear.
  Error(own, 401, "登录已失效，请重新登录", base::Fail("未登录或登录已过期"));
  EXPECT_EQ(own.response().body, R"({"code":401,"message":"登录已失效，请重新登录","data":null})");
  auto down = MakeContext();
  Error(down, 401, "登录已失效，请重新登录", base::Unavailable("read tcp: i/o timeout"));
  EXPECT_EQ(down.response().status, 503);
  EXPECT_EQ(down.response().body, unavailable);
}

// A failure that says what kind it is answers with its status from one place; a wrapper keeps
// the kind and the client reads the whole message.
TEST(Envelope, KindsBecomeStatusesInOnePlace) {
  // Here the status is the expected one, worked out from the error alone. A conflict answers 400,
  // and a plain failure answers 500 because no caller has chosen anything else.
  const struct {
    const char* name;
    base::Error error;
    int status;
    std::string message;
  } cases[] = {
      {"invalid", base::Invalid("参数错误: probability"), 400, "参数错误: probability"},
      {"not found", base::NotFound("记录不存在"), 404, "记录不存在"},
      {"conflict", base::Conflict("该成绩已被志愿单使用"), 400, "该成绩已被志愿单使用"},
      {"forbidden", base::Forbidden("无权限"), 403, "无权限"},
      {"not found, wrapped", base::NotFound("记录不存在").wrap("查询志愿单失败"), 404,
       "查询志愿单失败: 记录不存在"},
      {"unavailable", base::Unavailable("Lost connection"), 503, "服务暂不可用，请稍后再试"},
      {"driver text", base::InternalFault("Error 1054"), 500, "服务器内部错误"},
      {"plain", base::Fail("查询失败"), 500, "查询失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(common::StatusOf(c.error), c.status);
    auto ctx = MakeContext();
    Error(ctx, c.error);
    EXPECT_EQ(ctx.response().status, c.status);
    // Envelope can supply the expected body because the cases above compare its output with
    // literal text.
    EXPECT_EQ(ctx.response().body, common::Envelope(c.status, c.message, "null"));
  }
}

}  // namespace
}  // namespace common
