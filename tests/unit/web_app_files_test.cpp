// Which embedded file the web app answers for a path, with its type and caching: hashed assets
// for good, the page (and any app path, which the browser routes) asked again every time, and
// the service's own prefixes and missing assets left to the plain 404.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "webapp/embedded_files.hpp"
#include "webapp/web_app.hpp"

namespace {

const unsigned char kBytes[] = "x";

std::vector<docs::EmbeddedAsset> Files() {
  return {{"index.html", kBytes, kBytes + 1},
          {"assets/index-Ab12.js", kBytes, kBytes + 1},
          {"assets/index-Cd34.css", kBytes, kBytes + 1},
          {"favicon.svg", kBytes, kBytes + 1}};
}

TEST(WebAppFiles, PathsResolveToFilesWithTypeAndCaching) {
  const auto files = Files();
  struct Case {
    const char* path;
    const char* file;  // nullptr: left to the 404
    const char* type;
    const char* cache;
  };
  const char* immutable = "public, max-age=31536000, immutable";
  for (const auto& tc : std::vector<Case>{
           {"/", "index.html", "text/html; charset=utf-8", "no-cache"},
           {"/index.html", "index.html", "text/html; charset=utf-8", "no-cache"},
           {"/forms/123", "index.html", "text/html; charset=utf-8", "no-cache"},
           {"/apidocs", "index.html", "text/html; charset=utf-8", "no-cache"},
           {"/assets/index-Ab12.js", "assets/index-Ab12.js",
            "application/javascript; charset=utf-8", immutable},
           {"/assets/index-Cd34.css", "assets/index-Cd34.css", "text/css; charset=utf-8",
            immutable},
           {"/favicon.svg", "favicon.svg", "image/svg+xml", "no-cache"},
           {"/assets/index-Old9.js", nullptr, "", ""},
           {"/api", nullptr, "", ""},
           {"/api/nope", nullptr, "", ""},
           {"/swagger/x", nullptr, "", ""},
           {"/healthz", nullptr, "", ""},
           {"/readyz/", nullptr, "", ""},
           {"/metrics", nullptr, "", ""},
       }) {
    const auto answer = webapp::ResolveWebAppPath(tc.path, files);
    if (tc.file == nullptr) {
      EXPECT_EQ(answer.file, nullptr) << tc.path;
      continue;
    }
    ASSERT_NE(answer.file, nullptr) << tc.path;
    EXPECT_STREQ(answer.file->name, tc.file) << tc.path;
    EXPECT_EQ(answer.contentType, tc.type) << tc.path;
    EXPECT_EQ(answer.cacheControl, tc.cache) << tc.path;
  }
}

// The build embeds what Vite wrote: the page and its hashed assets, no source map or stamp.
TEST(WebAppFiles, TheBuiltAppIsEmbedded) {
  const auto& files = webapp::EmbeddedFiles();
  bool index = false, script = false;
  for (const auto& f : files) {
    const std::string name = f.name;
    index = index || name == "index.html";
    script = script || (name.starts_with("assets/") && name.ends_with(".js"));
    EXPECT_FALSE(name.starts_with(".")) << name;
    EXPECT_FALSE(name.ends_with(".map")) << name;
  }
  EXPECT_TRUE(index);
  EXPECT_TRUE(script);
}

}  // namespace
