/*
 * Creates the log directory and names, opens, writes and prunes the dated files in it. No state is
 * kept between calls: the directory listing is the record of which numbers exist, and each naming
 * or pruning call globs it afresh. Directory and open failures come back as text for the caller to
 * print, write failures as an errno value.
 */
#include "common/log_files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace common {
namespace {

// The system's error text in lower case ("no such file or directory").
std::string ErrorText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] + 32);
  return text;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  std::string out = dir;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (out != "/") out.push_back('/');
  return out + name;
}

}  // namespace

base::Status MakeLogDirectories(const std::string& dir) {
  std::size_t pos = 0;
  for (;;) {
    // Searching from pos + 1 skips a leading slash, so "/var/log" tries "/var", then "/var/log".
    // At npos, substr yields the whole path, which makes that round the last.
    pos = dir.find('/', pos + 1);
    const std::string prefix = dir.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0755) != 0) {
      // Saved first because stat may overwrite errno.
      const int err = errno;
      struct stat st {};
      const bool isDir = ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      if (!(err == EEXIST && isDir)) {
        // EEXIST here means that something other than a directory holds the name, so ENOTDIR is
        // the error reported.
        return base::Fail("mkdir " + prefix + ": " + ErrorText(err == EEXIST ? ENOTDIR : err));
      }
    }
    if (pos == std::string::npos) return {};
  }
}

namespace {

struct NumberedFile {
  std::string path;
  std::string date;
  long number = 0;
};

// The files dir/<date>-<N>.<extension>, oldest first; `date` narrows them to one date.
std::vector<NumberedFile> NumberedFiles(const std::string& dir, std::string_view date,
                                        std::string_view extension) {
  std::vector<NumberedFile> files;
  glob_t matches{};
  const std::string pattern =
      date.empty() ? fmt::format("[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]-*.{}", extension)
                   : fmt::format("{}-*.{}", date, extension);
  if (::glob(JoinPath(dir, pattern).c_str(), 0, nullptr, &matches) == 0) {
    for (std::size_t i = 0; i < matches.gl_pathc; ++i) {
      const std::string path = matches.gl_pathv[i];
      const std::string name = path.substr(path.rfind('/') + 1);
      // <date: 10 characters>-<digits>.<extension>
      const std::string digits = name.substr(11, name.size() - 11 - extension.size() - 1);
      // For 2024-05-01-12.html, 18 - 11 - 4 - 1 leaves the two characters "12". The glob's * also
      // lets through names such as 2024-05-01-old.html, which are dropped here.
      if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      files.push_back({path, name.substr(0, 10), std::strtol(digits.c_str(), nullptr, 10)});
    }
  }
  ::globfree(&matches);
  // Numbers are compared as numbers, since glob's text order would put 10 before 9.
  std::sort(files.begin(), files.end(), [](const NumberedFile& a, const NumberedFile& b) {
    return a.date != b.date ? a.date < b.date : a.number < b.number;
  });
  return files;
}

}  // namespace

// Numbers by count: no match gives 1, two matches give 3. The pattern has no dash after the date,
// so a file without a number counts too.
std::string NumberedFileName(const std::string& dir, const std::string& date,
                             std::string_view extension) {
  std::size_t existing = 0;
  glob_t matches{};
  if (::glob(JoinPath(dir, fmt::format("{}*.{}", date, extension)).c_str(), 0, nullptr, &matches) ==
      0) {
    existing = matches.gl_pathc;
  }
  ::globfree(&matches);
  return JoinPath(dir, fmt::format("{}-{}.{}", date, existing + 1, extension));
}

std::string NextNumberedFileName(const std::string& dir, const std::string& date,
                                 std::string_view extension) {
  const auto files = NumberedFiles(dir, date, extension);
  // All files share one date, so the last in the sort has the highest number; gaps do not matter,
  // and 3 and 5 give 6.
  const long highest = files.empty() ? 0 : files.back().number;
  return JoinPath(dir, fmt::format("{}-{}.{}", date, highest + 1, extension));
}

void PruneNumberedFiles(const std::string& dir, std::string_view extension, int keep) {
  const auto files = NumberedFiles(dir, {}, extension);
  const std::size_t kept = keep > 0 ? static_cast<std::size_t>(keep) : 0;
  // Adding kept to i avoids an unsigned subtraction that would wrap when fewer files exist than
  // are kept. Five files with keep 3 lose the two oldest; a keep of 0 or less removes all of them.
  for (std::size_t i = 0; i + kept < files.size(); ++i) ::unlink(files[i].path.c_str());
}

base::Result<int> OpenForAppend(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return base::Fail("open " + path + ": " + ErrorText(errno));
  return fd;
}

// A write may take only part of the data, so the loop goes on with the rest. On an error, part of
// the data may already be in the file.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace common
