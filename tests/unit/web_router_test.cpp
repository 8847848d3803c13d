// The engine without sockets: route precedence, trailing-slash redirects, the plain 404,
// chain order and abort, recovery, basic authentication and the client-IP rule.
#include <gtest/gtest.h>

#include <boost/beast/core/string.hpp>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "web/engine.hpp"
#include "web/middleware.hpp"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Fills the request by position, so the order here must follow the members of web::Request:
// method, target, headers, an empty string, then the peer. The default peer is a documentation
// address; cases about client addresses pass their own.
web::Request Req(std::string method, std::string target, Headers headers = {},
                 std::string peer = "192.0.2.1") {
  return web::Request{std::move(method), std::move(target), std::move(headers), "",
                      std::move(peer)};
}

// Compares names without regard to case and returns the first match. An absent header and one with
// an empty value both come back as "", so a check against "" cannot tell them apart.
std::string HeaderOf(const web::Response& r, std::string_view name) {
  for (const auto& [key, value] : r.headers)
    if (boost::beast::iequals(key, name)) return value;
  return {};
}

// Answers with the route pattern and its parameters, so a case shows which route won.
web::Handler Echo() {
  return [](web::Context& c) {
    std::string out = c.fullPath();
    // Only these three names are looked up, and always in this order, so a pattern with a
    // parameter of another name needs it added here to show in the body. For /users/3/books/9 the
    // result is "/users/:id/books/:book id=3 book=9". An empty parameter is left out.
    for (const char* name : {"id", "book", "any"})
      if (!c.param(name).empty()) out += std::string(" ") + name + "=" + c.param(name);
    c.string(200, out);
  };
}

// All patterns live in one engine so that they compete. For /a/list/x the fixed "list" matches
// first but has no "x" below it, so the search returns to :id, takes "list" as its value and goes
// on to /x. In the same way /s/fixed/more falls back from /s/fixed to the catch-all.
TEST(WebRouter, FixedBeatsParamBeatsCatchAllWithBacktracking) {
  web::Engine engine;
  for (const char* pattern :
       {"/a/list", "/a/:id", "/a/:id/x", "/s/fixed", "/s/*any", "/users/:id/books/:book", "/"})
    engine.GET(pattern, Echo());

  // `want` is the body Echo builds: the winning pattern, then its parameters. A catch-all value
  // keeps its leading slash, so /s/ yields "/" and not an empty value, which Echo would drop.
  // Parameter values arrive percent-decoded, and the query takes no part in matching.
  const struct {
    const char* target;
    const char* want;
  } cases[] = {
      {"/a/list", "/a/list"},
      {"/a/list?x=1", "/a/list"},
      {"/a/42", "/a/:id id=42"},
      {"/a/list/x", "/a/:id/x id=list"},  // the fixed branch fails one level down
      {"/a/7/x", "/a/:id/x id=7"},
      {"/a/%E4%B8%AD", "/a/:id id=中"},
      {"/s/fixed", "/s/fixed"},
      {"/s/fixed/more", "/s/*any any=/fixed/more"},
      {"/s/index.html", "/s/*any any=/index.html"},
      {"/s/", "/s/*any any=/"},
      {"/s/a/b/c", "/s/*any any=/a/b/c"},
      {"/users/3/books/9", "/users/:id/books/:book id=3 book=9"},
      {"/", "/"},
  };
  for (const auto& tc : cases) {
    const auto r = engine.serve(Req("GET", tc.target));
    EXPECT_EQ(r.status, 200) << tc.target;
    EXPECT_EQ(r.body, tc.want) << tc.target;
  }
}

// Registration checks for conflicts itself, so a bad route table fails before any request is
// served. The clash is judged by position, not by whole pattern: /a/:name/x differs from /a/:id in
// length, yet both name the segment after /a/.
TEST(WebRouter, RegistrationMistakesThrowAtStartUp) {
  web::Engine engine;
  engine.GET("/a/:id", Echo());
  EXPECT_THROW(engine.GET("/a/:id", Echo()), std::logic_error);      // duplicate
  EXPECT_THROW(engine.GET("/a/:name/x", Echo()), std::logic_error);  // other name, same place
  EXPECT_THROW(engine.GET("/b/*rest/x", Echo()), std::logic_error);  // catch-all not last
  EXPECT_NO_THROW(engine.POST("/a/:id", Echo()));                    // another method's tree
}

