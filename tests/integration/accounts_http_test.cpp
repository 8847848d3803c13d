// The authentication and account routes served in-process through the real guard, controllers,
// MariaDB and Redis: header forms of the guard, both logins, logout, and administrator rights.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounts_support.hpp"
#include "docs/swagger.hpp"
#include "middleware/auth.hpp"
#include "modules/accounts/auth_controller.hpp"
#include "modules/accounts/student_auth_controller.hpp"
#include "modules/accounts/sys_user_controller.hpp"
#include "record/json_value.hpp"
#include "web/engine.hpp"
#include "web/route_builder.hpp"

namespace accounts_test {
namespace {

// One response as the tests look at it. json keeps its default value when the body did not parse,
// as with the plain-text 404, so the raw body is kept beside it.
struct Answer {
  int status = 0;
  std::string body;
  record::JsonValue json;

  // A missing or non-string message reads as "", so a comparison in a test fails with a readable
  // difference instead of dereferencing a null pointer.
  [[nodiscard]] std::string message() const {
    const auto* m = json.find("message");
    return m != nullptr && m->isString() ? m->asString() : "";
  }
  // The pointer leads into this Answer's json, so the Answer must be kept in a variable for as
  // long as the pointer is used. dataString copies its result and may be called on a temporary.
  [[nodiscard]] const record::JsonValue* data() const { return json.find("data"); }
  [[nodiscard]] std::string dataString(const char* key) const {
    const auto* d = data();
    const auto* v = d != nullptr ? d->find(key) : nullptr;
    return v != nullptr && v->isString() ? v->asString() : "";
  }
};

// Puts the guard and the three account controllers on an engine inside the test process. Requests
// go straight to engine_.serve, while sessions and accounts live in the stores that the base
// fixture opens. GoogleTest builds a new fixture object for each test, so routes added by one test
// do not reach the next.
class AccountsHttpTest : public AccountsFixture {
 protected:
  void SetUp() override {
    AccountsFixture::SetUp();
    // A fatal assertion in the base SetUp only leaves that function. Without this check the code
    // below would go on to use stores that may not have been opened.
    if (HasFatalFailure()) return;
    admin = MakeAccount({Unique("admin"), UniquePhone(1), "admin-pw"});
    student = MakeAccount({Unique("stu"), UniquePhone(2), "stu-pw"});
    // Administrator rights follow the user names listed in the configuration. The name is
    // generated per test, so the account has to exist before the configuration that lists it is
    // installed.
    auto cfg = test_support::TestConfig();
    cfg.Security.Admins = {admin.Username};
    config::SetAppConfig(cfg);

    // The guard belongs to the group, so what is registered through api_ runs behind it, including
    // routes that single tests add later. Registering on engine_ directly would bypass it.
    api_ = std::make_unique<web::RouterGroup>(
        engine_.group("/api", {middleware::AuthMiddleware(*sessions_)}));
    sysAuth_ = modules::accounts::NewAuthController(*db_, *sessions_);
    sysAuth_->RegisterRoutes(*api_);
    users_ = modules::accounts::NewSysUserController(*db_, *sessions_);
    users_->RegisterRoutes(*api_);
    userAuth_ = modules::accounts::NewStudentAuthController(*db_, *sessions_);
    userAuth_->RegisterRoutes(*api_);
  }

  // Serves one request in the calling thread and returns its answer. A failing status is not an
  // error here; the tests judge it themselves.
  Answer Call(const std::string& method, const std::string& target, const std::string& body = "",
              const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    // The caller's headers are copied so that the content type can be added, which happens only
    // when there is a body.
    auto headersWithType = headers;
    if (!body.empty()) headersWithType.emplace_back("Content-Type", "application/json");
    const auto resp =
        engine_.serve(web::Request{method, target, headersWithType, body, "127.0.0.1"});
    // A response status of 0 is read as 200, so handlers that leave it at 0 compare like those
    // that set it.
    Answer a{resp.status == 0 ? 200 : resp.status, resp.body, {}};
    // A body that is not JSON is no failure at this point: json stays at its default and the test
    // can still compare the raw body.
    if (auto parsed = record::ParseJson(resp.body); parsed) a.json = *parsed;
    return a;
  }
  // Sends the token in its "Bearer " form. Tests that need the bare form or no header use Call
  // instead.
  Answer CallAs(const std::string& token, const std::string& method, const std::string& target,
                const std::string& body = "") {
    return Call(method, target, body, {{"Authorization", "Bearer " + token}});
  }

  // Logs in through HTTP and returns the token (remembered for clean-up).
  std::string LoginToken(const std::string& path, const std::string& name, const std::string& pw) {
    // Name and password are pasted into the JSON text without escaping, so they must not contain
    // quotes or backslashes.
    const auto a =
        Call("POST", path, R"({"username":")" + name + R"(","password":")" + pw + R"("})");
    // An EXPECT rather than an ASSERT, because fatal assertions work only in functions returning
    // void. After a failed login the token comes back empty and the test carries on with it.
    EXPECT_EQ(a.status, 200) << a.body;
    const std::string token = a.dataString("token");
    TrackToken(token);
    return token;
  }

  // Whether each token still resolves to a session.
  std::vector<bool> Alive(const std::vector<std::string>& tokens) const {
    std::vector<bool> out;
    // Asks the session store itself, not a route, so the result does not depend on the guard. The
    // flags come back in the order of the tokens.
    for (const auto& token : tokens) out.push_back(sessions_->Find(token).ok());
    return out;
  }

