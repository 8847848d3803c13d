#pragma once
// The CREATE TABLE statements of db/schema.sql, as the file has them (generated into the build).
#include <string_view>

namespace schema {

// Empty for a table the file does not create.
std::string_view CreateTableStatement(std::string_view table);

}  // namespace schema
