#pragma once
// A form as a table for its download: one row per entry, in order, with where the form lands
// there (落点概率); the form's name, its score and its slide probability above the table.
#include "common/table_export.hpp"
#include "modules/forms/volunteer_service.hpp"

namespace modules::forms {

common::table_export::Table VolunteerTable(const VolunteerExport& form);

}  // namespace modules::forms
