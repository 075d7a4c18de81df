#include "common/zip/ucunzip.h"

#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/fileop/ucfileop.h"
#include "common/pack/ucsafeoutput.h"
#include "common/path/ucfilepath.h"
#include "common/zip/ucentryname.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr int kNameBuffer = 512;
constexpr int kReadBlock = 8192;
// General purpose flag: the entry name is UTF-8 rather than the archive's code page.
constexpr uLong kUtf8NameFlag = 0x800;

// The archive is read through the utility library, so that its CP932 path meets the file system the
// same way every other path does. The zip reader asks for headers a few bytes at a time, so reads go
// through a buffer; seeks inside it cost nothing.
constexpr size_t kStreamBuffer = 65536;

struct ZipStream {
  HANDLE handle;
  int failed;
  std::unique_ptr<unsigned char[]> buffer{new unsigned char[kStreamBuffer]};
  uint64_t bufferStart = 0;  // file offset of buffer[0]
  size_t filled = 0, at = 0;
  // Known once a read came up short: the reader of a damaged archive keeps asking past the end.
  uint64_t fileSize = UINT64_MAX;

  uint64_t Position() const { return bufferStart + at; }
};

voidpf ZCALLBACK zipOpen(voidpf, const void *path, int mode) {
  if (!path || (mode & ZLIB_FILEFUNC_MODE_WRITE)) return nullptr;
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  if (!ulOpenFile(static_cast<const char *>(path), &handle, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, 0, 0,
                  &error))
    return nullptr;
  return new ZipStream{handle, 0};
}

uLong ZCALLBACK zipRead(voidpf, voidpf stream, void *buffer, uLong size) {
  auto *s = static_cast<ZipStream *>(stream);
  auto *out = static_cast<unsigned char *>(buffer);
  uLong done = 0;
  while (done < size) {
    if (s->at == s->filled) {
      if (s->Position() >= s->fileSize) break;
      // The file position always sits at the buffer's end.
      s->bufferStart += s->filled;
      s->filled = s->at = 0;
      DWORD got = 0, error = 0;
      if (size - done >= kStreamBuffer) {
        // Large reads (entry data) go straight to the caller.
        const DWORD wanted = static_cast<DWORD>(size - done);
        if (!ulReadFile(s->handle, out + done, wanted, &got, &error)) s->failed = 1;
        s->bufferStart += got;
        if (got < wanted && !s->failed) s->fileSize = s->bufferStart;
        done += got;
        break;
      }
      if (!ulReadFile(s->handle, s->buffer.get(), static_cast<DWORD>(kStreamBuffer), &got, &error)) {
        s->failed = 1;
        break;
      }
      s->filled = got;
      if (got < kStreamBuffer) s->fileSize = s->bufferStart + got;
      if (got == 0) break;
    }
    const size_t n = std::min<size_t>(size - done, s->filled - s->at);
    std::memcpy(out + done, s->buffer.get() + s->at, n);
    s->at += n;
    done += n;
  }
  return done;
}

uLong ZCALLBACK zipWrite(voidpf, voidpf, const void *, uLong) { return 0; }

ZPOS64_T ZCALLBACK zipTell(voidpf, voidpf stream) { return static_cast<ZipStream *>(stream)->Position(); }

long ZCALLBACK zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto *s = static_cast<ZipStream *>(stream);
  const int fd = ulFileDescriptor(s->handle);
  uint64_t target = offset;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    target = s->Position() + offset;
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    const off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) {
      s->failed = 1;
      return -1;
    }
    s->bufferStart = s->fileSize = static_cast<uint64_t>(end);
    s->filled = s->at = 0;
    target = s->bufferStart + offset;
  }
  if (target >= s->bufferStart && target - s->bufferStart <= s->filled) {
    s->at = static_cast<size_t>(target - s->bufferStart);
    return 0;
  }
  if (target > static_cast<uint64_t>(INT64_MAX) || lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    s->failed = 1;
    return -1;
  }
  s->bufferStart = target;
  s->filled = s->at = 0;
  return 0;
}

int ZCALLBACK zipClose(voidpf, voidpf stream) {
  auto *s = static_cast<ZipStream *>(stream);
  ulCloseFile(s->handle);
  delete s;
  return 0;
}

int ZCALLBACK zipError(voidpf, voidpf stream) { return static_cast<ZipStream *>(stream)->failed; }

// The entry's name as a CP932 path below the archive's folder syntax; false when it must not be used.
bool EntryName(const unz_file_info64 &info, const char *raw, std::string &name) {
  if (info.size_filename >= static_cast<uLong>(kNameBuffer)) return false;  // cut by the buffer
  name.assign(raw, info.size_filename);
  if (name.find('\0') != std::string::npos) return false;
  if (info.flag & kUtf8NameFlag) {
    std::string converted;
    if (!ulPathFromNative(name.c_str(), converted)) return false;
    name = converted;
  }
  return ucIsSafeEntryName(name.c_str(), 1) != 0;
}

