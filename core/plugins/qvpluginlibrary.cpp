#include "core/plugins/qvpluginlibrary.h"

#include <dlfcn.h>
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
  explicit File(const char *path, int flags = O_RDONLY | O_CLOEXEC) : m_fd(open(path, flags)) {}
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
constexpr std::chrono::milliseconds kTrialTime = std::chrono::seconds(20);
// Trials run side by side, so that libraries that hang do not add up.
constexpr size_t kTrialsAtOnce = 8;
constexpr const char *kVerdictFile = "PlugInChecks.txt";
// Far more than a line for every library a plug-in folder holds; a larger file is not read.
constexpr off_t kVerdictFileBytes = off_t{1} << 20;

std::atomic<int> g_trials{0};
std::atomic<int64_t> g_trialMs{0};

std::chrono::milliseconds TrialTime() {
  const int64_t ms = g_trialMs;
  return ms > 0 ? std::chrono::milliseconds(ms) : kTrialTime;
}

enum Verdict { kUnknown = -1, kFails = 0, kLoads = 1, kHangs = 2 };

// What a rewrite of the file cannot keep: the inode's number and change time go with the size and the
// modification time, which a copy can set back.
struct Identity {
  uint64_t size = 0;
  int64_t modified = 0;
  int64_t changed = 0;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const Identity &) const = default;
};

Identity IdentityOf(const struct stat &st) {
  const auto ns = [](const struct timespec &t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return {uint64_t(st.st_size), ns(st.st_mtim), ns(st.st_ctim), uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

// The whole of a regular file of at most kVerdictFileBytes; empty for anything else (a link to a device,
// a FIFO, a file grown huge), whose verdicts are then made again.
std::string ReadVerdictFile(const std::string &path) {
  File file(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (file.fd() < 0 || fstat(file.fd(), &st) != 0) return {};
  if (!S_ISREG(st.st_mode) || st.st_size > kVerdictFileBytes) {
    std::fprintf(stderr, "plug-ins: %s is no plain file of at most %lld bytes; every library is tried again\n",
                 path.c_str(), static_cast<long long>(kVerdictFileBytes));
    return {};
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = read(file.fd(), text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  text.resize(have);
  return text;
}

bool WriteAll(int fd, const std::string &text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Whether each library loads, kept by path with what identifies the file it was tried as, so that each
// file is tried once and again only when it changes. Kept in the settings folder when the program has
// one, else for this run.
class Verdicts {
 public:
  static Verdicts &Get() {
    static Verdicts verdicts;
    return verdicts;
  }
  Verdict Find(const std::string &path, const struct stat &st) {
    std::lock_guard<std::mutex> hold(m_lock);
    Load();
    const auto at = m_known.find(path);
    return at == m_known.end() || !(at->second.identity == IdentityOf(st)) ? kUnknown : at->second.verdict;
  }
  void Keep(const std::string &path, const struct stat &st, Verdict verdict) {
    std::lock_guard<std::mutex> hold(m_lock);
    Load();
    m_known[path] = {IdentityOf(st), verdict};
    Save();
  }

 private:
  struct Entry {
    Identity identity;
    Verdict verdict;
  };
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
    std::istringstream in(ReadVerdictFile(file));
    std::string line;
    bool gone = false;
    // A line that does not read is left out: that library is tried again.
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      int verdict = -1;
      Entry e{};
      Identity &i = e.identity;
      std::string path;
      if (!(fields >> verdict >> i.size >> i.modified >> i.changed >> i.device >> i.inode) || verdict < kFails ||
          verdict > kHangs)
        continue;
      fields.get();
      std::getline(fields, path);
      if (path.empty()) continue;
      struct stat st {};
      if (stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        gone = true;
        continue;
      }
      e.verdict = static_cast<Verdict>(verdict);
      m_known[path] = e;
    }
    if (gone) Save();
  }
  // Written whole beside the old file and put in its place, so that a start reads one or the other. The
  // temporary file is made new: whatever lay at its name, a link above all, is taken away, not written
  // through.
  void Save() const {
    if (m_file.empty()) return;
    std::ostringstream out;
    for (const auto &[path, e] : m_known) {
      if (path.find('\n') != std::string::npos) continue;
      const Identity &i = e.identity;
      out << int(e.verdict) << ' ' << i.size << ' ' << i.modified << ' ' << i.changed << ' ' << i.device << ' '
          << i.inode << ' ' << path << '\n';
    }
    const std::string part = m_file + ".part";
    unlink(part.c_str());
    const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return;
    bool written = WriteAll(fd, out.str()) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(part.c_str(), m_file.c_str()) != 0) unlink(part.c_str());
  }

  std::mutex m_lock;
  std::string m_file = "\n";  // read for no folder yet
  std::map<std::string, Entry> m_known;
};

// Runs a library's finalizers as the end of a process does. The system loader never unmaps a library
// that defines unique symbols, so the program's end, not its unloading, runs them.
void RunFinalizers(const struct link_map &map) {
  using Finalizer = void (*)();
  const Finalizer *array = nullptr;
  size_t count = 0;
  Finalizer last = nullptr;
  for (const ElfW(Dyn) *d = map.l_ld; d && d->d_tag != DT_NULL; ++d) {
    if (d->d_tag == DT_FINI_ARRAY) array = reinterpret_cast<const Finalizer *>(map.l_addr + d->d_un.d_ptr);
    if (d->d_tag == DT_FINI_ARRAYSZ) count = d->d_un.d_val / sizeof(Finalizer);
    if (d->d_tag == DT_FINI) last = reinterpret_cast<Finalizer>(map.l_addr + d->d_un.d_ptr);
  }
  for (size_t i = count; array && i-- > 0;) array[i]();
  if (last) last();
}

// Unloads the library as quitting the program does: it is freed, and when it stays mapped its
// finalizers run as they would at the end.
void UnloadAsQuitDoes(HMODULE library) {
  struct link_map *map = nullptr;
  std::string name;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) name = map->l_name;
  FreeLibrary(library);
  if (name.empty()) return;
  if (void *kept = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD))
    if (dlinfo(kept, RTLD_DI_LINKMAP, &map) == 0 && map) RunFinalizers(*map);
}

// Loads the library, runs trial over it and unloads it in a child process, whose id is answered (-1
// when none could be made). A library whose loading takes the process down takes down only the child.
pid_t StartTrial(const char *path, int (*trial)(HMODULE)) {
  ++g_trials;
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  // Its own group, so that what a hanging library started ends with it.
  setpgid(0, 0);
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS}) signal(sig, SIG_DFL);
  HMODULE library = LoadLibraryA(path);
  const bool fit = library && (!trial || trial(library));
  if (library) UnloadAsQuitDoes(library);
  _exit(fit ? 0 : 1);
}