// A global middleware that counts its runs and marks the answer, standing in for the
// request log and CORS.
struct Marker {
  // Both counters can be reset with `marker = {}` between requests: the assignment changes the
  // values but keeps the object's address, which the registered handler relies on.
  int runs = 0;
  int statusSeen = 0;
  web::Handler handler() {
    // Captures `this`, so the Marker must stay alive and in place for as long as the engine may
    // call the handler.
    return [this](web::Context& c) {
      ++runs;
      c.setHeader("X-Marked", "1");
      // Returns without calling next(), so statusSeen stays 0 for a preflight while runs still
      // goes up.
      if (c.method() == "OPTIONS") return c.abortWithStatus(204);
      c.next();
      // Read after next() returns, when the rest of the chain has run, so it holds the status the
      // later handlers left.
      statusSeen = c.statusCode();
    };
  }
};

// A path that fails only by its final slash is redirected if the same method has the other
// variant. GET gets 301; POST gets 307, which obliges the client to repeat the method and body.
TEST(WebRouter, TrailingSlashRedirectsBeforeAnyMiddleware) {
  web::Engine engine;
  Marker marker;
  engine.useGlobal(marker.handler());
  auto api = engine.group("/api");
  api.GET("/user/score/", Echo());
  api.POST("/items", Echo());
  api.GET("/items/:id", Echo());

  // Matching uses the decoded path, but Location is cut from the raw target. So 5%2F counts as
  // ending in a slash and loses all three characters, while sc%6Fre keeps its escape and gains a
  // slash before the "?". The query is carried over untouched, and an absolute target loses its
  // scheme and host.
  const struct {
    const char* method;
    const char* target;
    int status;
    const char* location;
  } cases[] = {
      {"GET", "/api/user/score", 301, "/api/user/score/"},
      {"GET", "/api/user/score?a=1&b=x%20y", 301, "/api/user/score/?a=1&b=x%20y"},
      {"POST", "/api/items/", 307, "/api/items"},
      {"GET", "/api/items/5/", 301, "/api/items/5"},
      // The path's escapes stay whole, whichever side the slash is added or removed.
      {"GET", "/api/items/5%2F", 301, "/api/items/5"},
      {"GET", "/api/items/a%20b/", 301, "/api/items/a%20b"},
      {"GET", "/api/user/sc%6Fre?q=%2F", 301, "/api/user/sc%6Fre/?q=%2F"},
      {"GET", "http://example.com/api/items/5/?a=1", 301, "/api/items/5?a=1"},
  };
  for (const auto& tc : cases) {
    const auto r = engine.serve(Req(tc.method, tc.target));
    EXPECT_EQ(r.status, tc.status) << tc.target;
    EXPECT_EQ(HeaderOf(r, "Location"), tc.location) << tc.target;
    EXPECT_EQ(HeaderOf(r, "X-Marked"), "") << tc.target;
  }
  // Checked once after the loop: the counter is not reset between cases, so zero covers all the
  // redirects.
  EXPECT_EQ(marker.runs, 0);
}

