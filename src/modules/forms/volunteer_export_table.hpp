#pragma once
// A form as a table for its download: one row per entry, in order; the form's name and its score
// above the table.
#include "common/table_export.hpp"
#include "modules/forms/volunteer_service.hpp"

namespace modules::forms {

common::table_export::Table VolunteerTable(const VolunteerExport& form);

}  // namespace modules::forms