// The verdicts of the libraries' trials, at most kTrialsAtOnce at a time, each given the trial time;
// unknown where no child could be made.
std::vector<Verdict> RunTrials(const std::vector<std::string> &paths, int (*trial)(HMODULE)) {
  struct Running {
    pid_t pid;
    std::chrono::steady_clock::time_point end;
    size_t index;
  };
  std::vector<Verdict> verdicts(paths.size(), kUnknown);
  std::vector<Running> running;
  for (size_t next = 0; next < paths.size() || !running.empty();) {
    while (next < paths.size() && running.size() < kTrialsAtOnce) {
      const pid_t pid = StartTrial(paths[next].c_str(), trial);
      if (pid > 0) running.push_back({pid, std::chrono::steady_clock::now() + TrialTime(), next});
      ++next;
    }
    for (auto it = running.begin(); it != running.end();) {
      int status = 0;
      const pid_t done = waitpid(it->pid, &status, WNOHANG);
      if (done == it->pid) {
        verdicts[it->index] = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kLoads : kFails;
      } else if (done < 0 && errno != EINTR) {
        // Reaped elsewhere: no verdict.
      } else if (std::chrono::steady_clock::now() >= it->end) {
        kill(-it->pid, SIGKILL);
        kill(it->pid, SIGKILL);
        while (waitpid(it->pid, &status, 0) < 0 && errno == EINTR) {
        }
        verdicts[it->index] = kHangs;
      } else {
        ++it;
        continue;
      }
      it = running.erase(it);
    }
    if (!running.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return verdicts;
}

// The library at the program's path as the verdicts know it: its native path, what the first look at
// the file finds wrong (empty when nothing), its key and its state.
struct Candidate {
  std::string native, fault, key;
  struct stat st {};
};

bool Examine(const char *path, Candidate &c) {
  if (!path || !ulPathToNative(path, c.native)) return false;
  c.fault = qvPlugInLibraryFault(c.native.c_str());
  if (c.fault.empty() && stat(c.native.c_str(), &c.st) != 0) c.fault = "it cannot be read";
  std::error_code failed;
  c.key = std::filesystem::absolute(c.native, failed).string();
  return true;
}

const char *VerdictFault(Verdict verdict) {
  switch (verdict) {
    case kFails: return "it fails to load";
    case kHangs: return "its trial did not end in time";
    case kUnknown: return "it could not be tried";
    default: return "";
  }
}

}  // namespace

void qvTryPlugInLibraries(const std::vector<std::string> &paths, int (*trial)(HMODULE)) {
  std::vector<Candidate> untried;
  std::vector<std::string> libraries;
  for (const std::string &path : paths) {
    Candidate c;
    if (!Examine(path.c_str(), c) || !c.fault.empty() || Verdicts::Get().Find(c.key, c.st) != kUnknown) continue;
    bool twice = false;
    for (const Candidate &u : untried) twice = twice || u.key == c.key;
    if (twice) continue;
    untried.push_back(c);
    libraries.push_back(path);
  }
  const std::vector<Verdict> verdicts = RunTrials(libraries, trial);
  for (size_t i = 0; i < untried.size(); ++i)
    if (verdicts[i] != kUnknown) Verdicts::Get().Keep(untried[i].key, untried[i].st, verdicts[i]);
}

void qvSetPlugInTrialTime(int milliseconds) { g_trialMs = milliseconds > 0 ? milliseconds : 0; }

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
  Candidate c;
  if (!Examine(path, c)) {
    ulSetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (c.fault.empty()) {
    Verdict verdict = Verdicts::Get().Find(c.key, c.st);
    if (verdict == kUnknown) {
      verdict = RunTrials({path}, trial).front();
      // A library no child could try is not risked here, but tried again at the next start.
      if (verdict != kUnknown) Verdicts::Get().Keep(c.key, c.st, verdict);
    }
    c.fault = VerdictFault(verdict);
  }
  if (!c.fault.empty()) {
    std::fprintf(stderr, "plug-ins: %s is skipped: %s\n", c.native.c_str(), c.fault.c_str());
    ulSetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return LoadLibraryA(path);
}