  SysUser admin, student;
  // Members are destroyed in reverse order of declaration, so the controllers and the group go
  // before the engine they were registered on.
  web::Engine engine_;
  std::unique_ptr<web::RouterGroup> api_;
  std::unique_ptr<modules::accounts::AuthController> sysAuth_;
  std::unique_ptr<modules::accounts::SysUserController> users_;
  std::unique_ptr<modules::accounts::StudentAuthController> userAuth_;
};

TEST_F(AccountsHttpTest, GuardAcceptsBearerAndBareTokensOnly) {
  const std::string token = LoginToken("/api/user/auth/login", student.Phone, "stu-pw");
  ASSERT_EQ(token.size(), 36u);
  struct Case {
    const char* name;
    std::optional<std::string> header;
    int status;
    std::string message;
  };
  // Two refusals are told apart: no header at all gives "未登录", while a header that leads to no
  // session gives "登录已失效，请重新登录". The prefix is case-sensitive, so "bearer " with a live token
  // counts as the second kind.
  const std::vector<Case> cases = {
      {"Bearer prefix", "Bearer " + token, 200, "success"},
      {"bare token", token, 200, "success"},
      {"lower-case prefix", "bearer " + token, 401, "登录已失效，请重新登录"},
      {"prefix alone", "Bearer ", 401, "登录已失效，请重新登录"},
      {"no header", std::nullopt, 401, "未登录"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An absent header is modelled by leaving the list empty, since sending an empty Authorization
    // value would be a different case.
    std::vector<std::pair<std::string, std::string>> headers;
    if (c.header) headers.emplace_back("Authorization", *c.header);
    // A session is not tied to the module that opened it, so the same token is tried on the info
    // routes of both.
    for (const char* path : {"/api/sys/auth/info", "/api/user/auth/info"}) {
      const auto a = Call("GET", path, "", headers);
      EXPECT_EQ(a.status, c.status) << path << " " << a.body;
      EXPECT_EQ(a.message(), c.message) << path;
      if (c.status == 200) {
        // The snapshot stored at login, token included.
        EXPECT_EQ(a.dataString("id"), student.ID);
        EXPECT_EQ(a.dataString("phone"), student.Phone);
        EXPECT_EQ(a.dataString("token"), token);
      } else {
        // The whole body is compared, which fixes the key order and the explicit null data of the
        // envelope as well as the message.
        EXPECT_EQ(a.body, R"({"code":401,"message":")" + c.message + R"(","data":null})");
      }
    }
  }
}

// The two login routes share their messages but not their statuses: a wrong password is 401 under
// /sys and 400 under /user. Merging their error handling would break this test.
TEST_F(AccountsHttpTest, LoginEndpointsRefuseWithTheirOwnStatus) {
  struct Case {
    const char* path;
    std::string body;
    int status;
    std::string message;
  };
  // An empty password and a body that is not JSON end in the same 400 and message, so an
  // unreadable body is treated like missing credentials.
  const std::vector<Case> cases = {
      {"/api/sys/auth/login", R"({"username":")" + admin.Username + R"(","password":""})", 400,
       "用户名和密码不能为空"},
      {"/api/user/auth/login", R"({"username":")" + student.Phone + R"(","password":""})", 400,
       "用户名和密码不能为空"},
      {"/api/user/auth/login", "not json", 400, "用户名和密码不能为空"},
      {"/api/sys/auth/login", R"({"username":")" + admin.Username + R"(","password":"x"})", 401,
       "用户名或密码错误"},
      {"/api/user/auth/login", R"({"username":")" + student.Phone + R"(","password":"x"})", 400,
       "用户名或密码错误"},
      {"/api/sys/auth/login", R"({"username":"nobody-)" + student.ID + R"(","password":"x"})", 401,
       "用户不存在"},
  };
  for (const auto& c : cases) {
    const auto a = Call("POST", c.path, c.body);
    EXPECT_EQ(a.status, c.status) << c.path << " " << c.body << " -> " << a.body;
    EXPECT_EQ(a.message(), c.message) << c.path << " " << c.body;
  }
  // Success answers the token and the user, whose token repeats it.
  const auto ok = Call("POST", "/api/sys/auth/login",
                       R"({"username":")" + admin.Username + R"(","password":"admin-pw"})");
  // The lines below read into the data object, so a refused login has to end the test here.
  ASSERT_EQ(ok.status, 200) << ok.body;
  const std::string token = ok.dataString("token");
  // This login does not go through LoginToken, so its token has to be registered for clean-up by
  // hand.
  TrackToken(token);
  ASSERT_NE(ok.data(), nullptr);
  const auto* user = ok.data()->find("user");
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->find("token")->asString(), token);
  EXPECT_EQ(user->find("username")->asString(), admin.Username);
  // Searches the raw text, so a key containing "password" would be caught at whatever depth it
  // appears.
  EXPECT_EQ(ok.body.find("password"), std::string::npos);
}

TEST_F(AccountsHttpTest, LogoutEndsTheSessionSoASecondLogoutIsRefused) {
  // A session from one login works on the other module's routes too.
  const std::string token = LoginToken("/api/sys/auth/login", admin.Username, "admin-pw");
  // The token came from the /sys login and is used on a /user route.
  EXPECT_EQ(CallAs(token, "GET", "/api/user/auth/info").status, 200);

  // The session opened under /sys is ended through /user, with the token in its bare form. The
  // repeat then goes through /sys in Bearer form, so one logout has to count for both modules.
  const auto first = Call("POST", "/api/user/auth/logout", "", {{"Authorization", token}});
  EXPECT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.body, R"({"code":200,"message":"success","data":null})");
  const auto second = CallAs(token, "POST", "/api/sys/auth/logout");
  EXPECT_EQ(second.status, 401);
  // The wording is that of a dead session, not of a missing login, because the second request
  // still carries a token.
  EXPECT_EQ(second.message(), "登录已失效，请重新登录");
}

TEST_F(AccountsHttpTest, OnlyAdministratorsManageAccountsButUsersChangeTheirOwnPassword) {
  const std::string stu = LoginToken("/api/user/auth/login", student.Phone, "stu-pw");
  const std::string adm = LoginToken("/api/sys/auth/login", admin.Username, "admin-pw");
  const std::string refused = R"({"code":403,"message":"无权限","data":null})";

  // A student is refused everywhere under /sys-users ...
  EXPECT_EQ(CallAs(stu, "GET", "/api/sys-users").body, refused);
  EXPECT_EQ(CallAs(stu, "GET", "/api/sys-users/" + student.ID).body, refused);
  // The student is refused even on its own record: the exception for one's own account covers the
  // password route and not a general update.
  EXPECT_EQ(CallAs(stu, "PATCH", "/api/sys-users/" + student.ID, R"({"status":1})").body, refused);
  // The body carries the administrator's correct old password, so a 403 here can only come from
  // the rights check, not from a password mismatch.
  EXPECT_EQ(CallAs(stu, "PUT", "/api/sys-users/" + admin.ID + "/password",
                   R"({"oldPassword":"admin-pw","newPassword":"taken"})")
                .status,
            403);
  // ... except for changing its own password.
  const auto own = CallAs(stu, "PUT", "/api/sys-users/" + student.ID + "/password",
                          R"({"oldPassword":"stu-pw","newPassword":"stu-pw-2"})");
  EXPECT_EQ(own.status, 200) << own.body;
  // Logs in through the service instead of the route, which shows that the stored password itself
  // has changed.
  EXPECT_FALSE(login_->Login(student.Phone, "stu-pw").ok());
  // Reuses the session that made the change. It must have survived, since a dead one would be
  // stopped with 401 before the old password is compared, and 400 is expected.
  const auto wrongOld = CallAs(stu, "PUT", "/api/sys-users/" + student.ID + "/password",
                               R"({"oldPassword":"stu-pw","newPassword":"stu-pw-3"})");
  EXPECT_EQ(wrongOld.status, 400);
  EXPECT_EQ(wrongOld.message(), "原密码错误");

  // The administrator lists accounts, without hashes or salts.
  const auto list = CallAs(adm, "GET", "/api/sys-users?page=1&size=5");
  ASSERT_EQ(list.status, 200) << list.body;
  EXPECT_EQ(list.data()->find("page")->asInt(), 1);
  EXPECT_EQ(list.data()->find("size")->asInt(), 5);
  // Only an upper bound, because the number of accounts in the database is not fixed by this test.
  EXPECT_LE(list.data()->find("list")->asArray().size(), 5u);
  // The quotes make the search match the key exactly, so a longer key or a value containing the
  // word does not trip it.
  EXPECT_EQ(list.body.find("\"password\""), std::string::npos);
  EXPECT_EQ(list.body.find("\"salt\""), std::string::npos);
}

TEST_F(AccountsHttpTest, AdministratorCreatesChangesAndDeletesAnAccount) {
  const std::string adm = LoginToken("/api/sys/auth/login", admin.Username, "admin-pw");
  const std::string name = Unique("made");
  const std::string phone = UniquePhone(7);

  // A create without an initial password is refused.
  const auto noPassword =
      CallAs(adm, "POST", "/api/sys-users", R"({"username":")" + name + R"("})");
  EXPECT_EQ(noPassword.status, 400);
  EXPECT_EQ(noPassword.message(), "参数错误");

  // Nor is one without a user name.
  const auto noName = CallAs(adm, "POST", "/api/sys-users",
                             R"({"username":"","phone":")" + phone + R"(","password":"pw"})");
  EXPECT_EQ(noName.status, 400);
  EXPECT_EQ(noName.message(), "用户名不能为空");

  // status and delFlag of the body are ignored; the password is the initial one.
  const auto created =
      CallAs(adm, "POST", "/api/sys-users",
             R"({"username":")" + name + R"(","phone":")" + phone +
                 R"(","realname":"新生","status":2,"delFlag":1,"password":"first-pw"})");
  ASSERT_EQ(created.status, 200) << created.body;
  const std::string id = created.dataString("id");
  // Registered before the next ASSERT, which would leave the test at once and skip this line.
  Track(id);
  ASSERT_EQ(id.size(), 36u);
  EXPECT_EQ(created.body.find("password"), std::string::npos);
  EXPECT_EQ(created.body.find("salt"), std::string::npos);
  // The body names no creator, so the value has to come from the session that made the request.
  EXPECT_EQ(created.dataString("createBy"), admin.ID);
  const auto stored = Stored(id);
  ASSERT_TRUE(stored.has_value());
  // The request asked for status 2 and delFlag 1. The stored 1 and 0 show that neither was taken
  // from the body.
  EXPECT_EQ(stored->Status, 1);
  EXPECT_EQ(stored->DelFlag, 0);
  EXPECT_NE(stored->Password, "first-pw");

  // The new student logs in with its phone number.
  const std::string stu = LoginToken("/api/user/auth/login", phone, "first-pw");
  // Ties the token to the new account by id, which a successful login alone would not prove.
  EXPECT_EQ(CallAs(stu, "GET", "/api/user/auth/info").dataString("id"), id);

  // Replace and partial update, then read back.
  const auto replaced =
      CallAs(adm, "PUT", "/api/sys-users/" + id,
             R"({"username":")" + name + R"(","phone":")" + phone + R"(","realname":"改名"})");
  // The user name is sent unchanged, which is why this replacement needs no new password.
  ASSERT_EQ(replaced.status, 200) << replaced.body;
  EXPECT_EQ(replaced.dataString("updateBy"), admin.ID);
  EXPECT_EQ(CallAs(adm, "PATCH", "/api/sys-users/" + id, R"({"email":"a@b.c"})").status, 200);
  const auto read = CallAs(adm, "GET", "/api/sys-users/" + id);
  ASSERT_EQ(read.status, 200) << read.body;
  // The real name was set by PUT, and the PATCH in between named only email. Reading both back
  // shows that a partial update leaves other columns alone.
  EXPECT_EQ(read.dataString("realname"), "改名");
  EXPECT_EQ(read.dataString("email"), "a@b.c");
  // An array is valid JSON but names no fields, so it is refused as a bad request.
  EXPECT_EQ(CallAs(adm, "PATCH", "/api/sys-users/" + id, "[1]").status, 400);
  // A key that names no column is refused before any statement, naming the key.
  const auto unknown = CallAs(adm, "PATCH", "/api/sys-users/" + id, R"({"nope":1})");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_NE(unknown.body.find("参数错误: 未知字段 nope"), std::string::npos) << unknown.body;

  // Soft delete: gone from reads, and its logins fail.
  EXPECT_EQ(CallAs(adm, "DELETE", "/api/sys-users/" + id).status, 200);
  const auto missing = CallAs(adm, "GET", "/api/sys-users/" + id);
  EXPECT_EQ(missing.status, 404);
  // A missing account answers 404 in the JSON envelope, unlike an unmatched route, whose 404 is
  // plain text.
  EXPECT_EQ(missing.body, R"({"code":404,"message":"未找到","data":null})");
  // The password is the right one, so the refusal comes from the deletion. The message is the same
  // as for a name that never existed.
  const auto login = Call("POST", "/api/user/auth/login",
                          R"({"username":")" + phone + R"(","password":"first-pw"})");
  EXPECT_EQ(login.message(), "用户不存在");
}

