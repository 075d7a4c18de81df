#include "core/plugins/qvpluginlibrary.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "core/documents/qvmain.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

// Reads exactly size bytes at offset; false when the file holds fewer.
bool ReadAt(int fd, void *out, size_t size, off_t offset) {
  auto *p = static_cast<char *>(out);
  while (size > 0) {
    const ssize_t n = pread(fd, p, size, offset);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

class File {
 public:
  explicit File(const char *path) : m_fd(open(path, O_RDONLY | O_CLOEXEC)) {}
  ~File() {
    if (m_fd >= 0) close(m_fd);
  }
  File(const File &) = delete;
  File &operator=(const File &) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// The machine this program runs on, from its own file; what it was built for when that cannot be read.
uint16_t OwnMachine() {
  static const uint16_t machine = [] {
    ElfW(Ehdr) own{};
    File self("/proc/self/exe");
    if (self.fd() >= 0 && ReadAt(self.fd(), &own, sizeof own, 0) && std::memcmp(own.e_ident, ELFMAG, SELFMAG) == 0)
      return static_cast<uint16_t>(own.e_machine);
#if defined(__x86_64__)
    return static_cast<uint16_t>(EM_X86_64);
#elif defined(__aarch64__)
    return static_cast<uint16_t>(EM_AARCH64);
#else
    return static_cast<uint16_t>(EM_NONE);
#endif
  }();
  return machine;
}

constexpr unsigned char kOwnClass = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kOwnData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// A trial that has not ended by then is taken for a library that hangs the loader.
constexpr auto kTrialTime = std::chrono::seconds(20);
constexpr const char *kVerdictFile = "PlugInChecks.txt";

std::atomic<int> g_trials{0};

// Whether a library loads, kept by path with the size and modification time it had when it was tried,
// so that each file is tried once and again only when it changes. Kept in the settings folder when the
// program has one, else for this run.
class Verdicts {
 public:
  static Verdicts &Get() {
    static Verdicts verdicts;
    return verdicts;
  }
  // 1 loads, 0 fails, -1 not known for the file as it is now.
  int Find(const std::string &path, const struct stat &st) {
    std::lock_guard<std::mutex> hold(m_lock);
    Load();
    const auto at = m_known.find(path);
    if (at == m_known.end() || at->second.size != uint64_t(st.st_size) || at->second.modified != Modified(st)) return -1;
    return at->second.loads ? 1 : 0;
  }
  void Keep(const std::string &path, const struct stat &st, bool loads) {
    std::lock_guard<std::mutex> hold(m_lock);
    Load();
    m_known[path] = {uint64_t(st.st_size), Modified(st), loads};
    Save();
  }

 private:
  struct Entry {
    uint64_t size;
    int64_t modified;
    bool loads;
  };
  static int64_t Modified(const struct stat &st) { return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec; }
  // The file of the settings folder the core library was given; empty without one.
  std::string FilePath() const {
    QVMain *main = QVMain::GetMain();
    std::string folder;
    if (!main || main->m_settingsFolder.IsEmpty() || !ulPathToNative(main->m_settingsFolder, folder)) return {};
    return folder + "/" + kVerdictFile;
  }
  void Load() {
    const std::string file = FilePath();
    if (file == m_file) return;
    m_file = file;
    m_known.clear();
    if (file.empty()) return;
    std::ifstream in(file);
    std::string line;
    // A line that does not read is left out: that library is tried again.
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      int loads = -1;
      Entry e{};
      std::string path;
      if (!(fields >> loads >> e.size >> e.modified) || (loads != 0 && loads != 1)) continue;
      fields.get();
      std::getline(fields, path);
      if (path.empty()) continue;
      e.loads = loads == 1;
      m_known[path] = e;
    }
  }
  // Written whole beside the old file and put in its place, so that a start reads one or the other.
  void Save() const {
    if (m_file.empty()) return;
    const std::string part = m_file + ".part";
    {
      std::ofstream out(part, std::ios::trunc);
      for (const auto &[path, e] : m_known)
        if (path.find('\n') == std::string::npos) out << (e.loads ? 1 : 0) << ' ' << e.size << ' ' << e.modified << ' ' << path << '\n';
      if (!out.flush()) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return;
      }
    }
    std::error_code failed;
    std::filesystem::rename(part, m_file, failed);
    if (failed) std::filesystem::remove(part, failed);
  }

  std::mutex m_lock;
  std::string m_file = "\n";  // read for no folder yet
  std::map<std::string, Entry> m_known;
};

enum Trial { kFails, kLoads, kUndecided };

// Loads the library (and runs trial over it) in a child process. A library whose loading takes the
// process down takes down only the child. Undecided when no child could be made, or when it did not end
// in time: a child of a busy process may wait on a lock another thread held, so that is kept as no verdict.
Trial LoadsInAChild(const char *path, int (*trial)(HMODULE)) {
  ++g_trials;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return kUndecided;
  if (child == 0) {
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS}) signal(sig, SIG_DFL);
    HMODULE library = LoadLibraryA(path);
    _exit(library && (!trial || trial(library)) ? 0 : 1);
  }
  const auto end = std::chrono::steady_clock::now() + kTrialTime;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return kUndecided;
    if (std::chrono::steady_clock::now() >= end) {
      kill(child, SIGKILL);
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return kUndecided;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kLoads : kFails;
}

}  // namespace

