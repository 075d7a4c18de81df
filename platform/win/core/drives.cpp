// Drives are the mounted volumes, read from the process's mount table; labels come from the links udev
// keeps by label.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

struct Mount {
  std::string point, fileSystem, source;
};

// Guards the two values below. It is not recursive, so readMounts must not be called while it is
// held.
std::mutex g_lock;
// A table set by winDriverSetMounts; while it has a value, it replaces the system's.
std::optional<std::string> g_mountInfo;
std::string g_labelFolder;

// The table escapes blanks, tabs, newlines and backslashes as three octal digits.
std::string unescapeOctal(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A first digit of at most 3 keeps the value within a byte. \040 gives 0 * 64 + 4 * 8 + 0 =
    // 32, a blank; anything that does not fit the pattern is copied as it is.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
        s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// udev escapes a label's unsafe bytes as \xHH.
std::string unescapeHex(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // \x20 becomes a blank; an incomplete escape stays as text.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string systemTable() {
  std::ifstream in("/proc/self/mountinfo");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes one mount from each line and skips lines that are too short or have no separator.
std::vector<Mount> parseTable(const std::string &text) {
  std::vector<Mount> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // The number of optional fields before the "-" varies, so it is searched for, starting after
    // the six fixed fields. In "25 1 8:2 / / rw shared:1 - ext4 /dev/sda2 rw" it is field 7: the
    // point is field 4, the file system field 8 and the source field 9.
    size_t dash = 6;
    while (dash < f.size() && f[dash] != "-") ++dash;
    if (f.size() < 5 || dash + 2 >= f.size()) continue;
    mounts.push_back({unescapeOctal(f[4]), f[dash + 1], unescapeOctal(f[dash + 2])});
  }
  return mounts;
}

// Returns the injected table with its label folder, or else the system's with udev's folder. The
// pair is read under one lock, so the two belong together.
std::vector<Mount> readMounts(std::string *labelFolder) {
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_mountInfo) {
      *labelFolder = g_labelFolder;
      return parseTable(*g_mountInfo);
    }
  }
  *labelFolder = "/dev/disk/by-label";
  return parseTable(systemTable());
}

// A device has a path for its source; the kernel's own file systems name theirs by a word.
bool isDrive(const Mount &m) { return m.point == "/" || (!m.source.empty() && m.source[0] == '/'); }

// The mount at the root (CP932, with or without a trailing separator); the last one, which hides the others.
std::optional<Mount> mountAt(LPCSTR root, std::string *labelFolder) {
  std::string native;
  if (!root || !ulPathToNative(root, native) || native.empty()) return std::nullopt;
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  std::optional<Mount> found;
  for (const Mount &m : readMounts(labelFolder))
    if (m.point == native && isDrive(m)) found = m;
  return found;
}

// Finds the label by going backwards: the link in the folder that leads to the mount's device
// carries the label as its name. No match, or a device path that cannot be resolved, gives an
// empty label.
std::string labelOf(const Mount &m, const std::string &folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path device = fs::weakly_canonical(m.source, ec);
  if (ec) return {};
  for (const fs::directory_entry &e : fs::directory_iterator(folder, ec)) {
    std::error_code linkError;
    fs::path target = fs::read_symlink(e.path(), linkError);
    if (linkError) continue;
    // Relative links count from the folder they are in, not from the working directory.
    if (target.is_relative()) target = fs::path(folder) / target;
    if (fs::weakly_canonical(target, linkError) == device && !linkError) return unescapeHex(e.path().filename());
  }
  return {};
}

// A null buffer means the caller does not want the text and counts as success. Otherwise the NUL
// must fit too: "ext4" needs a size of 5.
bool copyText(const std::string &text, LPSTR buffer, DWORD size) {
  if (!buffer) return true;
  if (size <= text.size()) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

bool isOptical(const Mount &m) {
  // rfind at position 0 tests for the prefix, so /dev/sr0 and /dev/sr1 both match.
  return m.fileSystem == "iso9660" || m.fileSystem == "udf" || m.source.rfind("/dev/sr", 0) == 0;
}

// The drives in the order they were mounted, "/" first, each with the mount that shows.
std::vector<Mount> drivesOf(const std::vector<Mount> &mounts) {
  // "/" is listed even if the table has no line for it; a mount at "/" then fills the entry in.
  std::vector<Mount> drives{{"/", "", ""}};
  for (const Mount &m : mounts) {
    if (!isDrive(m)) continue;
    bool seen = false;
    for (Mount &d : drives)
      if (d.point == m.point) {
        // Replaced where it stands: a later mount on the same point hides the earlier one but
        // keeps its place in the order.
        d = m;
        seen = true;
      }
    if (!seen) drives.push_back(m);
  }
  return drives;
}

void broadcast(WPARAM event, const Mount &m) {
  DEV_BROADCAST_VOLUME volume{sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0, 0,
                              static_cast<WORD>(isOptical(m) ? DBTF_MEDIA : 0)};
  SendMessageA(HWND_BROADCAST, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&volume));
}