TEST_F(AccountsHttpTest, AccountTextLongerThanItsColumnIsRefused) {
  const std::string adm = LoginToken("/api/sys/auth/login", admin.Username, "admin-pw");
  // phone is VARCHAR(45): 45 characters of three bytes each fit, 46 do not.
  std::string phone45;
  // Gives 45 characters in 135 bytes. A limit that counted bytes would refuse this text, so the
  // test fails if the check stops counting characters.
  for (int i = 0; i < 45; ++i) phone45 += "号";
  struct Case {
    const char* method;
    std::string path, body, message;
  };
  // Each body is one character over its limit: 101 against 100 for username and realname, 46
  // against 45 for phone, whose extra character sits in the literal after phone45. The three
  // methods are covered because each takes its text by a different route.
  const std::vector<Case> cases = {
      {"POST", "/api/sys-users",
       R"({"username":")" + std::string(101, 'u') + R"(","password":"pw"})",
       "校验失败: username长度不能超过100个字符"},
      {"PUT", "/api/sys-users/" + student.ID,
       R"({"username":")" + student.Username + R"(","phone":")" + phone45 + R"(号"})",
       "校验失败: phone长度不能超过45个字符"},
      {"PATCH", "/api/sys-users/" + student.ID,
       R"({"realname":")" + std::string(101, 'r') + R"("})",
       "校验失败: realname长度不能超过100个字符"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    const auto a = CallAs(adm, c.method, c.path, c.body);
    EXPECT_EQ(a.status, 400) << a.body;
    EXPECT_EQ(a.message(), c.message);
  }
  // The refused PUT must not have written anything, so the stored phone is still the one from
  // SetUp.
  EXPECT_EQ(Stored(student.ID)->Phone, student.Phone);
  const auto fits =
      CallAs(adm, "PATCH", "/api/sys-users/" + student.ID, R"({"phone":")" + phone45 + R"("})");
  EXPECT_EQ(fits.status, 200) << fits.body;
  // Reading the value back shows that the longest accepted text is stored whole and not cut.
  EXPECT_EQ(Stored(student.ID)->Phone, phone45);
}

TEST_F(AccountsHttpTest, DocumentationListsEveryRouteWithItsTagAndScheme) {
  // The document is built from the routes registered in SetUp, so a route that loses its
  // declaration shows up below. The pointers taken next lead into doc, which has to stay alive and
  // unchanged.
  auto doc = record::ParseJson(docs::BuildSwaggerDoc(docs::SwaggerInfo(), engine_.routes()));
  ASSERT_TRUE(doc.ok()) << doc.error().message;  // the hand-written schemas are valid JSON
  const auto* paths = doc->find("paths");
  const auto* definitions = doc->find("definitions");
  ASSERT_TRUE(paths != nullptr && definitions != nullptr);
  struct Op {
    const char* path;
    const char* method;
    const char* tag;
    const char* summary;
  };
  // Paths are listed without the "/api" group prefix and with parameters written as {id}, as the
  // document spells them.
  const std::vector<Op> ops = {
      {"/sys/auth/login", "post", "认证", "Sys用户登录"},
      {"/sys/auth/logout", "post", "认证", "Sys用户登出"},
      {"/sys/auth/info", "get", "认证", "Sys获取当前登录用户信息"},
      {"/user/auth/login", "post", "认证", "用户登录"},
      {"/user/auth/logout", "post", "认证", "用户登出"},
      {"/user/auth/info", "get", "认证", "获取当前登录用户信息"},
      {"/sys-users", "get", "用户管理", "获取用户列表"},
      {"/sys-users/{id}", "get", "用户管理", "获取单个用户"},
      {"/sys-users", "post", "用户管理", "创建用户"},
      {"/sys-users/{id}", "put", "用户管理", "更新用户"},
      {"/sys-users/{id}", "patch", "用户管理", "动态字段更新"},
      {"/sys-users/{id}", "delete", "用户管理", "删除用户"},
      {"/sys-users/{id}/password", "put", "用户管理", "修改密码"},
  };
  for (const auto& op : ops) {
    SCOPED_TRACE(std::string(op.method) + " " + op.path);
    const auto* path = paths->find(op.path);
    // Fatal, because the next line reads through the pointer. It ends the whole test, so later
    // operations are not checked after a missing path.
    ASSERT_NE(path, nullptr);
    const auto* entry = path->find(op.method);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->find("tags")->asArray().at(0).asString(), op.tag);
    EXPECT_EQ(entry->find("summary")->asString(), op.summary);
    const bool login = std::string(op.path).ends_with("/login");
    // Checks both directions: the two login operations must carry no security entry, and each
    // other operation in the table must have one, logout included.
    EXPECT_EQ(entry->find("security") != nullptr, !login);
  }
  // Every model the routes refer to is defined; the create body documents the initial password.
  const std::string text = record::ToJson(*doc);
  for (std::size_t at = text.find("#/definitions/"); at != std::string::npos;
       at = text.find("#/definitions/", at + 1)) {
    // Cuts the name out between the prefix and the closing quote: "#/definitions/entity.SysUser"
    // followed by a quote gives "entity.SysUser". A reference to a model nobody defined then fails
    // with its name.
    const auto start = at + std::string("#/definitions/").size();
    const std::string name = text.substr(start, text.find('"', start) - start);
    EXPECT_NE(definitions->find(name), nullptr) << name;
  }
  // The initial password appears only in the model of the create body. The account model, which
  // answers use, must not document one.
  const auto* create = definitions->find("controller.CreateSysUserRequest");
  ASSERT_NE(create, nullptr);
  EXPECT_NE(create->find("properties")->find("password"), nullptr);
  EXPECT_EQ(definitions->find("entity.SysUser")->find("properties")->find("password"), nullptr);
}

