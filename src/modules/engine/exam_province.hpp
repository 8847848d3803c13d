#pragma once
// Exam provinces. With season.home_province set, a plan, history row or control line belongs to
// the province its exam_province names, a row that names none to the home province, and a score
// reads the rows of its own province (the home province when it names none). Without the
// setting, or on a table without the column, every score reads every row, as before provinces.
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace modules::engine {

inline constexpr std::string_view kExamProvinceColumn = "exam_province";

// Whether the rows of `table` are told apart by exam province.
[[nodiscard]] bool ReadsByExamProvince(const db::Executor& ex, std::string_view table);

// The province whose rows a score of `scoreProvince` reads.
[[nodiscard]] std::string ExamProvinceOf(std::string_view scoreProvince);

// Appends " AND <condition>" with its value to a statement over `table`, read through `alias`
// (empty: the bare column), so that it reads only the rows of the score's province; appends
// nothing when the table's rows are not told apart by province.
void AppendExamProvinceCondition(const db::Executor& ex, std::string_view table,
                                 std::string_view alias, std::string_view scoreProvince,
                                 std::string& sql, db::Args& args);

}  // namespace modules::engine
