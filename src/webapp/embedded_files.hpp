#pragma once
// The web app's files as `vite build` wrote them (web-app/dist), embedded at build time
// (cmake/embed_assets.cmake); names are relative to dist ("index.html", "assets/index-1a2b.js").
#include <vector>

#include "docs/embedded_assets.hpp"

namespace webapp {

const std::vector<docs::EmbeddedAsset>& EmbeddedFiles();

}  // namespace webapp