TEST_F(AccountsHttpTest, OnlyTheLoginPathsThemselvesAreOpen) {
  // Routes that merely begin like a login path need a session like any other.
  for (const char* path : {"/user/auth/loginX", "/sys/auth/login/history"}) {
    // Registered without any declaration and through the guarded group. The first path extends the
    // last segment of a login path, the second adds a segment below it, so a guard that compared
    // prefixes would let both through.
    api_->GET(path, [](web::Context& c) { c.string(200, "reached"); });
  }
  for (const char* path : {"/api/user/auth/loginX", "/api/sys/auth/login/history"}) {
    const auto a = Call("GET", path);
    EXPECT_EQ(a.status, 401) << path << " " << a.body;
    EXPECT_EQ(a.message(), "未登录") << path;
  }
  // The login paths still pass without a token (and refuse the bad body themselves).
  EXPECT_EQ(Call("POST", "/api/user/auth/login", "{}").message(), "用户名和密码不能为空");
}

TEST_F(AccountsHttpTest, TheGuardFollowsTheMatchedRoutesDeclaration) {
  // One handler serves all three routes, so differences in the answers come from how each route
  // was declared.
  const auto reached = [](web::Context& c) { c.string(200, "reached"); };
  api_->add(web::Route::Get("/declared/open").doc("测试", "公开").open().handle(reached));
  api_->add(web::Route::Get("/declared/secured").doc("测试", "需登录").handle(reached));
  // A route without a declaration is treated like a secured one: forgetting to declare it closes
  // it rather than opening it.
  api_->GET("/declared/plain", reached);  // no declaration
  const std::string token = LoginToken("/api/user/auth/login", student.Phone, "stu-pw");
  struct Case {
    const char* name;
    std::string method, path;
    std::optional<std::string> token;
    int status;
    std::string body;  // the message of an envelope, else the whole body
  };
  const std::vector<Case> cases = {
      {"open, no token", "GET", "/api/declared/open", std::nullopt, 200, "reached"},
      // An open route never asks the store, so a dead token does not matter there.
      {"open, unknown token", "GET", "/api/declared/open", "no-such-token", 200, "reached"},
      {"secured, no token", "GET", "/api/declared/secured", std::nullopt, 401, "未登录"},
      {"secured, unknown token", "GET", "/api/declared/secured", "no-such-token", 401,
       "登录已失效，请重新登录"},
      {"secured, a session", "GET", "/api/declared/secured", token, 200, "reached"},
      {"undeclared, no token", "GET", "/api/declared/plain", std::nullopt, 401, "未登录"},
      {"undeclared, a session", "GET", "/api/declared/plain", token, 200, "reached"},
      // Another method of an open path matches no route: the plain 404, no guard.
      {"open path, other method", "PUT", "/api/declared/open", std::nullopt, 404,
       "404 page not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty optional sends no header at all, which the guard words differently from an unknown
    // token.
    const auto a = c.token ? CallAs(*c.token, c.method, c.path) : Call(c.method, c.path);
    EXPECT_EQ(a.status, c.status) << a.body;
    // "reached" and the router's 404 are not JSON objects, so for them the whole body is compared
    // instead of a message.
    EXPECT_EQ(a.json.isObject() ? a.message() : a.body, c.body);
  }
}

// Runs each kind of account change against a student with two open sessions and checks which of
// them survive. Changes to the password, status, deletion mark, user name or phone end sessions;
// the harmless update does not.
TEST_F(AccountsHttpTest, AccountChangesEndTheAccountsSessions) {
  struct Case {
    const char* name;
    const char* method;
    std::string suffix;  // after /api/sys-users/<student id>
    std::string body;
    bool byStudent;             // made with the student's first session, else the administrator's
    bool firstSessionSurvives;  // the session that made the change keeps working
    bool othersSurvive;
  };
  // The column may be given in upper case and the status as text, and both must count as a freeze.
  // In "other changes" the status is 1, the value an active account already has, so naming the
  // column alone must not end sessions.
  const std::vector<Case> cases = {
      {"own password change", "PUT", "/password",
       R"({"oldPassword":"stu-pw","newPassword":"stu-pw-2"})", true, true, false},
      {"password set by the administrator", "PATCH", "",
       R"({"password":"x-pass-1","realname":"r"})", false, false, false},
      {"freeze with a number", "PATCH", "", R"({"status":2})", false, false, false},
      {"freeze with a text", "PATCH", "", R"({"STATUS":"2"})", false, false, false},
      {"soft delete by PATCH", "PATCH", "", R"({"del_flag":1})", false, false, false},
      {"freeze by PUT", "PUT", "", "", false, false, false},
      {"delete", "DELETE", "", "", false, false, false},
      {"other changes", "PATCH", "", R"({"email":"x@y.z","status":1})", false, true, true},
      // A session names the account by its user name and phone: a new one ends them all.
      {"new phone", "PATCH", "", R"({"phone":"13800000000"})", false, false, false},
      {"rename with a new password", "PATCH", "", "RENAME", false, false, false},
  };
  // A single administrator session serves the whole table, so a case that ended it by mistake
  // would also break the ones after it.
  const std::string adm = LoginToken("/api/sys/auth/login", admin.Username, "admin-pw");
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    // A fresh student for each case, with two sessions.
    const SysUser stu =
        MakeAccount({Unique("rv" + std::to_string(n)), UniquePhone(100 + n), "stu-pw"});
    // The first session may be the one making the change and the second is a bystander, so that
    // "all but the caller's" can be told from "all".
    const std::vector<std::string> tokens = {
        LoginToken("/api/user/auth/login", stu.Phone, "stu-pw"),
        LoginToken("/api/user/auth/login", stu.Phone, "stu-pw")};
    // A token that was already dead would make a later "ended" result meaningless, so both must be
    // alive before the change.
    ASSERT_EQ(Alive(tokens), (std::vector<bool>{true, true}));

    std::string body = c.body;
    // "RENAME" and the empty PUT body stand for texts that need the student's generated name,
    // which is known only inside the loop.
    if (body == "RENAME")
      body = R"({"username":")" + stu.Username + R"(-new","password":"pw-pass-2"})";
    // PUT replaces the record, so the name and phone are sent unchanged and only the status
    // differs. DELETE also has an empty body but keeps it, and the password change is a PUT that
    // brings its own.
    if (c.body.empty() && std::string(c.method) == "PUT") {
      body = R"({"username":")" + stu.Username + R"(","phone":")" + stu.Phone + R"(","status":2})";
    }
    const auto a = CallAs(c.byStudent ? tokens[0] : adm, c.method,
                          "/api/sys-users/" + stu.ID + c.suffix, body);
    ASSERT_EQ(a.status, 200) << a.body;

    // For the student's own password change this expects true, false: the session that made the
    // change stays and the other ends.
    EXPECT_EQ(Alive(tokens), (std::vector<bool>{c.firstSessionSurvives, c.othersSurvive}));
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      // Looks at the same sessions through the guard, where an ended one has to be worded as
      // expired and not as a missing login.
      const auto info = CallAs(tokens[i], "GET", "/api/user/auth/info");
      if (info.status != 200) {
        EXPECT_EQ(info.message(), "登录已失效，请重新登录");
      }
    }
    EXPECT_EQ(CallAs(adm, "GET", "/api/sys/auth/info").status, 200) << "the administrator stays";
  }
}

