// A fresh folder below the temporary folder for one test, removed with all it holds at the end.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "common/path/ucfilepath.h"

// Owns one folder made by mkdtemp, so two tests running at once never share one. If it cannot be
// made, m_path stays empty and the destructor removes nothing. Copying is barred because two
// owners would each remove the same folder.
class UCTestFolder {
 public:
  UCTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvtestXXXXXX").string();
    // mkdtemp writes the chosen letters over the X's in place, so pattern holds the real path
    // afterwards.
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~UCTestFolder() {
    if (m_path.empty()) return;
    // Tests make read-only files and folders; removal needs write access back first.
    std::error_code error;
    namespace fs = std::filesystem;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, error);
    // Each folder gets its access back when the walk stands on it, before the next increment
    // descends into it.
    for (fs::recursive_directory_iterator it(m_path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      // Links are left alone because permissions follows them and would change a target outside
      // the test folder.
      if (it->is_directory(error) && !it->is_symlink(error))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
      // One entry that cannot be changed must not end the walk for the rest.
      error.clear();
    }
    fs::remove_all(m_path, error);
  }
  UCTestFolder(const UCTestFolder &) = delete;
  UCTestFolder &operator=(const UCTestFolder &) = delete;

  const std::string &Path() const { return m_path; }
  std::string Native(const std::string &name) const { return m_path + "/" + name; }
  UCFilePath PathOf(const std::string &name = "") const {
    return UCFilePath((name.empty() ? m_path : Native(name)).c_str());
  }
  void Touch(const std::string &name) const { std::ofstream(Native(name)) << "x"; }

  static std::vector<unsigned char> ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  static bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

 private:
  std::string m_path;
};
