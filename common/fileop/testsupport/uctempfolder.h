// A fresh folder below $TMPDIR for one test, removed with everything in it at the end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Owns one folder made by mkdtemp, below /tmp when TMPDIR is unset or empty. m_path stays empty if
// the folder could not be made, and the destructor then does nothing. It is not copyable, since
// each copy would remove the folder.
class UCTempFolder {
 public:
  UCTempFolder() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvtest-XXXXXX";
    // mkdtemp changes its argument in place and needs a terminated, writable buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data())) m_path = buf.data();
  }
  ~UCTempFolder() {
    // Entries of a folder without write permission cannot be removed, so write access is given
    // back first.
    if (!m_path.empty()) std::system(("chmod -R u+w '" + m_path + "' 2>/dev/null; rm -rf '" + m_path + "'").c_str());
  }
  UCTempFolder(const UCTempFolder &) = delete;
  UCTempFolder &operator=(const UCTempFolder &) = delete;

  const std::string &Path() const { return m_path; }
  std::string operator/(const std::string &name) const { return m_path + "/" + name; }

  static std::vector<unsigned char> ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void WriteBytes(const std::string &path, const std::vector<unsigned char> &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // lstat sees a link itself, so one with a missing target counts too.
  static bool Exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

 private:
  std::string m_path;
};
