#include "common/pref/ucpreferencefile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/archive/ucarchivefile.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/color/uccolor.h"
#include "common/fileop/ucfileop.h"
#include "common/length/uclength.h"
#include "common/length/ucnumber.h"
#include "common/pref/ucprefrecords.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulfile.h"

namespace {

constexpr const char *kDefaultDoubleFormat = "%4.1lf";
constexpr int kMaxDoubleText = 31;

void PutBE(unsigned char *p, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[bytes - 1 - i] = static_cast<unsigned char>(v >> (8 * i));
}

uint64_t GetBE(const unsigned char *p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

}  // namespace

UCPreferenceFile::UCPreferenceFile() = default;

UCPreferenceFile::~UCPreferenceFile() {
  try {
    ClosePreferenceFile();
  } catch (const UCException &e) {
    std::fprintf(stderr, "settings: %s was not saved: error %d\n", static_cast<const char *>(m_path),
                 e.GetErrorCode());
  }
  delete m_records;
}

int UCPreferenceFile::OpenPreferenceFile(int mode, const UCFilePath &path) {
  ClosePreferenceFile();
  const int exists = UCFileOperation::IsExistence(path) && !UCFileOperation::IsFolder(path);
  if (mode == 1) {
    if (!m_records) m_records = new UCArchiveMem(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
    m_path = path;
    m_state = exists ? kWritingOver : kWritingNew;
    return 1;
  }
  m_path = path;
  m_state = kReading;
  if (exists) {
    // Opening now reports an unreadable file at once; the bytes are read on the first get.
    UCArchiveFile probe(UCARCHIVE_LOAD, 0);
    probe.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    probe.FileClose();
  }
  return exists;
}

void UCPreferenceFile::SearchSet() {
  const std::vector<unsigned char> old = ucPrefReadFile(m_path);
  const std::vector<unsigned char> merged =
      ucPrefMerge(m_records->GetData(), m_records->GetDataSize(), old.data(), static_cast<uint32_t>(old.size()));
  ucPrefWriteFile(m_path, merged.data(), static_cast<uint32_t>(merged.size()));
}

void UCPreferenceFile::ClosePreferenceFile() {
  if (m_path.IsEmpty()) return;
  const State state = m_state;
  m_state = kClosed;
  try {
    if (state == kWritingNew) {
      ucPrefWriteFile(m_path, m_records->GetData(), m_records->GetDataSize());
    } else if (state == kWritingOver) {
      SearchSet();
    }
  } catch (...) {
    if (m_records) m_records->MemFree();
    m_path.Empty();
    m_loaded.Reset();
    throw;
  }
  if (m_records) m_records->MemFree();
  m_path.Empty();
  m_loaded.Reset();
}

// --- writing -------------------------------------------------------------------------------------

void UCPreferenceFile::Record(const char *label, const void *value, uint32_t size) {
  // Sets outside the writing state never reach the file.
  if (m_state != kWritingNew && m_state != kWritingOver) return;
  if (m_records->IsLoading()) m_records->Init(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  ucPrefPutRecord(*m_records, label, value, size);
}

void UCPreferenceFile::SetPreferenceFile(const char *label, int16_t value) {
  unsigned char b[2];
  PutBE(b, static_cast<uint16_t>(value), 2);
  Record(label, b, 2);
}

void UCPreferenceFile::SetPreferenceFile(const char *label, uint16_t value) {
  unsigned char b[2];
  PutBE(b, value, 2);
  Record(label, b, 2);
}

void UCPreferenceFile::SetPreferenceFile(const char *label, int32_t value) {
  SetPreferenceFile(label, static_cast<uint32_t>(value));
}

void UCPreferenceFile::SetPreferenceFile(const char *label, uint32_t value) {
  unsigned char b[4];
  PutBE(b, value, 4);
  Record(label, b, 4);
}

void UCPreferenceFile::SetPreferenceFile(const char *label, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  SetPreferenceFile(label, bits);
}

void UCPreferenceFile::SetPreferenceFile(const char *label, const char *text) {
  if (m_state != kWritingNew && m_state != kWritingOver) return;
  if (m_records->IsLoading()) m_records->Init(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  ucPrefPutText(*m_records, label, text);
}

void UCPreferenceFile::SetPreferenceFile(const char *label, const UCFilePath &path) {
  UCString full;
  path.GetFullPath(full);
  SetPreferenceFile(label, full.GetStr());
}

void UCPreferenceFile::SetPreferenceFile(const char *label, int size, const void *block) {
  if (size < 0) ucThrowError(UC_ERR_PARAMETER);
  Record(label, block, static_cast<uint32_t>(size));
}

void UCPreferenceFile::SetPreferenceFile(const char *label, double value, const char *format) {
  UCString text;
  text.SetNumber(value, format ? format : kDefaultDoubleFormat);
  if (text.GetLength() > kMaxDoubleText) ucThrowError(UC_ERR_PARAMETER);
  SetPreferenceFile(label, text.GetStr());
}

void UCPreferenceFile::SetPreferenceFile(const char *label, const tagULRGBCOLOR16 &color) {
  char name[UCPREF_MAXCOMPOSITELABEL + 1];
  const uint16_t channels[4] = {color.alpha, color.red, color.green, color.blue};
  const char *suffixes[4] = {"_A", "_R", "_G", "_B"};
  for (int i = 0; i < 4; ++i) ucPrefCompositeLabel(name, label, suffixes[i]);  // refuse before writing any
  for (int i = 0; i < 4; ++i) {
    ucPrefCompositeLabel(name, label, suffixes[i]);
    SetPreferenceFile(name, channels[i]);
  }
}

void UCPreferenceFile::SetPreferenceFile(const char *label, const tagRECT &rect) {
  char name[UCPREF_MAXCOMPOSITELABEL + 1];
  const int32_t sides[4] = {rect.left, rect.top, rect.right, rect.bottom};
  const char *suffixes[4] = {"_Left", "_Top", "_Right", "_Bottom"};
  for (int i = 0; i < 4; ++i) ucPrefCompositeLabel(name, label, suffixes[i]);
  for (int i = 0; i < 4; ++i) {
    ucPrefCompositeLabel(name, label, suffixes[i]);
    SetPreferenceFile(name, sides[i]);
  }
}

void UCPreferenceFile::SetPreferenceFile(const char *label, const _ULNUMBER &number) {
  unsigned char b[8];
  PutBE(b, static_cast<uint32_t>(number.number), 4);
  std::memcpy(b + 4, number.suffix, 4);
  Record(label, b, 8);
}

void UCPreferenceFile::SetPreferenceFile(const char *label, const UCLength &length) {
  char d[UCPREF_MAXCOMPOSITELABEL + 1], u[UCPREF_MAXCOMPOSITELABEL + 1], r[UCPREF_MAXCOMPOSITELABEL + 1];
  ucPrefCompositeLabel(d, label, "_D");
  ucPrefCompositeLabel(u, label, "_U");
  ucPrefCompositeLabel(r, label, "_R");
  SetPreferenceFile(d, length.GetData(), "%5.2lf");
  SetPreferenceFile(u, static_cast<int32_t>(length.GetUnit()));
  SetPreferenceFile(r, length.GetResolution(), "%5.2lf");
}

// --- reading -------------------------------------------------------------------------------------

bool UCPreferenceFile::SearchLabel(const char *label, const unsigned char *&data, uint32_t &size) {
  UCPrefValue value;
  if (m_state != kReading || !m_loaded.Find(m_path, label, value)) return false;
  data = value.data;
  size = value.size;
  return true;
}

int UCPreferenceFile::GetFixed(const char *label, void *value, uint32_t size) {
  return m_state == kReading && m_loaded.GetFixed(m_path, label, value, size) ? 1 : 0;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, int16_t &value) {
  unsigned char b[2];
  if (!GetFixed(label, b, 2)) return 0;
  value = static_cast<int16_t>(GetBE(b, 2));
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, uint16_t &value) {
  unsigned char b[2];
  if (!GetFixed(label, b, 2)) return 0;
  value = static_cast<uint16_t>(GetBE(b, 2));
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, int32_t &value) {
  unsigned char b[4];
  if (!GetFixed(label, b, 4)) return 0;
  value = static_cast<int32_t>(GetBE(b, 4));
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, uint32_t &value) {
  unsigned char b[4];
  if (!GetFixed(label, b, 4)) return 0;
  value = static_cast<uint32_t>(GetBE(b, 4));
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, float &value) {
  uint32_t bits = 0;
  if (!GetPreferenceFile(label, bits)) return 0;
  float read;
  std::memcpy(&read, &bits, 4);
  // A NaN or infinity is no setting anyone made: the caller's default stands.
  if (!std::isfinite(read)) return 0;
  value = read;
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, UCString &text) {
  const unsigned char *data = nullptr;
  uint32_t size = 0;
  if (!SearchLabel(label, data, size)) return 0;
  ucPrefReadText(data, size, text);
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, UCFilePath &path) {
  UCString text;
  if (!GetPreferenceFile(label, text)) return 0;
  path = text;
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, char *buffer, int size) {
  if (!buffer || size <= 0) return 0;
  UCString text;
  if (!GetPreferenceFile(label, text)) return 0;
  text.GetStr(buffer, size);
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, int size, void *block) {
  if (size < 0 || !block) return 0;
  return GetFixed(label, block, static_cast<uint32_t>(size));
}

int UCPreferenceFile::GetPreferenceFile(const char *label, double &value) {
  UCString text;
  if (!GetPreferenceFile(label, text)) return 0;
  const double read = text.GetDOUBLE();
  if (!std::isfinite(read)) return 0;
  value = read;
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, tagULRGBCOLOR16 &color) {
  char name[UCPREF_MAXCOMPOSITELABEL + 1];
  uint16_t channels[4];
  const char *suffixes[4] = {"_A", "_R", "_G", "_B"};
  for (int i = 0; i < 4; ++i) {
    ucPrefCompositeLabel(name, label, suffixes[i]);
    if (!GetPreferenceFile(name, channels[i])) return 0;
  }
  color.alpha = channels[0];
  color.red = channels[1];
  color.green = channels[2];
  color.blue = channels[3];
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, tagRECT &rect) {
  char name[UCPREF_MAXCOMPOSITELABEL + 1];
  int32_t sides[4];
  const char *suffixes[4] = {"_Left", "_Top", "_Right", "_Bottom"};
  for (int i = 0; i < 4; ++i) {
    ucPrefCompositeLabel(name, label, suffixes[i]);
    if (!GetPreferenceFile(name, sides[i])) return 0;
  }
  rect = tagRECT{sides[0], sides[1], sides[2], sides[3]};
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, _ULNUMBER &number) {
  unsigned char b[8];
  if (!GetFixed(label, b, 8)) return 0;
  number.number = static_cast<int32_t>(GetBE(b, 4));
  std::memcpy(number.suffix, b + 4, 4);
  return 1;
}

int UCPreferenceFile::GetPreferenceFile(const char *label, UCLength &length) {
  char d[UCPREF_MAXCOMPOSITELABEL + 1], u[UCPREF_MAXCOMPOSITELABEL + 1], r[UCPREF_MAXCOMPOSITELABEL + 1];
  ucPrefCompositeLabel(d, label, "_D");
  ucPrefCompositeLabel(u, label, "_U");
  ucPrefCompositeLabel(r, label, "_R");
  double value = 0, resolution = 0;
  int32_t unit = 0;
  if (!GetPreferenceFile(d, value) || !GetPreferenceFile(u, unit) || !GetPreferenceFile(r, resolution)) return 0;
  UCLength result;
  result.Set(value, unit, resolution);
  length = result;
  return 1;
}
