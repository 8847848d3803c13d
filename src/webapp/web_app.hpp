#pragma once
// Serves the embedded single-page web app at "/" (the engine's fallback for unmatched GETs).
#include <string_view>
#include <vector>

#include "docs/embedded_assets.hpp"
#include "web/context.hpp"

namespace webapp {

// The answer for one path: the file it names, index.html for an app path (the app routes it
// in the browser), nothing (nullptr file) for the service's own prefixes and missing assets.
struct WebAppFile {
  const docs::EmbeddedAsset* file = nullptr;
  std::string_view contentType;
  std::string_view cacheControl;
};
WebAppFile ResolveWebAppPath(std::string_view path, const std::vector<docs::EmbeddedAsset>& files);

// The handler over the embedded files (EmbeddedFiles()).
web::Handler WebAppHandler();

}  // namespace webapp
