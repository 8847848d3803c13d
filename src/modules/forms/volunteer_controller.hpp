/*
 * Declares one handler per form operation, all working through a single service held by value, and
 * two factories that return the controller on the heap.
 */
#pragma once
// The logged-in student's application forms under /user/volunteer.
#include <memory>

#include "modules/forms/volunteer_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::forms {

class VolunteerController {
 public:
  explicit VolunteerController(forms::VolunteerService service) : service_(std::move(service)) {}

  // The registered handlers capture `this`, so the controller must outlive the router and must not
  // be moved after this call.
  void RegisterRoutes(web::RouterGroup& api);

  void List(web::Context& c);
  void Create(web::Context& c);
  void Generate(web::Context& c);
  void Get(web::Context& c);
  void Update(web::Context& c);
  void Check(web::Context& c);
  void Activate(web::Context& c);
  void Delete(web::Context& c);
  void Export(web::Context& c);  // ?format=csv|xlsx
  void Odds(web::Context& c);

 private:
  forms::VolunteerService service_;
};

std::unique_ptr<VolunteerController> NewVolunteerController(db::Database& db, cache::Redis& redis);
std::unique_ptr<VolunteerController> NewVolunteerController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores);

}  // namespace modules::forms
