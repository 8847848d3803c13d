#pragma once
// The recommended majors as the export's table: the list's rows with the band word and, per
// history year, the admission and control lines.
#include <string>
#include <string_view>
#include <vector>

#include "common/table_export.hpp"
#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {

// The band word of a probability (难录取 below 60, 可冲击 below 73, 较稳妥 below 93, else 可保底).
std::string_view BandWordOf(double probability);

// One row per major, in the given order; `years` are the history years shown, one pair of
// columns each. The rows' texts move into the table: an export holds each text once.
common::table_export::Table MajorExportTable(std::vector<recommend::UserMajorDTO> rows,
                                             const std::vector<std::string>& years);

}  // namespace modules::recommend