TEST(WebRouter, UnmatchedPathOrMethodIs404AfterGlobalMiddleware) {
  web::Engine engine;
  Marker marker;
  engine.useGlobal(marker.handler());
  // This guard would answer 401 if it ran. The 404s expected below for paths under /api therefore
  // show that a group's middleware belongs to its matched routes, unlike the global kind.
  auto api = engine.group("/api", {[](web::Context& c) { c.abortWithStatus(401); }});
  api.POST("/items", Echo());
  api.GET("/user/score/", Echo());

  // Unknown path, wrong method, and a slash variant whose route has another method only.
  for (const auto& [method, target] :
       std::vector<std::pair<const char*, const char*>>{{"GET", "/nope"},
                                                        {"DELETE", "/api/items"},
                                                        {"GET", "/api/items"},
                                                        {"POST", "/api/user/score"},
                                                        // slashes only the decoding would make
                                                        {"POST", "%2Fapi/items"},
                                                        {"POST", "http://h:1%2Fapi/items"}}) {
    // Clears the counts of the previous case; the handler still points at this same object.
    marker = {};
    const auto r = engine.serve(Req(method, target));
    EXPECT_EQ(r.status, 404) << method << " " << target;
    EXPECT_EQ(r.body, "404 page not found");
    EXPECT_EQ(HeaderOf(r, "Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(HeaderOf(r, "X-Marked"), "1");
    EXPECT_EQ(marker.runs, 1);
    EXPECT_EQ(marker.statusSeen, 404);  // what the request log would record
  }

  // A middleware's own answer stands: a preflight to an unknown path.
  const auto preflight = engine.serve(Req("OPTIONS", "/nope"));
  // The abort happens before next(), and the engine must not overwrite the 204 or add the 404 text
  // to it.
  EXPECT_EQ(preflight.status, 204);
  EXPECT_EQ(preflight.body, "");
}

// The fallback answers unmatched GET and HEAD after the global middleware; what it leaves
// unwritten, other methods and redirects keep their usual answers.
TEST(WebRouter, FallbackAnswersUnmatchedReadsOnly) {
  web::Engine engine;
  Marker marker;
  engine.useGlobal(marker.handler());
  engine.GET("/api/items", Echo());
  // Writes nothing for /skip, which is how a fallback declines: the engine then gives its plain
  // 404.
  engine.setFallback([](web::Context& c) {
    if (c.path() != "/skip") c.string(200, "app " + c.path());
  });

  // A null body means the body is not compared, as for the redirect, where only the status
  // matters.
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* body;
  };
  for (const auto& tc : std::vector<Case>{{"GET", "/", 200, "app /"},
                                          {"GET", "/forms/12", 200, "app /forms/12"},
                                          {"HEAD", "/forms", 200, "app /forms"},
                                          {"GET", "/api/items", 200, "/api/items"},
                                          {"GET", "/skip", 404, "404 page not found"},
                                          {"POST", "/forms", 404, "404 page not found"},
                                          {"GET", "/api/items/", 301, nullptr}}) {
    marker = {};
    const auto r = engine.serve(Req(tc.method, tc.target));
    EXPECT_EQ(r.status, tc.status) << tc.method << " " << tc.target;
    if (tc.body != nullptr) {
      EXPECT_EQ(r.body, tc.body) << tc.method << " " << tc.target;
    }
    // The redirect is decided before the chain starts, so the marker runs zero times there and
    // exactly once in the other cases.
    EXPECT_EQ(marker.runs, tc.status == 301 ? 0 : 1) << tc.method << " " << tc.target;
  }
  // Has to stay after the loop, since it depends on this engine having already served requests.
  EXPECT_THROW(engine.setFallback({}), std::logic_error) << "set after serving started";
}

// HEAD on a GET route runs the GET route (the server then leaves the body out); HEAD on a path
// no GET route has is still 404, and a route of HEAD's own wins.
TEST(WebRouter, HeadIsAnsweredAsGet) {
  web::Engine engine;
  engine.GET("/healthz", [](web::Context& c) { c.string(200, "ok"); });
  engine.POST("/only-post", [](web::Context& c) { c.string(200, "posted"); });
  const auto head = engine.serve(Req("HEAD", "/healthz"));
  EXPECT_EQ(head.status, 200);
  // serve() itself keeps the body for HEAD; a caller that writes to a socket has to leave it out.
  EXPECT_EQ(head.body, "ok");
  EXPECT_EQ(engine.serve(Req("HEAD", "/only-post")).status, 404);
  EXPECT_EQ(engine.serve(Req("HEAD", "/nope")).status, 404);
  EXPECT_EQ(engine.serve(Req("GET", "/healthz")).body, "ok");
}

TEST(WebRouter, ChainRunsInOrderAndAbortStopsIt) {
  web::Engine engine;
  std::string trace;
  // The returned lambda holds `name` by value because the parameter ends with this call, and
  // `trace` by reference so that all handlers append to one string.
  const auto around = [&trace](std::string name) {
    return [&trace, name](web::Context& c) {
      trace += name + ">";
      c.next();
      trace += "<" + name;
    };
  };
  const auto plain = [&trace](std::string name) {
    return [&trace, name](web::Context&) { trace += name + " "; };  // no next(): chain goes on
  };
  engine.useGlobal(around("G"));
  auto outer = engine.group("/o", {plain("O")});
  auto inner = outer.group("/i", {around("I")});
  inner.GET("/h", plain("H"));
  // Two handlers in one group: the first aborts, so neither "after" nor the route's own H may
  // leave a mark.
  auto guarded = outer.group("/g", {[&trace](web::Context& c) {
                                      trace += "stop ";
                                      c.abortWithStatus(403);
                                    },
                                    plain("after")});
  guarded.GET("/h", plain("H"));

  engine.serve(Req("GET", "/o/i/h"));
  EXPECT_EQ(trace, "G>O I>H <I<G");

  trace.clear();
  const auto r = engine.serve(Req("GET", "/o/g/h"));
  // Aborting stops handlers that have not started but does not unwind those already running: G
  // still gets control back from next() and writes "<G".
  EXPECT_EQ(trace, "G>O stop <G");
  EXPECT_EQ(r.status, 403);
}

TEST(WebRouter, RecoveryAnswers500AndTheEngineKeepsServing) {
  web::Engine engine;
  // Registered first so that it encloses everything after it; an exception passes out through the
  // later middleware's next() before it is caught here.
  engine.useGlobal(web::Recovery());
  bool laterRan = false;
  engine.useGlobal([&laterRan](web::Context& c) {
    c.setHeader("Access-Control-Allow-Origin", "http://a.example");  // as CORS does
    c.next();
    laterRan = true;  // skipped: the exception passes through
  });
  engine.GET("/boom", [](web::Context& c) {
    // Writes a complete answer before throwing, so recovery has something to discard: status 200,
    // the body and its content type.
    c.json(200, R"({"half":true})");
    throw std::runtime_error("boom");
  });
  engine.GET("/ok", Echo());

  // Capture starts just before the failing request and ends right after it, so the text holds only
  // what that request logged.
  testing::internal::CaptureStderr();
  const auto failed = engine.serve(Req("GET", "/boom"));
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, "");
  // The half-written JSON is gone with its content type; the headers set on the way in stay.
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"Access-Control-Allow-Origin", "http://a.example"}};
  // Compares the whole list, so a leftover Content-Type or any extra header would fail the test.
  EXPECT_EQ(failed.headers, kept);
  EXPECT_FALSE(laterRan);
  EXPECT_NE(stderrText.find("[Recovery] panic recovered: boom\n"), std::string::npos) << stderrText;

  const auto next = engine.serve(Req("GET", "/ok"));
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(next.body, "/ok");
}