// Rights follow the user name: a second account of an administrator's name would get them, and
// an administrator's old token must not outlive a rename.
TEST_F(AccountsHttpTest, UserNamesStayUniqueAndARenameNeedsANewPassword) {
  const std::string adm = LoginToken("/api/sys/auth/login", admin.Username, "admin-pw");
  // The phone is unused and a password is given, so the duplicate name is the one reason left to
  // refuse the account.
  const auto twin = CallAs(adm, "POST", "/api/sys-users",
                           R"({"username":")" + admin.Username + R"(","phone":")" + UniquePhone(7) +
                               R"(","password":"twin-pw-1"})");
  EXPECT_EQ(twin.status, 400) << twin.body;
  EXPECT_EQ(twin.message(), "用户名已存在");
  // Nor can an existing account take the name, by PATCH or PUT.
  const auto patched = CallAs(adm, "PATCH", "/api/sys-users/" + student.ID,
                              R"({"username":")" + admin.Username + R"(","password":"pw-pass-3"})");
  EXPECT_EQ(patched.message(), "用户名已存在") << patched.body;
  const auto replaced =
      CallAs(adm, "PUT", "/api/sys-users/" + student.ID,
             R"({"username":")" + admin.Username + R"(","newPassword":"pw-pass-4"})");
  EXPECT_EQ(replaced.message(), "用户名已存在") << replaced.body;

  // The stored hash covers the name: a rename alone would lock the account out.
  for (const auto& [method, body] : std::vector<std::pair<std::string, std::string>>{
           {"PATCH", R"({"username":"renamed-alone"})"},
           {"PUT", R"({"username":"renamed-alone","phone":")" + student.Phone + R"("})"}}) {
    const auto a = CallAs(adm, method, "/api/sys-users/" + student.ID, body);
    EXPECT_EQ(a.status, 400) << method << " " << a.body;
    EXPECT_EQ(a.message(), "修改用户名需要同时设置新密码") << method;
  }
  // None of the refused attempts may have changed the name, neither the taken one nor the renames
  // without a password.
  EXPECT_EQ(Stored(student.ID)->Username, student.Username);

  // The administrator renamed (with a new password): the old token no longer passes, the new
  // name and password log in, and the password is stored hashed.
  const std::string renamed = admin.Username + "-2";
  const auto rename = CallAs(adm, "PUT", "/api/sys-users/" + admin.ID,
                             R"({"username":")" + renamed + R"(","phone":")" + admin.Phone +
                                 R"(","status":1,"newPassword":"admin-pw-2"})");
  ASSERT_EQ(rename.status, 200) << rename.body;
  // The renaming session ends as well, although the administrator made the change on their own
  // account.
  EXPECT_EQ(CallAs(adm, "GET", "/api/sys/auth/info").status, 401);
  EXPECT_NE(Stored(admin.ID)->Password, "admin-pw-2");
  // Rights follow the configured name, so the new name has to be listed. Without this the PATCH
  // further down would be refused with 403.
  auto cfg = config::AppConfig();
  cfg.Security.Admins = {renamed};
  config::SetAppConfig(cfg);
  const std::string again = LoginToken("/api/sys/auth/login", renamed, "admin-pw-2");
  EXPECT_EQ(CallAs(again, "GET", "/api/sys/auth/info").status, 200);

  // A password set by PATCH is given in clear and stored hashed: the student logs in with it.
  ASSERT_EQ(
      CallAs(again, "PATCH", "/api/sys-users/" + student.ID, R"({"password":"stu-pw-9"})").status,
      200);
  EXPECT_NE(Stored(student.ID)->Password, "stu-pw-9");
  // The returned token is not needed: LoginToken itself expects a 200 and registers the token for
  // clean-up.
  LoginToken("/api/user/auth/login", student.Phone, "stu-pw-9");
}

