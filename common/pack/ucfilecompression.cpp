/*
 * Writes and reads the container through one archive member, which Compress opens for storing and
 * Decompress for loading. Packing counts the items first, since the header precedes them, then
 * walks each folder recursively and writes records in listing order; unpacking follows the same
 * order and recursion, driven by the stored counts. Output goes to a temporary path and takes its
 * final name only on Commit, so the archive or file must be closed before that. The reading side
 * checks each name, count and length before using it.
 */
#include "common/pack/ucfilecompression.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

#include "common/archive/uczlib.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/file/ucfindfile.h"
#include "common/fileop/ucfileop.h"
#include "common/memory/uchandle.h"
#include "common/pack/ucsafeoutput.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "common/time/uctime.h"
#include "common/zip/ucentryname.h"
#include "platform/ulw/ulfile.h"

namespace {

// Both directions must use the same byte order, or the magic number and all the counts would be
// read back reversed.
constexpr uint32_t kStoreLittleEndian = UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN;
constexpr uint32_t kLoadLittleEndian = UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN;
// Deflate expands at most about 1032 times; a longer claim is damage, not data.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr DWORD kFileTooLarge = 223;

[[noreturn]] void Damaged() { ucThrowError(UC_ERR_FILE_FORMAT); }

// folder + name, refusing a name that would leave the folder.
UCFilePath Below(const UCFilePath &folder, const UCString &name) {
  if (!ucIsSafeEntryName(name, 0)) Damaged();
  UCFilePath target = folder;
  target += name;
  // An append that leaves the path as it was is reported as a name too long; otherwise the folder
  // itself would be taken for the target.
  if (target == folder) ucThrowError(ERROR_FILENAME_EXCED_RANGE);
  return target;
}

// The lookup takes folder and leaf name separately: SetupFileInfo prepares the record for the
// folder, the name is filled in after it, and only then does GetFileInfo fetch the data.
DWORD AttributesOf(const UCFilePath &path) {
  UCFilePath folder;
  UCString name;
  path.GetFolderPath(folder);
  path.GetFileName(name);
  tagFindInfo record;
  UCFindFile::SetupFileInfo(record, folder);
  name.GetStr(record.name, sizeof record.name);
  UCFindFile::GetFileInfo(record);
  return record.data.dwFileAttributes;
}

void CloseQuietly(UCArchiveFile &archive) {
  try {
    archive.FileClose();
  } catch (const UCException &) {
    // The error that got us here is the one to report.
  }
}

}  // namespace

UCFileCompression::UCFileCompression() = default;
UCFileCompression::~UCFileCompression() = default;

// Counts files at any depth but not the folders themselves, so an empty folder adds 0. Parent
// entries are skipped, as following them would lead the recursion back up.
int UCFileCompression::GetFileCount(const UCFilePath &folder) {
  int count = 0;
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsParentFolder()) continue;
    count += find.IsFolder() ? GetFileCount(find.GetFilePath()) : 1;
  }
  return count;
}

int UCFileCompression::Compress(UCFilePath &container, UCTArray<UCFilePath *, 0> &items) {
  // The total covers files inside folders, while existing covers only the top-level items: a
  // folder with 6 files plus a single file gives 7 and 2. Null entries and missing paths count in
  // neither, and the writing loop below skips them by the same test.
  int32_t total = 0, existing = 0;
  for (int i = 0; i < items.GetSize(); ++i) {
    const UCFilePath *item = items[i];
    if (!item || !UCFileOperation::IsExistence(*item)) continue;
    ++existing;
    total += UCFileOperation::IsFolder(*item) ? GetFileCount(*item) : 1;
  }

  UCSafeOutput output(container, "ulz");
  try {
    m_Archive.Init(kStoreLittleEndian, UCARCHIVE_CACHESIZE);
    m_Archive.FileCreate(output.GetTempPath(), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE,
                         CREATE_ALWAYS, 0);
    m_Archive << kMagic << kVersion << total << existing;
    for (int i = 0; i < items.GetSize(); ++i) {
      const UCFilePath *item = items[i];
      if (!item || !UCFileOperation::IsExistence(*item)) continue;
      if (UCFileOperation::IsFolder(*item)) {
        m_Archive << kKindFolder;
        CompressFolder(*item);
      } else {
        m_Archive << kKindFile;
        CompressFile(*item);
      }
    }
    // Buffered bytes must reach the temporary file, and the file must be closed, before Commit
    // puts it in the container's place.
    m_Archive.DoFlush();
    m_Archive.FileClose();
  } catch (...) {
    CloseQuietly(m_Archive);
    throw;
  }
  output.Commit();
  return 1;
}

void UCFileCompression::CompressFile(const UCFilePath &path) {
  UCFile file;
  file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  const int64_t length = file.GetLength();
  // The record holds the length as a signed 32-bit number, so the largest file that fits is
  // 2147483647 bytes.
  if (length > INT32_MAX) ucThrowError(static_cast<int>(kFileTooLarge));
  int32_t seconds = -1;
  try {
    UCTime time;
    file.GetTime(time);
    seconds = static_cast<LONG>(time);
  } catch (const UCException &) {
    // A time the 32-bit field cannot hold is recorded as none.
  }
  UCString name;
  path.GetFileName(name);

  m_Archive.BeginSection();
  m_Archive << name << static_cast<int32_t>(length) << seconds << static_cast<uint32_t>(AttributesOf(path));
  m_Archive.EndSection();
  if (length > 0) {
    UCTHandle<unsigned char> block;
    block.Alloc(static_cast<DWORD>(length));
    DWORD done = 0;
    file.Read(block.GetData(), static_cast<DWORD>(length), &done);
    // A short read, for instance of a file that shrank after its length was taken, stops the
    // packing, because the recorded length is already in the archive.
    if (done != static_cast<DWORD>(length)) ucThrowError(ERROR_READ_FAULT);
    file.Close();
    UCZLib().Compress(m_Archive, block.GetData(), static_cast<uint32_t>(length));
  }
}