int qvPlugInTrialCount() { return g_trials; }

std::string qvPlugInLibraryFault(const char *nativePath) {
  File file(nativePath);
  struct stat st {};
  if (file.fd() < 0 || fstat(file.fd(), &st) != 0) return "it cannot be read";
  if (!S_ISREG(st.st_mode)) return "it is no file";
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  ElfW(Ehdr) head{};
  if (size < sizeof head || !ReadAt(file.fd(), &head, sizeof head, 0)) return "it is shorter than a library's head";
  if (std::memcmp(head.e_ident, ELFMAG, SELFMAG) != 0) return "it is no library";
  if (head.e_ident[EI_CLASS] != kOwnClass) return "its word size is not this machine's";
  if (head.e_ident[EI_DATA] != kOwnData) return "its byte order is not this machine's";
  if (head.e_type != ET_DYN) return "it is no shared library";
  if (OwnMachine() != EM_NONE && head.e_machine != OwnMachine()) return "it is built for another machine";
  if (head.e_phnum == 0 || head.e_phnum == PN_XNUM || head.e_phentsize != sizeof(ElfW(Phdr)))
    return "its program headers are damaged";
  const uint64_t tableEnd = uint64_t(head.e_phoff) + uint64_t(head.e_phnum) * sizeof(ElfW(Phdr));
  if (head.e_phoff > size || tableEnd > size) return "it is cut short before its program headers end";
  std::vector<ElfW(Phdr)> headers(head.e_phnum);
  if (!ReadAt(file.fd(), headers.data(), headers.size() * sizeof(ElfW(Phdr)), static_cast<off_t>(head.e_phoff)))
    return "its program headers cannot be read";
  for (const ElfW(Phdr) &h : headers)
    if (h.p_offset > size || h.p_filesz > size - h.p_offset) return "it is cut short";
  return {};
}

HMODULE qvLoadPlugInLibrary(const char *path, int (*trial)(HMODULE)) {
  std::string native;
  if (!path || !ulPathToNative(path, native)) {
    ulSetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string fault = qvPlugInLibraryFault(native.c_str());
  struct stat st {};
  if (fault.empty() && stat(native.c_str(), &st) != 0) fault = "it cannot be read";
  if (fault.empty()) {
    std::error_code failed;
    const std::string key = std::filesystem::absolute(native, failed).string();
    const int known = Verdicts::Get().Find(key, st);
    const Trial verdict = known >= 0 ? (known ? kLoads : kFails) : LoadsInAChild(path, trial);
    if (known < 0 && verdict != kUndecided) Verdicts::Get().Keep(key, st, verdict == kLoads);
    // A library the child could not settle is not risked here, but tried again at the next start.
    if (verdict == kFails) fault = "it fails to load";
    if (verdict == kUndecided) fault = "it could not be tried";
  }
  if (!fault.empty()) {
    std::fprintf(stderr, "plug-ins: %s is skipped: %s\n", native.c_str(), fault.c_str());
    ulSetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return LoadLibraryA(path);
}