TEST_F(AccountsHttpTest, AccountSetFollowsItsSessions) {
  const std::string key = modules::accounts::RedisSessionStore::AccountKey(student.ID);
  const std::string first = LoginToken("/api/user/auth/login", student.Phone, "stu-pw");
  const std::string second = LoginToken("/api/user/auth/login", student.Phone, "stu-pw");
  // Reads the set afresh at each call. Redis returns set members in no fixed order, so they are
  // sorted, and the expected lists are sorted the same way. A failed command gives an empty list,
  // which fails the comparisons below.
  const auto members = [&] {
    auto reply = redis_->command({"SMEMBERS", key});
    std::vector<std::string> out;
    if (reply) {
      for (const auto& e : reply->elements) out.push_back(e.str);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  auto both = std::vector<std::string>{first, second};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(members(), both);
  // It lives as long as a session does.
  auto ttl = redis_->command({"TTL", key});
  ASSERT_TRUE(ttl.ok());
  // Redis answers TTL with -1 for a key without expiry and -2 for a missing key, so a positive
  // value rules out both.
  EXPECT_GT(ttl->integer, 0);
  // The second login comes after the first and may have renewed the set's lifetime, so a second of
  // slack is allowed against the first session.
  EXPECT_LE(ttl->integer, SessionTTL(first) + 1);

  // A session that ended (expired, logged out) leaves the set at the next login.
  ASSERT_TRUE(redis_->del("login:token:" + first).ok());
  const std::string third = LoginToken("/api/user/auth/login", student.Phone, "stu-pw");
  auto expected = std::vector<std::string>{second, third};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members(), expected);

  // A session opened before accounts had sets joins its set when it is next used.
  ASSERT_TRUE(redis_->del(key).ok());
  EXPECT_EQ(CallAs(second, "GET", "/api/user/auth/info").status, 200);
  EXPECT_EQ(members(), std::vector<std::string>{second});
}

// Covers a change that reaches the database while the session store cannot be reached: the caller
// must get an error rather than a success that leaves old sessions running.
TEST_F(AccountsHttpTest, AChangeWhoseSessionsCannotBeEndedIsReportedAsUnavailable) {
  cache::Options closed;
  closed.addr = "127.0.0.1:1";
  // Keeps the test short if the connection attempt hangs instead of being refused at once.
  closed.dialTimeout = std::chrono::milliseconds(300);
  const auto deadRedis = cache::Redis::Create(closed);
  const modules::accounts::RedisSessionStore deadStore(*deadRedis);
  // The database is the working one and only the session store is dead, so the failure can be
  // traced to ending the sessions.
  const auto service = modules::accounts::NewSysUserService(*db_, deadStore);
  const SysUser stu = MakeAccount({Unique("dead"), UniquePhone(90), "stu-pw"});
  const auto st = service.UpdatePassword(stu.ID, "stu-pw", "new-pw");
  ASSERT_FALSE(st.ok());
  // Compares the exact message, because a refused old password would also give a failed status.
  EXPECT_EQ(st.error().message, modules::accounts::kSessionsNotRevoked);
}

}  // namespace
}  // namespace accounts_test

