#include "common/fileop/uctrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/string/ucpercentencode.h"

namespace {

bool MakeFolders(const std::string &path) {
  if (path.empty()) return false;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}


}  // namespace

std::string ucTrashFolder() {
  const char *data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && *data == '/') {
    base = data;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || !*home) return std::string();
    base = std::string(home) + "/.local/share";
  }
  return base + "/Trash";
}

bool ucMoveToTrash(const std::string &nativePath) {
  const std::string trash = ucTrashFolder();
  if (trash.empty() || !MakeFolders(trash + "/files") || !MakeFolders(trash + "/info")) return false;
  char *absolute = realpath(nativePath.c_str(), nullptr);
  if (!absolute) return false;
  std::string full = absolute;
  std::free(absolute);
  struct stat item, files;
  if (lstat(nativePath.c_str(), &item) != 0 || stat((trash + "/files").c_str(), &files) != 0) return false;
  // The home trash serves its own file system only; elsewhere a rename would be a copy.
  if (item.st_dev != files.st_dev) return false;

  std::string name = full.substr(full.find_last_of('/') + 1);
  if (name.empty()) return false;
  // The info file claims the name: O_EXCL makes two deletions of the same name pick different ones.
  for (int n = 1; n < 10000; ++n) {
    const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
    const std::string info = trash + "/info/" + candidate + ".trashinfo";
    const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    char date[32];
    const time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    const std::string body = "[Trash Info]\nPath=" + ucPercentEncode(full, "/") + "\nDeletionDate=" + date + "\n";
    const bool written = write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
    close(fd);
    const std::string target = trash + "/files/" + candidate;
    struct stat taken;
    if (!written || lstat(target.c_str(), &taken) == 0 || rename(nativePath.c_str(), target.c_str()) != 0) {
      unlink(info.c_str());
      if (written && lstat(target.c_str(), &taken) == 0) continue;
      return false;
    }
    return true;
  }
  return false;
}
