// Named mutexes as lock files held with flock: the lock goes with its holder, also when that crashes.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

#include "platform/ulw/ulerror.h"
#include "platform/win/core/process_p.h"
#include "platform/win/windows.h"

namespace {

// The address of this object is the handle callers get. The lock belongs to the open file behind
// fd and not to the object.
struct NamedMutex {
  int fd;
};

// Guards the set of live handles, which lets CloseHandle recognise a mutex without reading through
// an unknown pointer.
std::mutex g_lock;
std::set<NamedMutex *> &Live() {
  static std::set<NamedMutex *> live;
  return live;
}

bool IsFolder(const std::string &path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where the invoking user's locks live.
std::string RuntimeFolder() {
  const char *runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && IsFolder(runtime)) return runtime;
  // pkexec sets this to the id of the user who called it, so a process raised that way can share
  // that user's folder.
  if (const char *uid = std::getenv("PKEXEC_UID")) {
    const std::string user = std::string("/run/user/") + uid;
    if (IsFolder(user)) return user;
  }
  const char *tmp = std::getenv("TMPDIR");
  return tmp && IsFolder(tmp) ? tmp : "/tmp";
}

}  // namespace

HANDLE CreateMutexA(void *, BOOL, LPCSTR name) {
  if (!name || !*name) {
    ulSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string file;
  // Separators become underscores so that the name stays a single file: Global\App gives
  // Global_App.lock.
  for (const char *p = name; *p; ++p) file += (*p == '/' || *p == '\\') ? '_' : *p;
  const std::string path = RuntimeFolder() + "/" + file + ".lock";
  // Never through a link another user left in a shared folder.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    ulSetLastErrorFromErrno();
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  // Does not wait. A caller that finds the lock taken still gets a handle, but one without the
  // lock, and learns it from the last error. Each open is separate to flock, so a second call in
  // the same process conflicts too.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) error = ERROR_ALREADY_EXISTS;
  auto *m = new NamedMutex{fd};
  {
    std::lock_guard<std::mutex> hold(g_lock);
    Live().insert(m);
  }
  ulSetLastError(error);
  return static_cast<HANDLE>(m);
}

BOOL CloseHandle(HANDLE handle) {
  auto *m = static_cast<NamedMutex *>(handle);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Of two threads closing the same handle, one removes it and goes on to delete it.
    if (!Live().erase(m)) m = nullptr;
  }
  if (!m) {
    if (qvw::closeProcessHandle(handle)) return TRUE;
    ulSetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  close(m->fd);
  delete m;
  return TRUE;
}
