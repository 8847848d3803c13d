#pragma once
// The application log's file on disk: its directory, its numbered name, opening and writing.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace common {

// mkdir -p with rwxr-xr-x; the error names the directory that could not be made.
base::Status MakeLogDirectories(const std::string& dir);

// dir/date-N.<extension> with N = 1 + the files of that date and extension (the N-th start of
// the day; with gaps in the numbers this may be a file that exists, which is then appended to).
std::string NumberedFileName(const std::string& dir, const std::string& date,
                             std::string_view extension);
// dir/date-N.<extension> with N = 1 + the highest number of that date and extension: a file that
// does not exist yet, whatever was deleted before (rotation).
std::string NextNumberedFileName(const std::string& dir, const std::string& date,
                                 std::string_view extension);

// Deletes the oldest dir/<date>-N.<extension> files (by date, then N) beyond the newest `keep`.
void PruneNumberedFiles(const std::string& dir, std::string_view extension, int keep);

// Opens `path` for appending (created rw-r--r--); the error is "open <path>: <reason>".
base::Result<int> OpenForAppend(const std::string& path);

// Writes all of `data` with as few write calls as the kernel allows (one for a regular file).
// Returns 0, or the errno of a failed write (the rest is not written): the log must not stop the
// service, so callers only report it.
int WriteAll(int fd, std::string_view data);

}  // namespace common
