#include "core/plugins/qvpluginlibrary.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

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

}  // namespace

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

HMODULE qvLoadPlugInLibrary(const char *path) {
  std::string native;
  if (!path || !ulPathToNative(path, native)) {
    ulSetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  const std::string fault = qvPlugInLibraryFault(native.c_str());
  if (!fault.empty()) {
    std::fprintf(stderr, "plug-ins: %s is skipped: %s\n", native.c_str(), fault.c_str());
    ulSetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return LoadLibraryA(path);
}
