#include "common/log_files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
    pos = dir.find('/', pos + 1);
    const std::string prefix = dir.substr(0, pos);
    if (::mkdir(prefix.c_str(), 0755) != 0) {
      const int err = errno;
      struct stat st {};
      const bool isDir = ::stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      if (!(err == EEXIST && isDir)) {
        return base::Fail("mkdir " + prefix + ": " + ErrorText(err == EEXIST ? ENOTDIR : err));
      }
    }
    if (pos == std::string::npos) return {};
  }
}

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

base::Result<int> OpenForAppend(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return base::Fail("open " + path + ": " + ErrorText(errno));
  return fd;
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace common
