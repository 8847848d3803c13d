#include "docs/models.hpp"

#include <map>
#include <mutex>

namespace docs {
namespace {

struct Registry {
  std::mutex mu;
  std::map<std::string, std::string> models;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

void RegisterModel(std::string name, std::string schemaJson) {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  r.models[std::move(name)] = std::move(schemaJson);
}

std::vector<std::pair<std::string, std::string>> Models() {
  auto& r = TheRegistry();
  const std::lock_guard lock(r.mu);
  return {r.models.begin(), r.models.end()};
}

}  // namespace docs