void UCFileCompression::CompressFolder(const UCFilePath &path) {
  UCString name;
  path.GetFileName(name);
  m_Archive << name;
  const uint32_t countAt = m_Archive.GetPosition();
  // The number of children is known only after the listing, so a zero holds its place. If the
  // count sits at 30 and the children end at 500, the code seeks to 30, writes the count and
  // returns to 500; without the return the next record would overwrite the children.
  m_Archive << static_cast<int32_t>(0);
  int32_t count = 0;
  UCFindFile find;
  for (int more = find.First(path); more; more = find.Next()) {
    if (find.IsParentFolder()) continue;
    // The listing's path object changes with the next call; the recursion lists on.
    const UCFilePath entry = find.GetFilePath();
    if (find.IsFolder()) {
      m_Archive << kKindFolder;
      CompressFolder(entry);
    } else {
      m_Archive << kKindFile;
      CompressFile(entry);
    }
    // Counts direct children, subfolders included, since DecompressFolder reads one kind and
    // record for each.
    ++count;
  }
  const uint32_t end = m_Archive.GetPosition();
  m_Archive.Seek(static_cast<int32_t>(countAt), 0);
  m_Archive << count;
  m_Archive.Seek(static_cast<int32_t>(end), 0);
}

int UCFileCompression::Decompress(UCFilePath &folder, UCFilePath &container) {
  try {
    m_Archive.Init(kLoadLittleEndian, UCARCHIVE_CACHESIZE);
    m_Archive.FileOpen(container, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    uint32_t magic = 0;
    int32_t version = 0, total = 0, count = 0;
    // The header is four 32-bit values, 16 bytes in all.
    if (m_Archive.GetLength() < 16) Damaged();
    m_Archive >> magic;
    if (magic != kMagic) Damaged();
    m_Archive >> version >> total >> count;
    if (count < 0) Damaged();
    for (int32_t i = 0; i < count; ++i) {
      uint16_t kind = 0;
      m_Archive >> kind;
      // Items are written as they are read, so a failure further on leaves the earlier ones in the
      // folder.
      DecompressItem(kind, folder);
    }
    m_Archive.FileClose();
  } catch (...) {
    CloseQuietly(m_Archive);
    throw;
  }
  return 1;
}

void UCFileCompression::DecompressItem(uint16_t kind, const UCFilePath &folder) {
  if (kind == kKindFolder)
    DecompressFolder(folder);
  else if (kind == kKindFile)
    DecompressFile(folder);
  else
    Damaged();
}

void UCFileCompression::DecompressFile(const UCFilePath &folder) {
  UCString name;
  int32_t length = 0, seconds = -1;
  uint32_t attributes = 0;
  m_Archive.BeginSection();
  m_Archive >> name >> length >> seconds >> attributes;
  m_Archive.EndSection();
  if (length < 0) Damaged();
  const UCFilePath target = Below(folder, name);

  UCTHandle<unsigned char> block;
  if (length > 0) {
    // Look at the block's stream length before trusting the recorded file length with memory.
    uint32_t streamLength = 0;
    m_Archive >> streamLength;
    // Steps back over the four bytes just read, because the decompressor reads the stream length
    // itself.
    m_Archive.Seek(-4, 1);
    const uint64_t remaining = m_Archive.GetLength() - m_Archive.GetPosition();
    // A stream of 10 bytes may claim at most 10 * 1032 + 64 = 10384 bytes. The 64-bit ratio keeps
    // the product from overflowing.
    if (streamLength > remaining || static_cast<uint64_t>(length) > streamLength * kMaxInflateRatio + 64) Damaged();
    block.Alloc(static_cast<DWORD>(length));
    UCZLib().Decompress(m_Archive, block.GetData(), static_cast<uint32_t>(length));
  }

  UCSafeOutput output(target, "ulz");
  UCFile file;
  file.Create(output.GetTempPath(), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
  if (length > 0) file.Write(block.GetData(), static_cast<DWORD>(length));
  if (seconds != -1) {
    // Set after the write, which would otherwise renew the last-write time; the access time is
    // left alone.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    futimens(ulFileDescriptor(file), times);
  }
  file.Close();
  output.Commit();
  // Comes last, on the final path, once nothing more has to be written. Of the recorded attributes
  // only the read-only bit is applied.
  UCFileOperation::SetReadOnly(target, (attributes & UC_FILE_ATTRIBUTE_READONLY) ? 1 : 0);
}

void UCFileCompression::DecompressFolder(const UCFilePath &parent) {
  UCString name;
  int32_t count = 0;
  m_Archive >> name >> count;
  if (count < 0) Damaged();
  UCFilePath target = Below(parent, name);
  // A name already taken is not merged into: the children go to a numbered folder such as "mt0001"
  // instead, and if no such name can be found the unpacking stops.
  if (UCFileOperation::IsExistence(target) && !target.GetSequencialFilePath(parent, 4, nullptr, "mt"))
    ucThrowError(UC_ERR_EXISTS);
  UCFileOperation::CreateFolder(target);
  for (int32_t i = 0; i < count; ++i) {
    uint16_t kind = 0;
    m_Archive >> kind;
    DecompressItem(kind, target);
  }
}
