// What the install carries is one list of parts (cmake/qvinstall.cmake), and the build holds to it:
// scripts/run builds the list's target and nothing else, that target depends on every part, and the
// install rules install every part's file and nothing else that the build makes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/testsupport/stagedinstall.h"

namespace installparts_test {

namespace fs = std::filesystem;

std::string Read(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One part: its target, the file or folder it builds and where the install puts it below the prefix.
struct Part {
  std::string target, built, destination;
};

std::vector<Part> Parts() {
  std::vector<Part> out;
  std::stringstream lines(Read(fs::path(QV_BUILD_DIR) / (std::string(QV_INSTALLED_TARGET) + ".txt")));
  for (std::string line; std::getline(lines, line);) {
    std::stringstream fields(line);
    Part p;
    std::getline(fields, p.target, '\t');
    std::getline(fields, p.built, '\t');
    std::getline(fields, p.destination, '\t');
    if (!p.target.empty()) out.push_back(p);
  }
  return out;
}

// The targets each `--target` of the script names, up to the end of its line.
std::vector<std::string> ScriptTargets(const std::string &script) {
  std::vector<std::string> out;
  std::stringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '#') continue;
    const size_t at = line.find("--target");
    if (at == std::string::npos) continue;
    std::stringstream words(line.substr(at + 8));
    for (std::string w; words >> w && w.rfind("-", 0) != 0;) out.push_back(w);
  }
  return out;
}

// Where a build-tree file is installed from: every file(INSTALL ...) of the install scripts the build
// made, from the top one through its includes; the sources inside the build folder, each with the
// destinations it goes to.
std::map<std::string, std::set<std::string>> BuiltSources() {
  std::map<std::string, std::set<std::string>> out;
  const std::string build = fs::path(QV_BUILD_DIR).lexically_normal().string() + "/";
  const std::regex include(R"re(include\("([^"]+/cmake_install\.cmake)"\))re");
  const std::regex install(R"re(file\(INSTALL DESTINATION "([^"]*)" TYPE \w+(.*) FILES((?: "[^"]*")+)\s*\))re");
  const std::regex quoted(R"re("([^"]*)")re");
  std::vector<std::string> scripts{build + "cmake_install.cmake"}, seen;
  while (!scripts.empty()) {
    const std::string script = scripts.back();
    scripts.pop_back();
    seen.push_back(script);
    std::stringstream lines(Read(script));
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, include)) {
        scripts.push_back(m[1]);
      } else if (std::regex_search(line, m, install)) {
        const std::string destination = m[1], files = m[3];
        for (std::sregex_iterator it(files.begin(), files.end(), quoted), end; it != end; ++it)
          if (const std::string source = (*it)[1]; source.rfind(build, 0) == 0) out[source].insert(destination);
      }
    }
  }
  EXPECT_GT(seen.size(), 1u) << "the top install script includes no other";
  return out;
}

TEST(InstallParts, TheListHoldsTheProgramAndAllItCarriesAndNoTest) {
  std::set<std::string> targets;
  for (const Part &p : Parts()) {
    targets.insert(p.target);
    EXPECT_EQ(p.target.rfind("test_", 0), std::string::npos) << "a test among the parts: " << p.target;
    EXPECT_EQ(p.built.find("/tests/"), std::string::npos) << p.target << " is built among the tests: " << p.built;
  }
  for (const char *part : {"QV_Sprig", "qvApp", "qvwCore", "qvwCmn", "qvwTIFF", "qv_hicolor", "qv_factorymaterials",
                           "swatchloader", "swatchremover"})
    EXPECT_TRUE(targets.count(part)) << part << " is not among the parts";
}

TEST(InstallParts, ScriptsRunBuildsTheListsTargetAlone) {
  const char *source = std::getenv("QV_SOURCE_DIR");
  ASSERT_TRUE(source);
  const std::string script = Read(fs::path(source) / "scripts" / "run");
  ASSERT_FALSE(script.empty()) << "no scripts/run";
  EXPECT_EQ(ScriptTargets(script), std::vector<std::string>{QV_INSTALLED_TARGET});

  // The target's own dependencies, as the build tool has them: every part's target.
  const std::string command = std::string("'") + QV_MAKE_PROGRAM + "' -C '" + QV_BUILD_DIR + "' -t query " +
                              QV_INSTALLED_TARGET + " 2>&1";
  int status = 0;
  const std::string query = QvShellOutput(command, status);
  ASSERT_EQ(status, 0) << query;
  // Its inputs, between "input:" and "outputs:": a file each, or a custom target by its folder's path.
  std::set<std::string> depends;
  {
    std::stringstream lines(query.substr(0, query.find("outputs:")));
    bool inputs = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.find("input:") != std::string::npos) {
        inputs = true;
      } else if (inputs && line.find_first_not_of(' ') != std::string::npos) {
        depends.insert(line.substr(line.find_first_not_of(' ')));
      }
    }
  }
  std::set<std::string> matched;
  for (const Part &part : Parts()) {
    const std::string built = fs::path(part.built).lexically_relative(QV_BUILD_DIR).string();
    bool found = false;
    for (const std::string &d : depends)
      if (d == built || fs::path(d).filename() == part.target) {
        found = true;
        matched.insert(d);
      }
    EXPECT_TRUE(found) << QV_INSTALLED_TARGET << " does not build " << part.target << ":\n" << query;
  }
  for (const std::string &d : depends) EXPECT_TRUE(matched.count(d)) << QV_INSTALLED_TARGET << " builds " << d << ", no part";
}

TEST(InstallParts, TheInstallRulesInstallEveryPartAndNothingElseThatIsBuilt) {
  const std::vector<Part> parts = Parts();
  ASSERT_FALSE(parts.empty()) << "no list of parts in the build folder";
  const std::map<std::string, std::set<std::string>> sources = BuiltSources();
  std::set<std::string> listed;
  for (const Part &p : parts) {
    const std::string built = fs::path(p.built).lexically_normal().string();
    listed.insert(built);
    const auto rule = sources.find(built);
    if (rule == sources.end()) {
      ADD_FAILURE() << p.target << " is built but not installed: " << built;
      continue;
    }
    EXPECT_EQ(rule->second, std::set<std::string>{"${CMAKE_INSTALL_PREFIX}/" + p.destination}) << p.target;
  }
  for (const auto &[source, destinations] : sources)
    EXPECT_TRUE(listed.count(source)) << "installed but no part builds it: " << source << " (into "
                                      << *destinations.begin() << ")";
  // The factory folders and the plug-ins go where the installed program looks for them: beside its own
  // folder.
  std::map<std::string, Part> by;
  for (const Part &p : parts) by[p.target] = p;
  ASSERT_TRUE(by.count("QV_Sprig") && by.count("qv_factorymaterials") && by.count("qvwTIFF"));
  const fs::path home = fs::path(by["QV_Sprig"].destination).parent_path();
  EXPECT_EQ(fs::path(by["qv_factorymaterials"].built).filename(), "Settings");
  EXPECT_EQ(fs::path(by["qv_factorymaterials"].destination), home);
  EXPECT_EQ(fs::path(by["qvwTIFF"].destination), home / "PlugIn");
}

}  // namespace installparts_test
