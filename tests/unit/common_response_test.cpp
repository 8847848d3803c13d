#include <gtest/gtest.h>

#include <string>

#include "common/context.hpp"
#include "common/login_user.hpp"
#include "common/response.hpp"
#include "web/context.hpp"

namespace common {
namespace {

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
  EXPECT_FALSE(GetLoginUser(c));
  EXPECT_EQ(GetLoginUserID(c), "");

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

}  // namespace
}  // namespace common
