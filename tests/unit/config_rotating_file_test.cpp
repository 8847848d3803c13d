#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/rotating_file.hpp"

namespace config {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(RotatingFile, RotatesBySizeKeepingTheNewestFiles) {
  const fs::path dir = fs::temp_directory_path() / ("rotating-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "sql.log").string();
  std::ofstream(path) << "old\n";  // an existing file counts towards the limit

  auto file = RotatingFile::Open(path, 10, 2);
  ASSERT_TRUE(file) << file.error().message;
  for (const char* record : {"one-1\n", "two-2\n", "three\n", "four-\n"}) (*file)->write(record);
  // A record larger than the limit still goes whole into a file of its own.
  (*file)->write("a long record\n");

  EXPECT_EQ(Read(path), "a long record\n");
  EXPECT_EQ(Read(path + ".1"), "four-\n");
  EXPECT_EQ(Read(path + ".2"), "three\n");
  EXPECT_FALSE(fs::exists(path + ".3"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace config
