// The application's features depend on one another one way (docs/DESIGN.md draws it): a
// feature includes only the features below it, and the shared layers include no feature.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What each feature folder below src/modules/ may include of the others.
const std::map<std::string, std::set<std::string>>& AllowedFeatures() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"accounts", {}},
      {"admissions", {}},
      {"engine", {"admissions"}},
      {"scores", {"engine", "admissions"}},
      {"recommend", {"scores", "engine", "admissions"}},
      {"forms", {"recommend", "scores", "engine", "admissions"}},
  };
  return allowed;
}

// Folders of src/ that every feature may use and that must not use a feature.
const std::vector<std::string> kSharedLayers = {"common", "config", "middleware", "docs"};

std::string Read(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The includes of a file that name a feature: "modules/<feature>/...".
std::vector<std::string> IncludedFeatures(const fs::path& file) {
  static const std::regex include(R"re(#include "modules/(\w+)/)re");
  const std::string text = Read(file);
  std::vector<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), include), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

std::vector<fs::path> SourcesUnder(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const auto ext = entry.path().extension();
    if (ext == ".cpp" || ext == ".hpp") out.push_back(entry.path());
  }
  return out;
}

const fs::path kSource = fs::path(ARTADVISOR_SOURCE_DIR) / "src";

TEST(FeatureDependencies, EachFeatureIncludesOnlyTheFeaturesBelowIt) {
  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(kSource / "modules")) {
    ASSERT_TRUE(entry.is_directory()) << entry.path() << ": features are folders";
    const std::string feature = entry.path().filename();
    seen.insert(feature);
    const auto allowed = AllowedFeatures().find(feature);
    ASSERT_NE(allowed, AllowedFeatures().end())
        << feature << " is not drawn in the dependency table (and docs/DESIGN.md)";
    for (const auto& file : SourcesUnder(entry.path())) {
      for (const auto& used : IncludedFeatures(file)) {
        if (used == feature) continue;
        EXPECT_TRUE(allowed->second.contains(used))
            << fs::relative(file, kSource) << " includes " << used << ", which " << feature
            << " must not depend on";
      }
    }
  }
  for (const auto& [feature, uses] : AllowedFeatures()) EXPECT_TRUE(seen.contains(feature));
}

TEST(FeatureDependencies, SharedLayersIncludeNoFeature) {
  for (const auto& layer : kSharedLayers) {
    for (const auto& file : SourcesUnder(kSource / layer)) {
      const auto used = IncludedFeatures(file);
      EXPECT_TRUE(used.empty()) << fs::relative(file, kSource) << " includes modules/"
                                << used.front();
    }
  }
}

// The table itself has no circle: following "may include" never comes back.
TEST(FeatureDependencies, TheTablePointsOneWay) {
  const auto& allowed = AllowedFeatures();
  for (const auto& [start, uses] : allowed) {
    std::set<std::string> reached;
    std::vector<std::string> open(uses.begin(), uses.end());
    while (!open.empty()) {
      const std::string next = open.back();
      open.pop_back();
      ASSERT_NE(next, start) << start << " reaches itself";
      if (!reached.insert(next).second) continue;
      const auto& further = allowed.at(next);
      open.insert(open.end(), further.begin(), further.end());
    }
  }
}

}  // namespace