// Makes the folders of name below destination; target becomes the entry's path (or its last folder).
// Answers whether the name ends in a file name.
bool MakeEntryFolders(const UCFilePath &destination, const std::string &name, UCFilePath &target) {
  target = destination;
  size_t start = 0;
  for (;;) {
    const size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (slash == std::string::npos) {
      if (part.empty()) return false;
      const UCFilePath folder = target;
      target += part.c_str();
      if (target == folder) ucThrowError(ERROR_FILENAME_EXCED_RANGE);
      return true;
    }
    if (!part.empty()) {
      const UCFilePath folder = target;
      target += part.c_str();
      if (target == folder) ucThrowError(ERROR_FILENAME_EXCED_RANGE);
      if (!UCFileOperation::IsFolder(target)) UCFileOperation::CreateFolder(target);
    }
    start = slash + 1;
  }
}

// Reads the open entry into target through a temporary file; false when anything failed.
bool ExtractEntry(unzFile zip, const UCFilePath &target, std::vector<char> &block) {
  bool ok = true;
  try {
    UCSafeOutput output(target, "uzp");
    UCFile file;
    file.Create(output.GetTempPath(), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS,
                FILE_ATTRIBUTE_NORMAL);
    for (;;) {
      const int n = unzReadCurrentFile(zip, block.data(), static_cast<unsigned>(block.size()));
      if (n < 0) ok = false;
      if (n <= 0) break;
      file.Write(block.data(), static_cast<DWORD>(n));
    }
    file.Close();
    // A damaged entry shows only once it has been read to its end.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (ok) output.Commit();
  } catch (const UCException &) {
    unzCloseCurrentFile(zip);
    ok = false;
  }
  return ok;
}

}  // namespace

int ucUnzip(const UCFilePath &zipFile, const UCFilePath &destination) {
  zlib_filefunc64_def io{};
  io.zopen64_file = zipOpen;
  io.zread_file = zipRead;
  io.zwrite_file = zipWrite;
  io.ztell64_file = zipTell;
  io.zseek64_file = zipSeek;
  io.zclose_file = zipClose;
  io.zerror_file = zipError;
  unzFile zip = unzOpen2_64(static_cast<const char *>(zipFile), &io);
  if (!zip) return 0;

  int ok = 1;
  try {
    UCFileOperation::CreateFolder(destination);
  } catch (const UCException &) {
    unzClose(zip);
    return 0;
  }
  std::vector<char> block(kReadBlock);
  int next = UNZ_OK;
  while (next == UNZ_OK) {
    unz_file_info64 info{};
    char raw[kNameBuffer + 1] = {};
    if (unzGetCurrentFileInfo64(zip, &info, raw, kNameBuffer, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string name;
    UCFilePath target;
    bool isFile = false;
    bool usable = EntryName(info, raw, name);
    if (usable) {
      try {
        isFile = MakeEntryFolders(destination, name, target);
      } catch (const UCException &) {
        usable = false;
      }
    }
    if (!usable) {
      ok = 0;
    } else if (isFile) {
      // An entry that cannot be opened leaves the rest of the archive unreadable.
      if (unzOpenCurrentFile(zip) != UNZ_OK) break;
      if (!ExtractEntry(zip, target, block)) ok = 0;
    }
    next = unzGoToNextFile(zip);
  }
  if (next != UNZ_END_OF_LIST_OF_FILE) ok = 0;
  unzClose(zip);
  return ok;
}

int ucIsZipFileUnzip(const UCFilePath &file, UCFilePath &extractedFolder, const UCFilePath *fallbackFolder) {
  if (!file.IsExtensionFile("zip")) return 0;
  UCString name, extension;
  file.GetNameAndExtension(name, extension);
  if (name.IsEmpty()) return 0;

  // The first free name among name, name1, name2, ... in parent, created there.
  auto makeTarget = [&](const UCFilePath &parent, UCFilePath &target) -> bool {
    try {
      for (int counter = 0; counter < 100000; ++counter) {
        UCString leaf(name);
        if (counter > 0) leaf.AddNumber(counter);
        target = parent;
        target += leaf;
        if (target == parent) return false;
        if (UCFileOperation::IsExistence(target)) continue;
        UCFileOperation::CreateFolder(target);
        return true;
      }
    } catch (const UCException &) {
    }
    return false;
  };

  UCFilePath folder, target;
  file.GetFolderPath(folder);
  if (!makeTarget(folder, target) && !(fallbackFolder && makeTarget(*fallbackFolder, target))) return 0;
  if (ucUnzip(file, target)) {
    extractedFolder = target;
    return 1;
  }
  UCFileOperation::Delete(target, 0);
  return 0;
}
