#pragma once
// The application-form routes as declared (method, path, parameters, models, examples), each
// given its handler by the controller.
#include "web/route_builder.hpp"

namespace modules::forms {

enum class VolunteerOperation {
  List,
  Create,
  Generate,
  Get,
  Update,
  Delete,
  Check,
  Activate,
  Export,
  Odds
};

web::Route VolunteerRoute(VolunteerOperation operation);

}  // namespace modules::forms
