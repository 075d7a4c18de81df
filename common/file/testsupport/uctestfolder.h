// A fresh folder below the temporary folder for one test, removed with all it holds at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/path/ucfilepath.h"

class UCTestFolder {
 public:
  UCTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtestXXXXXX").string();
    m_path = mkdtemp(pattern.data());
  }
  ~UCTestFolder() { std::filesystem::remove_all(m_path); }
  UCTestFolder(const UCTestFolder &) = delete;
  UCTestFolder &operator=(const UCTestFolder &) = delete;

  const std::string &Path() const { return m_path; }
  std::string Native(const std::string &name) const { return m_path + "/" + name; }
  UCFilePath PathOf(const std::string &name = "") const {
    return UCFilePath((name.empty() ? m_path : Native(name)).c_str());
  }
  void Touch(const std::string &name) const { std::ofstream(Native(name)) << "x"; }

 private:
  std::string m_path;
};
