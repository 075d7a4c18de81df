/*
 * Makes a uniquely named folder, lets a test create and list files in it, and on destruction
 * unlinks what the listing finds before removing the folder itself.
 */
#include "common/vmem/testsupport/tempfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

TempFolder::TempFolder() {
  const char *t = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in this very string, so the real
  // name is known, and copied to m_path, only after the call.
  std::string tmpl = std::string(t && *t ? t : "/tmp") + "/qvvmtestXXXXXX";
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  m_path = tmpl;
}

TempFolder::~TempFolder() {
  for (const std::string &n : Names()) unlink((m_path + "/" + n).c_str());
  rmdir(m_path.c_str());
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> out;
  if (DIR *d = opendir(m_path.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") out.push_back(n);
    }
    closedir(d);
  }
  return out;
}

void TempFolder::Touch(const std::string &name) const {
  int fd = open((m_path + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
  if (fd >= 0) close(fd);
}
