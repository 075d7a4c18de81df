// A fresh all-users data folder for one test: the install records and the programs' settings go there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

struct MTDataHome {
  std::string path;
  std::string previous;
  bool had;
  MTDataHome() : path(testing::TempDir() + "mtdata_" + testing::UnitTest::GetInstance()->current_test_info()->name()) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    const char *old = std::getenv("XDG_DATA_HOME");
    had = old != nullptr;
    if (old) previous = old;
    setenv("XDG_DATA_HOME", path.c_str(), 1);
  }
  ~MTDataHome() {
    if (had)
      setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(path);
  }
  std::string Records() const { return path + "/VORMAK/Quillvessel/Swatchloader/1.0/InstallInfo"; }
  std::string Settings() const { return path + "/VORMAK/Quillvessel/Swatchloader/1.0"; }
};
