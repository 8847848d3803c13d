#pragma once
// The "/api" group: the three guards and the eleven controllers, in their fixed order.
#include <memory>
#include <vector>

#include "web/engine.hpp"

namespace app {

// Keeps the controllers alive for the life of the process (handlers refer to them).
struct Controllers {
  std::vector<std::shared_ptr<void>> all;
};

Controllers RegisterApi(web::RouterGroup& api);

}  // namespace app
