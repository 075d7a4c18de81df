/*
 * Keeps the list of installed packs in memory in step with one archive file per pack. Load
 * rebuilds the list from the folder, Add writes a file and then swaps the list entry, and Remove
 * drops both. A file has two sections, a header and the item list: Load reads only the header, and
 * ReadFileList opens the file again for the items. Find looks in memory alone, so Load or Add has
 * to come before it. The list owns its entries and is sorted after Load and Add, so an index holds
 * only until the list next changes.
 */
#include "swatchloader/shared/mtinstallinfo.h"

#include <cstring>
#include <memory>

#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/pack/ucsafeoutput.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/winshell.h"
#include "swatchloader/shared/mtmaterialinfo.h"

namespace {

// Extends path in place by one level and makes that level if missing, so callers must go from the
// top down.
void Step(UCFilePath &path, const char *name) {
  path += name;
  if (!path.IsFolder()) path.CreateFolder();
}

// Byte by byte as unsigned characters, shorter first on a common start.
int CompareBytes(const UCString &a, const UCString &b) {
  // Only the common length is compared here. "Zebra" and "Zebras" agree over 5 bytes, so the
  // result is 5 - 6 = -1 and the shorter goes first.
  const int n = std::min(a.GetLength(), b.GetLength());
  const int c = std::memcmp(a.GetStr(), b.GetStr(), static_cast<size_t>(n));
  if (c != 0) return c;
  return a.GetLength() - b.GetLength();
}

// True for a tie as well, so equal records count as already in order. That is no strict "less
// than" and would not do for std::sort.
int StaysAhead(INSTALLINFO *a, INSTALLINFO *b) {
  const int c = CompareBytes(a->title, b->title);
  return c < 0 || (c == 0 && CompareBytes(a->description, b->description) <= 0);
}

}  // namespace

MTInstallInfo::~MTInstallInfo() { Clear(); }

void MTInstallInfo::Clear() { m_records.AllDelete(); }

void MTInstallInfo::GetSettingsFolder(UCFilePath &out) {
  char base[MAX_PATH] = {};
  // The buffer is tested as well as the result, since an empty base would have the folders below
  // built from an empty path.
  if (ucwSHGetFolderPath(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, base) != 0 || !base[0])
    ucThrowError(static_cast<int>(ERROR_PATH_NOT_FOUND));
  UCFilePath path;
  path.SetNativePath(base);
  if (!path.IsFolder()) path.CreateFolder();
  for (const char *name : {"VORMAK", "Quillvessel", "Swatchloader", "1.0"}) Step(path, name);
  // Assigned only at the end: when a level cannot be made and the call raises, the caller's path
  // is unchanged. GetFolder does the same.
  out = path;
}

void MTInstallInfo::GetFolder(UCFilePath &out) {
  UCFilePath path;
  GetSettingsFolder(path);
  Step(path, "InstallInfo");
  out = path;
}

// Reads the first section in the order WriteRecord puts it and leaves the archive at the second,
// where ReadFileList goes on. On 0 the record may be partly filled, so callers drop it.
int MTInstallInfo::ReadHeader(UCArchive &ar, INSTALLINFO &record) {
  try {
    ar.BeginSection();
    uint32_t tag = 0;
    ar >> tag;
    // Tested before the texts, so that a foreign file's bytes are not read as strings. The section
    // stays open here, and both callers then abandon the archive.
    if (tag != MTINSTALLINFO_TAG) return 0;
    UCString folder;
    ar >> folder >> record.uniqueId >> record.description >> record.title >> record.reserved;
    record.installFolder = folder;
    ar.EndSection();
    return 1;
  } catch (const UCException &) {
    return 0;
  }
}

