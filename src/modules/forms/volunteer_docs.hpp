#pragma once
// What the API description says of the application-form operations: models, parameters,
// examples and error answers.
#include "web/route_doc.hpp"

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
  Export
};

void RegisterVolunteerModels();
web::RouteDoc VolunteerDoc(VolunteerOperation operation);

}  // namespace modules::forms
