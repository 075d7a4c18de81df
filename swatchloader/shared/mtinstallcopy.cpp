/*
 * Keeps a copy of a pack's install record in a subfolder of the install folder, and finds it again
 * by install folder and unique ID. Writing puts a new numbered file in place before it removes the
 * pack's older ones. Reading takes the first copy that matches and believes folder and file only
 * when the install folder's owner or root alone can change them. Work goes through open folder
 * descriptors, so that a check and the use after it concern the same folder.
 */
#include "swatchloader/shared/mtinstallcopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulmem.h"
#include "swatchloader/shared/mtinstallinfo.h"
#include "swatchloader/shared/mtmaterialinfo.h"

namespace {

// A record is a few paths per item; anything far larger is no copy the installer wrote.
constexpr off_t kLargestCopy = 64 << 20;

// Closes its descriptor on every way out, exceptions included; -1 means that it holds none.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  Descriptor(const Descriptor &) = delete;
  Descriptor &operator=(const Descriptor &) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

std::string NativeOf(const UCFilePath &path) {
  char native[4 * MAX_PATH] = "";
  path.GetNativePath(native);
  return native;
}

// Changeable by the install folder's owner or root alone.
bool OwnersOnly(const struct stat &st, uid_t folderOwner) {
  return (st.st_uid == 0 || st.st_uid == folderOwner) && !(st.st_mode & (S_IWGRP | S_IWOTH));
}

// The install folder, and its copies' folder when it is one to believe; -1 otherwise.
int OpenCopies(const UCFilePath &installFolder, uid_t &folderOwner, int &byRoot) {
  const std::string folder = NativeOf(installFolder);
  // An empty or relative path is refused, as open would take it from the current folder.
  if (folder.empty() || folder[0] != '/') return -1;
  Descriptor top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (top.get() < 0 || fstat(top.get(), &st) != 0) return -1;
  folderOwner = st.st_uid;
  // O_NOFOLLOW refuses a link in the folder's place, which could lead to copies elsewhere.
  const int copies = openat(top.get(), MTINSTALLCOPY_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (copies < 0) return -1;
  // The owner and mode are read from the open descriptor, so they belong to the very folder that
  // is returned.
  if (fstat(copies, &st) != 0 || !S_ISDIR(st.st_mode) || !OwnersOnly(st, folderOwner)) {
    close(copies);
    return -1;
  }
  byRoot = st.st_uid == 0;
  return copies;
}

std::vector<std::string> Names(int folder) {
  std::vector<std::string> names;
  // closedir closes the descriptor that fdopendir was given; the duplicate leaves the caller's own
  // open.
  const int own = dup(folder);
  if (own < 0) return names;
  DIR *dir = fdopendir(own);
  if (!dir) {
    close(own);
    return names;
  }
  while (const dirent *e = readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  closedir(dir);
  return names;
}

// Reads one copy; 1 when it is the pack's copy for that folder. byRoot is cleared when root does not own it.
int ReadCopy(int copies, const std::string &name, uid_t folderOwner, const UCFilePath &installFolder,
             const char *uniqueId, MTFilePathArray *items, int &byRoot) {
  Descriptor file(openat(copies, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  if (file.get() < 0 || fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || !OwnersOnly(st, folderOwner) ||
      st.st_size <= 0 || st.st_size > kLargestCopy)
    return 0;
  // The check above limits the size to 64 MiB, so it fits in 32 bits.
  const uint32_t size = static_cast<uint32_t>(st.st_size);
  ULHANDLE block = ulAlloc(size, 0, nullptr);
  if (!block) return 0;
  auto *bytes = static_cast<char *>(ulLock(block));
  uint32_t got = 0;
  // read may return less than asked or be interrupted by a signal, so it is repeated. An error or
  // an early end leaves got below size, and the archive is given just the bytes that arrived.
  while (got < size) {
    const ssize_t n = read(file.get(), bytes + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  ulUnlock(block);
  UCArchiveMem ar;
  ar.Attach(block, got);
  INSTALLINFO header;
  // The folder recorded inside must be this one, so a copy carried over from another install
  // folder does not count. A null uniqueId is compared as an empty one.
  if (!MTInstallInfo::ReadHeader(ar, header) || !(header.installFolder == installFolder) ||
      std::strcmp(header.uniqueId.GetStr(), uniqueId ? uniqueId : "") != 0)
    return 0;
  // Cleared but never set here, so the caller's value for the folder carries through: a root
  // folder with a file of user 1000 ends as 0.
  if (st.st_uid != 0) byRoot = 0;
  // Without a list the caller only asks whether the copy is the pack's.
  if (!items) return 1;
  try {
    ar.BeginSection();
    int32_t count = 0;
    ar >> count;
    for (int32_t i = 0; i < count; ++i) {
      UCString item;
      ar >> item;
      items->Append(UCFilePath(item.GetStr()));
    }
    ar.EndSection();
  } catch (const UCException &) {
    // A cut copy: the items read so far stand.
  }
  return 1;
}

// The names of the pack's copies in the folder.
std::vector<std::string> PackCopies(int copies, uid_t folderOwner, const UCFilePath &installFolder,
                                    const char *uniqueId) {
  std::vector<std::string> found;
  for (const std::string &name : Names(copies)) {
    int byRoot = 1;
    if (ReadCopy(copies, name, folderOwner, installFolder, uniqueId, nullptr, byRoot)) found.push_back(name);
  }
  return found;
}

}  // namespace

// Throws when the folder cannot be opened or the copy cannot be written. The earlier copies stay
// until the new one is in place.
void MTWriteInstallCopy(const MATERIALINFO &pack, const char *application, const UCFilePath &installFolder,
                        const MTFilePathArray &items) {
  const std::string folder = NativeOf(installFolder);
  Descriptor top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (top.get() < 0) ucThrowError(static_cast<int>(ERROR_PATH_NOT_FOUND));
  if (mkdirat(top.get(), MTINSTALLCOPY_FOLDER, 0755) == 0) {
    // Whatever the umask: a copy that others could change would not be believed.
    fchmodat(top.get(), MTINSTALLCOPY_FOLDER, 0755, 0);
  } else if (errno != EEXIST) {
    ucThrowError(static_cast<int>(ERROR_ACCESS_DENIED));
  }
  Descriptor copies(openat(top.get(), MTINSTALLCOPY_FOLDER, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (copies.get() < 0) ucThrowError(static_cast<int>(ERROR_ACCESS_DENIED));
  struct stat st;
  uid_t owner = 0;
  if (fstat(top.get(), &st) == 0) owner = st.st_uid;
  // Listed before the new file exists, so that the clean-up at the end cannot remove it.
  const std::vector<std::string> older = PackCopies(copies.get(), owner, installFolder, pack.uniqueId.GetStr());

  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  MTInstallInfo::WriteRecord(ar, application, installFolder, pack, items, "");
  const unsigned char *data = ar.GetData();
  const uint32_t size = ar.GetDataSize();

  std::string name;
  // Takes the lowest free number: with 00000001 and 00000003 present, the new copy is 00000002.
  // Only ENOENT counts as free, since another error does not show that the name is unused.
  for (int number = 1; number < 100000000 && name.empty(); ++number) {
    char candidate[16];
    std::snprintf(candidate, sizeof candidate, "%08d", number);
    if (faccessat(copies.get(), candidate, F_OK, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) name = candidate;
  }
  const std::string temporary = name + ".new";
  // A leftover from an interrupted write would make O_EXCL fail.
  unlinkat(copies.get(), temporary.c_str(), 0);
  Descriptor out(openat(copies.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (name.empty() || out.get() < 0) ucThrowError(static_cast<int>(ERROR_ACCESS_DENIED));
  // The umask may have taken bits from the mode given to openat: with 077 the file would be 0600,
  // and other users could not read it.
  fchmod(out.get(), 0644);
  uint32_t put = 0;
  // write may take less than it is given, so it goes on from where it stopped.
  while (put < size) {
    const ssize_t n = write(out.get(), data + put, size - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    put += static_cast<uint32_t>(n);
  }
  // Whole or not at all, as the record itself.
  if (put != size || fsync(out.get()) != 0 || renameat(copies.get(), temporary.c_str(), copies.get(), name.c_str()) != 0) {
    unlinkat(copies.get(), temporary.c_str(), 0);
    ucThrowError(static_cast<int>(ERROR_DISK_FULL));
  }
  // Reached only after the rename, so a failed write leaves the pack with its old copy.
  for (const std::string &old : older) unlinkat(copies.get(), old.c_str(), 0);
}

// Returns 1 with items replaced when a copy matches; otherwise 0, with items untouched. byRoot is
// 1 only if root owns both the copies' folder and the file.
int MTReadInstallCopy(const UCFilePath &installFolder, const char *uniqueId, MTFilePathArray &items, int &byRoot) {
  byRoot = 0;
  uid_t owner = 0;
  int folderByRoot = 0;
  Descriptor copies(OpenCopies(installFolder, owner, folderByRoot));
  if (copies.get() < 0) return 0;
  for (const std::string &name : Names(copies.get())) {
    int fileByRoot = folderByRoot;
    // Each name is read into a fresh list, and items is changed only once a copy has matched.
    MTFilePathArray read;
    if (!ReadCopy(copies.get(), name, owner, installFolder, uniqueId, &read, fileByRoot)) continue;
    items.AllDelete();
    for (int i = 0; i < read.GetSize(); ++i) items.Append(*read.GetAt(i));
    byRoot = fileByRoot;
    return 1;
  }
  return 0;
}

void MTRemoveInstallCopy(const UCFilePath &installFolder, const char *uniqueId) {
  uid_t owner = 0;
  int byRoot = 0;
  Descriptor copies(OpenCopies(installFolder, owner, byRoot));
  if (copies.get() < 0) return;
  // Removes each matching copy, as an interrupted clean-up may have left more than one.
  for (const std::string &name : PackCopies(copies.get(), owner, installFolder, uniqueId))
    unlinkat(copies.get(), name.c_str(), 0);
  if (!Names(copies.get()).empty()) return;
  const std::string folder = NativeOf(installFolder);
  Descriptor top(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // AT_REMOVEDIR takes away an empty folder only, so copies of other packs keep it in place.
  if (top.get() >= 0) unlinkat(top.get(), MTINSTALLCOPY_FOLDER, AT_REMOVEDIR);
}