// Drives that went are told before drives that came; a mount over a drive is its volume going and another coming.
void announce(const std::vector<Mount> &before, const std::vector<Mount> &after) {
  // All three parts are compared, so another disk at the same point counts as one drive gone and
  // one come.
  const auto same = [](const Mount &a, const Mount &b) {
    return a.point == b.point && a.source == b.source && a.fileSystem == b.fileSystem;
  };
  const std::vector<Mount> was = drivesOf(before), is = drivesOf(after);
  const auto holds = [&](const std::vector<Mount> &list, const Mount &m) {
    for (const Mount &x : list)
      if (same(x, m)) return true;
    return false;
  };
  for (const Mount &m : was)
    if (!holds(is, m)) broadcast(DBT_DEVICEREMOVECOMPLETE, m);
  for (const Mount &m : is)
    if (!holds(was, m)) broadcast(DBT_DEVICEARRIVAL, m);
}

// The kernel flags the table's file when a mount comes or goes; the watcher tells the windows.
void watchSystemTable() {
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      // Opened before the first read of the table, so a mount made between the two still wakes the
      // poll.
      const int fd = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      std::vector<Mount> known = parseTable(systemTable());
      for (;;) {
        // Only POLLPRI is asked for: the file is readable at any time, and POLLIN would make the
        // loop spin.
        pollfd p{fd, POLLPRI, 0};
        if (poll(&p, 1, -1) < 0) {
          if (errno == EINTR) continue;
          break;
        }
        std::vector<Mount> now = parseTable(systemTable());
        bool injected;
        {
          std::lock_guard<std::mutex> hold(g_lock);
          injected = g_mountInfo.has_value();
        }
        // While an injected table is in force, the system's changes are not told, but known still
        // follows them, so they are not announced late once the injection ends.
        if (!injected) announce(known, now);
        known = std::move(now);
      }
      close(fd);
    }).detach();
  });
}

}  // namespace

// Gives the roots one after another, each with its NUL, and one more NUL at the end.
DWORD GetLogicalDriveStringsA(DWORD size, LPSTR buffer) {
  std::string folder;
  const std::vector<Mount> mounts = readMounts(&folder);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // The first listing of the system's own table starts the watcher; before that, no change in
    // that table is broadcast.
    if (!g_mountInfo) watchSystemTable();
  }
  std::string all = std::string("/") + '\0';
  for (const Mount &d : drivesOf(mounts)) {
    std::string root;
    // "/" is already in the list. A point whose path cannot be converted is left out.
    if (d.point != "/" && ulPathFromNative((d.point + "/").c_str(), root)) all += root + '\0';
  }
  // With only "/" the list has 2 bytes and needs a buffer of 3: a size of 2 returns 3, the size
  // needed, and a size of 3 returns 2, the bytes without the last NUL.
  if (!buffer || size <= all.size()) return static_cast<DWORD>(all.size() + 1);
  std::memcpy(buffer, all.data(), all.size());
  buffer[all.size()] = '\0';
  return static_cast<DWORD>(all.size());
}

UINT GetDriveTypeA(LPCSTR root) {
  std::string folder;
  const std::optional<Mount> m = mountAt(root, &folder);
  if (!m) return DRIVE_NO_ROOT_DIR;
  return isOptical(*m) ? DRIVE_CDROM : DRIVE_FIXED;
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR label, DWORD labelSize, DWORD *serial, DWORD *maxComponent,
                           DWORD *flags, LPSTR fileSystem, DWORD fileSystemSize) {
  std::string folder;
  const std::optional<Mount> m = mountAt(root, &folder);
  if (!m) {
    ulSetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  std::string name;
  // A label that cannot be converted counts as none and does not fail the call.
  if (!ulPathFromNative(labelOf(*m, folder).c_str(), name)) name.clear();
  // The label is copied first, so it may already be written when the file system's name does not
  // fit.
  if (!copyText(name, label, labelSize) || !copyText(m->fileSystem, fileSystem, fileSystemSize)) {
    ulSetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (serial) *serial = 0;
  if (maxComponent) *maxComponent = 0;
  if (flags) *flags = 0;
  return TRUE;
}

void winDriverSetMounts(const char *mountInfo, const char *labelFolder) {
  std::string folder;
  // Read before the change, because announce needs both states. Null for mountInfo goes back to
  // the system's table.
  const std::vector<Mount> before = readMounts(&folder);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (mountInfo)
      g_mountInfo = mountInfo;
    else
      g_mountInfo.reset();
    g_labelFolder = labelFolder ? labelFolder : "";
  }
  // Runs after the lock is released: readMounts takes it again, and window procedures run during
  // the broadcast.
  announce(before, readMounts(&folder));
}