// Without Recovery the engine catches nothing: the exception reaches the caller of serve() with
// its own type.
TEST(WebRouter, WithoutRecoveryHandlerExceptionsLeaveServe) {
  web::Engine engine;
  engine.GET("/boom", [](web::Context&) { throw std::runtime_error("boom"); });
  EXPECT_THROW(engine.serve(Req("GET", "/boom")), std::runtime_error);
}

// The password contains a colon itself, so only the first colon of the credentials separates user
// from password.
TEST(WebMiddleware, BasicAuthChallengesUntilBothPartsMatch) {
  web::Engine engine;
  auto docs = engine.group("/swagger", {web::BasicAuth("admin", "p:ss")});
  docs.GET("/*any", Echo());

  // base64 of "admin:p:ss", "admin:wrong", "Admin:p:ss" and ":" (computed with base64(1)).
  const struct {
    const char* authorization;  // nullptr: header absent
    int status;
  } cases[] = {
      {nullptr, 401},
      {"Basic YWRtaW46d3Jvbmc=", 401},
      {"Basic QWRtaW46cDpzcw==", 401},
      {"Basic Og==", 401},
      {"Basic not-base64!", 401},
      {"Bearer YWRtaW46cDpzcw==", 401},
      {"Basic YWRtaW46cDpzcw", 401},        // padding left out
      {"Basic YWRtaW46cD=zcw==", 401},      // '=' inside the text
      {"Basic YWRtaW46cDpzcw==    ", 401},  // trailing blanks
      {"Basic YWRtaW46cDpzcw==", 200},
      {"basic YWRtaW46cDpzcw==", 200},  // the scheme name ignores case
      {"Basic   YWRtaW46cDpzcw==", 200},
  };
  for (const auto& tc : cases) {
    Headers headers;
    // The header is left out altogether for the null case, and its lower-case name also checks
    // that the lookup ignores case.
    if (tc.authorization) headers.emplace_back("authorization", tc.authorization);
    const auto r = engine.serve(Req("GET", "/swagger/index.html", headers));
    const std::string label = tc.authorization ? tc.authorization : "(none)";
    // A status still at 0 would count as 200 here; Echo sets 200 explicitly.
    EXPECT_EQ(r.status == 0 ? 200 : r.status, tc.status) << label;
    if (tc.status == 401) {
      EXPECT_EQ(HeaderOf(r, "WWW-Authenticate"), "Basic realm=\"Authorization Required\"") << label;
      EXPECT_EQ(r.body, "") << label;
    }
  }
  // An empty user name is refused when the middleware is built, not at the first request.
  EXPECT_THROW(web::BasicAuth("", "x"), std::invalid_argument);
}

