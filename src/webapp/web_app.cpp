#include "webapp/web_app.hpp"

#include <array>
#include <string>
#include <utility>

#include "webapp/embedded_files.hpp"

namespace webapp {
namespace {

// Paths the service answers itself: an unknown one keeps its plain 404 instead of the app.
constexpr std::array<std::string_view, 5> kServicePrefixes = {"/api", "/swagger", "/healthz",
                                                              "/readyz", "/metrics"};
// Vite names every built asset by its content hash, so a browser may keep it for good; the
// page itself must be asked again so a new build's asset names are seen.
constexpr std::string_view kAssetDir = "assets/";
constexpr std::string_view kImmutable = "public, max-age=31536000, immutable";
constexpr std::string_view kNoCache = "no-cache";

bool UnderPrefix(std::string_view path, std::string_view prefix) {
  return path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

std::string_view ContentTypeOf(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "application/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".json", "application/json; charset=utf-8"},
  }};
  for (const auto& [ending, type] : kTypes)
    if (name.ends_with(ending)) return type;
  return "application/octet-stream";
}

const docs::EmbeddedAsset* Find(std::string_view name,
                                const std::vector<docs::EmbeddedAsset>& files) {
  for (const auto& file : files)
    if (name == file.name) return &file;
  return nullptr;
}

}  // namespace

WebAppFile ResolveWebAppPath(std::string_view path, const std::vector<docs::EmbeddedAsset>& files) {
  for (const auto prefix : kServicePrefixes)
    if (UnderPrefix(path, prefix)) return {};
  std::string_view name = path;
  while (name.starts_with('/')) name.remove_prefix(1);
  if (const auto* file = Find(name, files)) {
    const bool hashed = name.starts_with(kAssetDir);
    return {file, ContentTypeOf(name), hashed ? kImmutable : kNoCache};
  }
  // A missing asset is a stale or mistyped link: answering the page would hand a script tag
  // HTML. Anything else is a page of the app.
  if (name.starts_with(kAssetDir)) return {};
  const auto* index = Find("index.html", files);
  if (index == nullptr) return {};
  return {index, ContentTypeOf("index.html"), kNoCache};
}

web::Handler WebAppHandler() {
  return [](web::Context& c) {
    const WebAppFile answer = ResolveWebAppPath(c.path(), EmbeddedFiles());
    if (answer.file == nullptr) return;
    c.setHeader("Cache-Control", answer.cacheControl);
    c.data(200, answer.contentType, std::string(answer.file->bytes()));
  };
}

}  // namespace webapp
