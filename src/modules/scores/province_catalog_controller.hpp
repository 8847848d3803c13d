#pragma once
// GET /user/provinces: the exam provinces the admissions data hold, for any logged-in user.
#include <memory>

#include "db/database.hpp"
#include "modules/scores/province_catalog.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::scores {

class ProvinceCatalogController {
 public:
  explicit ProvinceCatalogController(ProvinceCatalog catalog) : catalog_(std::move(catalog)) {}

  void RegisterRoutes(web::RouterGroup& api);

  void List(web::Context& c);

 private:
  ProvinceCatalog catalog_;
};

std::unique_ptr<ProvinceCatalogController> NewProvinceCatalogController(db::Database& db);

}  // namespace modules::scores
