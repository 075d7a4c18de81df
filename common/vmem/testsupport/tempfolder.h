// A fresh folder under the temporary folder, removed with its files at the end of the test.
#pragma once

#include <string>
#include <vector>

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string &Path() const { return m_path; }
  std::vector<std::string> Names() const;
  void Touch(const std::string &name) const;

 private:
  std::string m_path;
};
