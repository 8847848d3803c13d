#pragma once
// Patterns for LIKE over text a client typed.
#include <string>
#include <string_view>

namespace db {

// "%text%" for LIKE ... ESCAPE '\\', with the wildcards and the escape character of the text
// taken literally.
std::string LikeContainsPattern(std::string_view text);

}  // namespace db
