#pragma once
// The application log's file on disk: its directory, its numbered name, opening and writing.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace common {

// mkdir -p with rwxr-xr-x; the error names the directory that could not be made.
base::Status MakeLogDirectories(const std::string& dir);

// dir/date-N.<extension> with N = 1 + the files of that date and extension.
std::string NumberedFileName(const std::string& dir, const std::string& date,
                             std::string_view extension);

// Opens `path` for appending (created rw-r--r--); the error is "open <path>: <reason>".
base::Result<int> OpenForAppend(const std::string& path);

// Writes all of `data` with as few write calls as the kernel allows (one for a regular file).
// Write errors are ignored: the log must not stop the service.
void WriteAll(int fd, std::string_view data);

}  // namespace common
