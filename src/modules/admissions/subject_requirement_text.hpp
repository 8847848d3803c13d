#pragma once
// The text of a plan's subject requirement (选科要求) as the engine reads it: "不限" or empty,
// one subject ("物理"), subjects all required ("物理+化学"), or alternatives of which one is
// enough ("化学或生物"), a part of "+" holding alternatives too. A text outside that grammar (a
// typo, another separator) would match no student, so imports refuse it.
#include <string_view>

#include "base/result.hpp"

namespace modules::admissions {

// Success for a requirement the engine reads as written; otherwise an Invalid error naming the
// member by `key` and the first name that is no subject.
base::Status CheckSubjectRequirementText(std::string_view key, std::string_view requirement);

}  // namespace modules::admissions