TEST(WebMiddleware, ConstantTimeEqualsComparesContentAndLength) {
  EXPECT_TRUE(web::ConstantTimeEquals("", ""));
  EXPECT_TRUE(web::ConstantTimeEquals("secret", "secret"));
  EXPECT_FALSE(web::ConstantTimeEquals("secret", "secreT"));
  EXPECT_FALSE(web::ConstantTimeEquals("secret", "secret2"));
}

TEST(WebClientIp, ForwardingHeadersCountOnlyFromTrustedPeers) {
  // Default options name no trusted peers, so forwarding headers are ignored for every peer.
  const web::Engine untrusting;
  const web::Engine engine(
      web::EngineOptions{{"10.0.0.0/8", "::1", "192.0.2.7", "172.16.9.9/12", "fd00::/8"}});
  const struct {
    const web::Engine* engine;
    const char* peer;
    Headers headers;
    const char* want;
  } cases[] = {
      {&untrusting,
       "10.1.2.3",
       {{"X-Forwarded-For", "1.2.3.4"}, {"X-Real-IP", "5.6.7.8"}},
       "10.1.2.3"},
      {&untrusting, "::ffff:127.0.0.1", {}, "127.0.0.1"},
      {&engine, "203.0.113.5", {{"X-Forwarded-For", "1.2.3.4"}}, "203.0.113.5"},
      {&engine, "10.1.2.3", {{"X-Forwarded-For", "1.2.3.4, 10.0.0.9"}}, "1.2.3.4"},
      {&engine, "10.1.2.3", {{"x-forwarded-for", "9.9.9.9,1.2.3.4"}}, "1.2.3.4"},
      {&engine, "10.1.2.3", {{"X-Forwarded-For", "10.0.0.1, 10.0.0.2"}}, "10.0.0.1"},
      {&engine, "10.1.2.3", {{"X-Forwarded-For", "garbage"}, {"X-Real-IP", "5.6.7.8"}}, "5.6.7.8"},
      {&engine, "10.1.2.3", {{"X-Real-IP", "not-an-ip"}}, "10.1.2.3"},
      {&engine, "::ffff:192.0.2.7", {{"X-Real-IP", "2001:db8::1"}}, "2001:db8::1"},
      {&engine, "::1", {{"X-Forwarded-For", "::ffff:198.51.100.1"}}, "198.51.100.1"},
      {&engine, "192.0.2.8", {{"X-Forwarded-For", "1.2.3.4"}}, "192.0.2.8"},
      {&engine, "172.31.0.1", {{"X-Forwarded-For", "1.2.3.4"}}, "1.2.3.4"},  // host bits ignored
      {&engine, "fd12::7", {{"X-Forwarded-For", "1.2.3.4"}}, "1.2.3.4"},
      {&engine, "fe80::7", {{"X-Forwarded-For", "1.2.3.4"}}, "fe80::7"},
  };
  for (const auto& tc : cases) {
    const auto request = Req("GET", "/", tc.headers, tc.peer);
    EXPECT_EQ(tc.engine->clientIp(request), tc.want) << tc.peer;
  }
  // Bad entries throw from the constructor: a prefix may have at most 32 bits for IPv4 and 128 for
  // IPv6, and host names are not accepted.
  EXPECT_THROW(web::Engine(web::EngineOptions{{"10.0.0.0/33"}}), std::invalid_argument);
  EXPECT_THROW(web::Engine(web::EngineOptions{{"proxy.local"}}), std::invalid_argument);
  EXPECT_THROW(web::Engine(web::EngineOptions{{"fd00::/129"}}), std::invalid_argument);
}

TEST(WebClientIp, HandlersSeeTheResolvedAddress) {
  web::Engine engine(web::EngineOptions{{"127.0.0.1"}});
  engine.GET("/ip", [](web::Context& c) { c.string(200, c.clientIp()); });
  const auto r =
      engine.serve(Req("GET", "/ip", {{"X-Forwarded-For", "198.51.100.9"}}, "::ffff:127.0.0.1"));
  EXPECT_EQ(r.body, "198.51.100.9");
}

}  // namespace
