#pragma once
// The recommended majors as the export's table: the list's rows with the band word and, per
// history year, the admission and control lines.
#include <string>
#include <string_view>
#include <vector>

#include "common/table_export.hpp"
#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {

// One row per major, in the given order; `years` are the history years shown, one pair of
// columns each. The rows' texts move into the table: an export holds each text once.
common::table_export::Table MajorExportTable(std::vector<recommend::UserMajorDTO> rows,
                                             const std::vector<std::string>& years);

}  // namespace modules::recommend