void MTInstallInfo::Load() {
  Clear();
  UCFilePath folder;
  GetFolder(folder);
  UCFindFile find;
  if (!find.First(folder)) return;
  do {
    // In a do-while loop, continue goes to the condition, so find.Next() still moves on.
    if (find.IsParentFolder() || find.IsFolder()) continue;
    const UCFilePath file = find.GetFilePath();
    try {
      UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
      ar.FileOpen(file, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
      auto record = std::make_unique<INSTALLINFO>();
      if (!ReadHeader(ar, *record)) continue;
      record->recordFile = file;
      // Add comes before release: if Add raises, the unique_ptr still owns the record and frees
      // it.
      m_records.Add(record.get());
      record.release();
    } catch (const UCException &) {
      // A file that cannot be opened is no record.
    }
  } while (find.Next());
  Sort();
}

// Returns the first match or -1. A null id is taken as the empty string.
int MTInstallInfo::Find(const UCFilePath &installFolder, const char *uniqueId) const {
  for (int i = 0; i < m_records.GetSize(); ++i) {
    const INSTALLINFO *r = m_records.GetAt(i);
    if (r->installFolder == installFolder && std::strcmp(r->uniqueId.GetStr(), uniqueId ? uniqueId : "") == 0) return i;
  }
  return -1;
}

// The field order is the file format: a change here needs the same change in ReadHeader and
// ReadFileList. The application text comes back as the record's description.
void MTInstallInfo::WriteRecord(UCArchive &ar, const char *application, const UCFilePath &installFolder,
                                const MATERIALINFO &pack, const MTFilePathArray &items, const char *reserved) {
  ar.BeginSection();
  ar << MTINSTALLINFO_TAG << UCString(static_cast<const char *>(installFolder)) << pack.uniqueId
     << UCString(application ? application : "") << pack.title << UCString(reserved ? reserved : "");
  ar.EndSection();
  ar.BeginSection();
  ar << static_cast<int32_t>(items.GetSize());
  for (int i = 0; i < items.GetSize(); ++i) ar << UCString(static_cast<const char *>(*items.GetAt(i)));
  ar.EndSection();
}

void MTInstallInfo::Add(const MATERIALINFO &pack, const char *application, const UCFilePath &installFolder,
                        const MTFilePathArray &items, const char *reserved) {
  UCFilePath folder;
  GetFolder(folder);
  UCFilePath file;
  // The pack's old file still exists at this point, so the new one gets another name: a reinstall
  // writes 00000002 while 00000001 is still there.
  file.GetSequencialFilePath(folder, 8, "", "");
  {
    // Whole or not at all: a record cut by a full disc must not take the place of the pack's old one.
    UCSafeOutput output(file, "mti");
    UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileCreate(output.GetTempPath(), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
    WriteRecord(ar, application, installFolder, pack, items, reserved);
    // The cached bytes must reach the temporary file, and that file be closed, before Commit puts
    // it under its final name.
    ar.DoFlush();
    ar.FileClose();
    output.Commit();
  }
  // Looked up before the new entry joins the list; later, Find could return the new entry and
  // Remove would delete the file just written.
  const int old = Find(installFolder, pack.uniqueId.GetStr());
  if (old >= 0) Remove(old);
  auto record = std::make_unique<INSTALLINFO>();
  record->recordFile = file;
  record->installFolder = installFolder;
  record->uniqueId = pack.uniqueId;
  record->description = application ? application : "";
  record->title = pack.title;
  record->reserved = reserved ? reserved : "";
  m_records.Add(record.get());
  record.release();
  Sort();
}

void MTInstallInfo::Remove(int index) {
  INSTALLINFO *r = m_records.GetAt(index);
  if (!r) return;
  // A file already gone is no error. Deleting comes before RemoveAt, so if it raises, the entry
  // stays in the list.
  if (r->recordFile.IsExistence() && !r->recordFile.IsFolder()) r->recordFile.Delete();
  m_records.RemoveAt(index);
  delete r;
}

void MTInstallInfo::Sort() { m_records.Sort(StaysAhead); }

int MTInstallInfo::ReadFileList(const UCFilePath &installFolder, const char *uniqueId, MTFilePathArray &out) const {
  const int index = Find(installFolder, uniqueId);
  if (index < 0) return 0;
  const INSTALLINFO *r = m_records.GetAt(index);
  if (!r->recordFile.IsExistence() || r->recordFile.IsFolder()) return 0;
  try {
    UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileOpen(r->recordFile, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    INSTALLINFO header;
    if (!ReadHeader(ar, header)) return 0;
    // Emptied only once the header has been read, so every return of 0 leaves the caller's items
    // as they were.
    out.AllDelete();
    ar.BeginSection();
    int32_t count = 0;
    ar >> count;
    // A zero or negative count reads nothing. A count above the items present runs until a read
    // raises, which ends in the catch below.
    for (int32_t i = 0; i < count; ++i) {
      UCString item;
      ar >> item;
      out.Append(UCFilePath(item.GetStr()));
    }
    ar.EndSection();
  } catch (const UCException &) {
    // A cut record: the items read so far stand.
  }
  return 1;
}