namespace accounts_test {
namespace {

// What an operator needs: a forgotten password reset without the old one (every session ends),
// the accounts found by part of a name or phone, and new passwords held to the policy.
TEST_F(AccountsHttpTest, AdministratorResetsAPasswordAndFindsAccountsByKeyword) {
  const std::string adm = LoginToken("/api/sys/auth/login", admin.Username, "admin-pw");
  const std::string stu = LoginToken("/api/user/auth/login", student.Phone, "stu-pw");
  const std::string reset = "/api/sys-users/" + student.ID + "/reset-password";

  // The password route lets students change their own password by proving the old one. A reset
  // asks for no old password, so it stays with administrators even for one's own account.
  EXPECT_EQ(CallAs(stu, "PUT", reset, R"({"newPassword":"mine-pw-1"})").status, 403)
      << "a student cannot reset even their own password";
  // "short1" mixes letters and a digit but has six characters, so the length alone makes it fail.
  const auto weak = CallAs(adm, "PUT", reset, R"({"newPassword":"short1"})");
  EXPECT_EQ(weak.status, 400);
  EXPECT_EQ(weak.message(), "密码长度至少8位，且包含字母、数字、符号中的两种");
  // The password satisfies the policy, so the unknown id is what decides the answer: 404 and not
  // 400.
  const auto unknown = CallAs(adm, "PUT", "/api/sys-users/no-such-id/reset-password",
                              R"({"newPassword":"reset-pw-1"})");
  EXPECT_EQ(unknown.status, 404) << unknown.body;
  const auto done = CallAs(adm, "PUT", reset, R"({"newPassword":"reset-pw-1"})");
  ASSERT_EQ(done.status, 200) << done.body;
  EXPECT_EQ(CallAs(stu, "GET", "/api/user/auth/info").status, 401) << "every session ended";
  EXPECT_FALSE(login_->Login(student.Phone, "stu-pw").ok());
  LoginToken("/api/user/auth/login", student.Phone, "reset-pw-1");

  // Part of a user name, a real name or a phone; LIKE's own characters are taken literally.
  const SysUser pct = MakeAccount({Unique("50%off"), UniquePhone(9), "stu-pw"});
  struct Case {
    std::string keyword;
    std::vector<std::string> ids;
  } const cases[] = {
      {Unique("stu").substr(1), {student.ID}},
      {student.Phone.substr(2), {student.ID}},
      {"测试" + admin.Username, {admin.ID}},
      {"50%", {pct.ID}},
      {"0_o", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyword);
    std::string encoded;
    // Percent-encodes each byte, high half first: the digit 5 is 0x35 and becomes "%35", the
    // percent sign becomes "%25". The unsigned type keeps bytes of Chinese text from turning into
    // negative table indexes.
    for (const unsigned char ch : c.keyword) {
      static const char* hex = "0123456789ABCDEF";
      encoded += {'%', hex[ch >> 4], hex[ch & 15]};
    }
    // The page size of 100 leaves room for unexpected extra matches, which then show up in the
    // comparison of ids.
    const auto list = CallAs(adm, "GET", "/api/sys-users?size=100&keyword=" + encoded);
    ASSERT_EQ(list.status, 200) << list.body;
    std::vector<std::string> ids;
    for (const auto& row : list.data()->find("list")->asArray())
      ids.push_back(row.find("id")->asString());
    EXPECT_EQ(ids, c.ids);
    // The total is checked beside the rows, so a count that ignored the keyword would fail even
    // when the rows are right.
    EXPECT_EQ(list.data()->find("total")->asInt(), static_cast<std::int64_t>(c.ids.size()));
  }
}

}  // namespace
}  // namespace accounts_test
