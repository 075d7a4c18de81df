// One running program per user: a lock file held while it runs, and a local socket on which a second
// start hands over its document paths before it ends.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/shell/sprigapp.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"

namespace {

// The settings folder of the user: the lock and the socket live there, so one user's programs meet.
std::string instanceBase() {
  const char *config = std::getenv("XDG_CONFIG_HOME");
  std::string base = config && *config ? config : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.config";
  mkdir(base.c_str(), 0700);
  return base + "/Quillvessel-Sprig";
}

bool socketAddress(const std::string &path, sockaddr_un &addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Each path ends with a zero byte; the sender closes when it is done.
bool handOver(const std::string &socketPath, int argc, char **argv) {
  sockaddr_un addr;
  if (!socketAddress(socketPath, addr)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
  for (int i = 1; ok && i < argc; ++i) {
    char full[PATH_MAX];
    const char *p = realpath(argv[i], full) ? full : argv[i];
    std::string native = p;
    std::string cp932;
    if (!ulPathFromNative(native.c_str(), cp932)) continue;
    cp932.push_back('\0');
    ok = write(fd, cp932.data(), cp932.size()) == static_cast<ssize_t>(cp932.size());
  }
  close(fd);
  return ok;
}

class HandOverListener {
 public:
  explicit HandOverListener(const std::string &path) : m_path(path) {
    sockaddr_un addr;
    if (!socketAddress(path, addr)) return;
    unlink(path.c_str());
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) return;
    if (bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(m_fd, 4) != 0) {
      close(m_fd);
      m_fd = -1;
      return;
    }
    chmod(path.c_str(), 0600);
    m_thread = std::thread([this] { Serve(); });
  }
  ~HandOverListener() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) {
      close(m_fd);
      unlink(m_path.c_str());
    }
  }

 private:
  void Serve() {
    while (!m_stop) {
      pollfd p{m_fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      // Only the same user's own second start may hand documents over.
      ucred cred{};
      socklen_t length = sizeof cred;
      if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != getuid()) {
        close(peer);
        continue;
      }
      // A peer that never finishes must not hold the program's end.
      timeval limit{2, 0};
      setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      std::string bytes;
      char buffer[4096];
      ssize_t n;
      // A peer may send at most a few paths' worth; anything longer is not a hand-over.
      while (bytes.size() < 256 * 1024 && (n = read(peer, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
      close(peer);
      auto *paths = new UCTArray<UCFilePath *, 0>;
      for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find('\0', at);
        if (end == std::string::npos) break;
        if (end > at) paths->Add(new UCFilePath(bytes.substr(at, end - at).c_str()));
        at = end + 1;
      }
      HWND main = ucwGetMainWnd();
      if (!main || !PostMessageA(main, QV_MSG_OPEN_PATHS, 0, reinterpret_cast<LPARAM>(paths))) {
        paths->AllDelete();
        delete paths;
      }
    }
  }

  std::string m_path;
  int m_fd = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

}  // namespace

int RunWindowedApplication(int argc, char **argv) {
  CWSprigApp app;
  app.SetCommandLine(argc > 1 ? argc - 1 : 0, argv + 1);
  return RunApplication(app);
}

int WinMain(int argc, char **argv) {
  const std::string base = instanceBase();
  const std::string lockPath = base + ".lock";
  const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
    // Another start runs: it takes the paths, and this one ends.
    handOver(base + ".sock", argc, argv);
    close(lock);
    return 0;
  }
  qvResAttachModule(ulGetModuleHandle(nullptr), "QV_Sprig");
  int result;
  {
    HandOverListener listener(base + ".sock");
    result = RunWindowedApplication(argc, argv);
  }
  if (lock >= 0) close(lock);
  return result;
}
