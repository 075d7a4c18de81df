#include "common/pref/ucprefrecords.h"

#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "common/pack/ucsafeoutput.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulfile.h"

namespace {

uint32_t Get16(const unsigned char *p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }

// One step over a record list: false at the end of the list. Raises 0x20010008 when a label or size
// field is cut short; value.size may run past the end, for the caller to judge.
struct Cursor {
  const unsigned char *data;
  uint32_t size;
  uint32_t pos = 0;

  bool Next(const unsigned char *&label, uint32_t &labelSize, int32_t &valueSize) {
    if (pos >= size) return false;
    if (size - pos < 2) ucThrowError(UC_ERR_PARAMETER);
    labelSize = Get16(data + pos);
    pos += 2;
    if (labelSize == 0) return false;
    if (size - pos < labelSize + 2) ucThrowError(UC_ERR_PARAMETER);
    label = data + pos;
    pos += labelSize;
    valueSize = static_cast<int16_t>(Get16(data + pos));
    pos += 2;
    return true;
  }
};

}  // namespace

std::vector<unsigned char> ucPrefStoredLabel(const char *label) {
  UCArchiveMem scratch(UCARCHIVE_STORE, 0);
  scratch << label;
  const unsigned char *p = scratch.GetData();
  return std::vector<unsigned char>(p + 2, p + scratch.GetDataSize());
}

bool UCPrefRecordList::Find(const char *label, UCPrefValue &value) const {
  const std::vector<unsigned char> stored = ucPrefStoredLabel(label);
  return FindStored(stored.data(), static_cast<uint32_t>(stored.size()), value);
}

bool UCPrefRecordList::FindStored(const unsigned char *wanted, uint32_t wantedSize, UCPrefValue &value) const {
  Cursor c{m_data, m_size};
  const unsigned char *label = nullptr;
  uint32_t labelSize = 0;
  int32_t valueSize = 0;
  while (c.Next(label, labelSize, valueSize)) {
    if (labelSize == wantedSize && std::memcmp(label, wanted, wantedSize) == 0) {
      if (valueSize < 0 || static_cast<uint32_t>(valueSize) > m_size - c.pos) ucThrowError(UC_ERR_PARAMETER);
      value.data = m_data + c.pos;
      value.size = static_cast<uint32_t>(valueSize);
      return true;
    }
    if (valueSize < 0) return false;
    if (static_cast<uint32_t>(valueSize) >= m_size - c.pos) return false;
    c.pos += static_cast<uint32_t>(valueSize);
  }
  return false;
}

void ucPrefPutRecord(UCArchive &records, const char *label, const void *value, uint32_t size) {
  if (size > UCPREF_MAXVALUE) ucThrowError(UC_ERR_PARAMETER);
  records << label << static_cast<int16_t>(size);
  if (size > 0) records.Write(value, size);
}

void ucPrefPutText(UCArchive &records, const char *label, const char *text) {
  UCArchiveMem scratch(UCARCHIVE_STORE, 0);
  scratch << ((text && *text) ? text : " ");
  if (scratch.GetDataSize() - 2 > UCPREF_MAXVALUE) ucThrowError(UC_ERR_PARAMETER);
  records << label;
  records.Write(scratch.GetData(), scratch.GetDataSize());
}

void ucPrefCompositeLabel(char (&out)[UCPREF_MAXCOMPOSITELABEL + 1], const char *base, const char *suffix) {
  const size_t a = base ? std::strlen(base) : 0;
  const size_t b = std::strlen(suffix);
  if (a + b > UCPREF_MAXCOMPOSITELABEL) ucThrowError(UC_ERR_PARAMETER);
  if (a) std::memcpy(out, base, a);
  std::memcpy(out + a, suffix, b);
  out[a + b] = 0;
}

std::vector<unsigned char> ucPrefMerge(const unsigned char *fresh, uint32_t freshSize, const unsigned char *old,
                                       uint32_t oldSize) {
  std::vector<unsigned char> result(fresh, fresh + freshSize);
  const UCPrefRecordList freshList(fresh, freshSize);
  Cursor c{old, oldSize};
  for (;;) {
    const uint32_t start = c.pos;
    const unsigned char *label = nullptr;
    uint32_t labelSize = 0;
    int32_t valueSize = 0;
    try {
      if (!c.Next(label, labelSize, valueSize)) break;
    } catch (const UCException &) {
      break;
    }
    if (valueSize < 0 || static_cast<uint32_t>(valueSize) > oldSize - c.pos) break;
    c.pos += static_cast<uint32_t>(valueSize);
    UCPrefValue ignored;
    bool setAgain = false;
    try {
      setAgain = freshList.FindStored(label, labelSize, ignored);
    } catch (const UCException &) {
      setAgain = false;
    }
    if (!setAgain) result.insert(result.end(), old + start, old + c.pos);
  }
  return result;
}

std::vector<unsigned char> ucPrefReadFile(const UCFilePath &path) {
  std::vector<unsigned char> bytes;
  if (!UCFileOperation::IsExistence(path)) return bytes;
  UCArchiveFile file(UCARCHIVE_LOAD, 0);
  file.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  bytes.resize(file.GetLength());
  if (!bytes.empty() && file.Read(bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size()) {
    ucThrowError(UC_ERR_PARAMETER);
  }
  file.FileClose();
  return bytes;
}

void ucPrefWriteFile(const UCFilePath &path, const unsigned char *data, uint32_t size) {
  UCSafeOutput output(path, "tmp");
  UCArchiveFile file(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, UCARCHIVE_CACHESIZE);
  file.FileCreate(output.GetTempPath(), 0, UCPREF_FILETYPE, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE,
                  CREATE_ALWAYS, 0);
  if (size > 0) file.Write(data, size);
  file.FileClose();
  output.Commit();
}

void ucPrefReadText(const unsigned char *data, uint32_t size, UCString &out) {
  UCArchiveMem scratch(UCARCHIVE_STORE, 0);
  scratch << static_cast<uint16_t>(size);
  scratch.Write(data, size);
  const uint32_t total = scratch.GetDataSize();
  UCArchiveMem reader;
  reader.Attach(scratch.Dettach(), total);
  UCString text;
  reader >> text;
  if (text == " ") text.Empty();
  out = text;
}

bool UCPrefLoadedFile::Find(const UCFilePath &path, const char *label, UCPrefValue &value) {
  if (!m_loaded) {
    m_loaded = true;
    m_bytes = ucPrefReadFile(path);
  }
  if (m_bytes.empty()) return false;
  return UCPrefRecordList(m_bytes.data(), static_cast<uint32_t>(m_bytes.size())).Find(label, value);
}

bool UCPrefLoadedFile::GetFixed(const UCFilePath &path, const char *label, void *out, uint32_t size) {
  UCPrefValue value;
  if (!Find(path, label, value) || value.size != size) return false;
  if (size > 0) std::memcpy(out, value.data, size);
  return true;
}
