#include "common/pref/ucregkey.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "common/length/uclength.h"
#include "common/pref/ucprefrecords.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ultext.h"

namespace {

template <class T>
uint64_t Bits(T v) {
  if constexpr (std::is_floating_point_v<T>) {
    if constexpr (sizeof(T) == 4) {
      uint32_t b;
      std::memcpy(&b, &v, 4);
      return b;
    } else {
      uint64_t b;
      std::memcpy(&b, &v, 8);
      return b;
    }
  } else {
    return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(v));
  }
}

template <class T>
T FromBits(uint64_t b) {
  if constexpr (std::is_floating_point_v<T>) {
    T v;
    if constexpr (sizeof(T) == 4) {
      const uint32_t n = static_cast<uint32_t>(b);
      std::memcpy(&v, &n, 4);
    } else {
      std::memcpy(&v, &b, 8);
    }
    return v;
  } else {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(b));
  }
}

void Put(unsigned char *p, uint64_t v, int bytes, bool big) {
  for (int i = 0; i < bytes; ++i) p[big ? bytes - 1 - i : i] = static_cast<unsigned char>(v >> (8 * i));
}

uint64_t Get(const unsigned char *p, int bytes, bool big) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(p[big ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

constexpr int kLengthRecord = 24;

}  // namespace

UCRegKey::UCRegKey() = default;

UCRegKey::~UCRegKey() {
  try {
    Close();
  } catch (const UCException &e) {
    std::fprintf(stderr, "settings: %s was not saved: error %d\n", static_cast<const char *>(m_file),
                 e.GetErrorCode());
  }
  delete m_records;
}

bool UCRegKey::KeyFolder(const UCFilePath &, const char *key, std::vector<UCString> &components) {
  components.clear();
  if (!key) return true;
  const auto *s = reinterpret_cast<const unsigned char *>(key);
  const size_t n = std::strlen(key);
  size_t start = 0;
  for (size_t i = 0; i <= n;) {
    const bool end = i == n;
    const bool separator = !end && (s[i] == '\\' || s[i] == ':');
    if (end || separator) {
      const size_t length = i - start;
      if (length > 0) {
        const std::string part(key + start, length);
        // A component names one folder: never a longer one, never a way out of the store.
        if (length > UCREGKEY_MAXCOMPONENT || part == "." || part == ".." || part.find('/') != std::string::npos) {
          return false;
        }
        components.emplace_back(part.c_str());
      }
      if (end) break;
      ++i;
      start = i;
      continue;
    }
    i += (ulIsCP932LeadByte(s[i]) && i + 1 < n) ? 2 : 1;
  }
  return true;
}

int UCRegKey::IsExistKey(const UCFilePath &root, const char *key) {
  std::vector<UCString> components;
  if (root.IsEmpty() || !KeyFolder(root, key, components)) return 0;
  UCFilePath folder(root);
  for (const UCString &c : components) folder += c.GetStr();
  return UCFileOperation::IsFolder(folder);
}

int UCRegKey::Open(const UCFilePath &root, const char *key, uint16_t mode) {
  Close();
  // No root (a closed parent, say) must not turn the key into a path below the working folder.
  if (root.IsEmpty()) return 0;
  if (mode & kRead) {
    mode = kRead;
  } else if (mode & kWrite) {
    mode = kWrite;
  } else {
    return 0;
  }
  UCFilePath folder(root);
  UCFilePath file;
  if (key) {
    std::vector<UCString> components;
    if (!KeyFolder(root, key, components)) return 0;
    for (const UCString &c : components) {
      folder += c.GetStr();
      if (UCFileOperation::IsFolder(folder)) continue;
      if (mode == kRead) return 0;
      UCFileOperation::CreateFolder(folder);
    }
    file = folder;
    file += UCREGKEY_FILENAME;
  } else if (UCFileOperation::IsFolder(root)) {
    file = folder;
    file += UCREGKEY_FILENAME;
  } else {
    file = root;
    root.GetFolderPath(folder);
  }
  if (mode == kWrite) {
    if (!m_records) m_records = new UCArchiveMem(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
    m_records->Init(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  }
  m_folder = folder;
  m_file = file;
  m_mode = mode;
  return 1;
}

int UCRegKey::Open(UCRegKey &parent, const char *key, uint16_t mode) { return Open(parent.m_folder, key, mode); }

void UCRegKey::Close() {
  const uint16_t mode = m_mode;
  m_mode = 0;
  try {
    if (mode == kWrite && m_records && m_records->GetDataSize() > 0) {
      const std::vector<unsigned char> old = ucPrefReadFile(m_file);
      const std::vector<unsigned char> merged = ucPrefMerge(m_records->GetData(), m_records->GetDataSize(), old.data(),
                                                            static_cast<uint32_t>(old.size()));
      ucPrefWriteFile(m_file, merged.data(), static_cast<uint32_t>(merged.size()));
    }
  } catch (...) {
    if (m_records) m_records->MemFree();
    m_loaded.Reset();
    m_folder.Empty();
    m_file.Empty();
    throw;
  }
  if (m_records) m_records->MemFree();
  m_loaded.Reset();
  m_folder.Empty();
  m_file.Empty();
}

// --- writing -------------------------------------------------------------------------------------

void UCRegKey::Record(const char *label, const void *value, uint32_t size) {
  if (m_mode != kWrite) return;
  ucPrefPutRecord(*m_records, label, value, size);
}

template <class T>
void UCRegKey::SetNumbers(const T *values, int count, int bytes, const char *label) {
  unsigned char b[32];
  for (int i = 0; i < count; ++i) Put(b + i * bytes, Bits(values[i]), bytes, true);
  Record(label, b, static_cast<uint32_t>(count * bytes));
}

void UCRegKey::SetValue(unsigned char value, const char *label) { Record(label, &value, 1); }
void UCRegKey::SetValue(int16_t value, const char *label) { SetNumbers(&value, 1, 2, label); }
void UCRegKey::SetValue(uint16_t value, const char *label) { SetNumbers(&value, 1, 2, label); }
void UCRegKey::SetValue(int32_t value, const char *label) { SetNumbers(&value, 1, 4, label); }
void UCRegKey::SetValue(uint32_t value, const char *label) { SetNumbers(&value, 1, 4, label); }
void UCRegKey::SetValue(int64_t value, const char *label) { SetNumbers(&value, 1, 8, label); }
void UCRegKey::SetValue(uint64_t value, const char *label) { SetNumbers(&value, 1, 8, label); }
void UCRegKey::SetValue(float value, const char *label) { SetNumbers(&value, 1, 4, label); }

void UCRegKey::SetValue(double value, const char *label, int asText) {
  if (!asText) {
    SetNumbers(&value, 1, 8, label);
    return;
  }
  UCString text;
  text.SetNumber(value, "%4.1lf");
  SetValue(text.GetStr(), label);
}

void UCRegKey::SetValue(const char *text, const char *label) {
  if (m_mode != kWrite) return;
  ucPrefPutText(*m_records, label, text);
}

void UCRegKey::SetValue(const UCFilePath &path, const char *label) {
  UCString full;
  path.GetFullPath(full);
  SetValue(full.GetStr(), label);
}

void UCRegKey::SetValue(const UCLength &length, const char *label) {
  // The length record as it lies in memory: little-endian, unlike every other number of the file.
  unsigned char b[kLengthRecord] = {};
  Put(b, Bits(length.GetData()), 8, false);
  Put(b + 8, Bits(static_cast<int32_t>(length.GetUnit())), 4, false);
  Put(b + 16, Bits(length.GetResolution()), 8, false);
  Record(label, b, kLengthRecord);
}

void UCRegKey::SetValue(const tagRECT &v, const char *label) {
  const int32_t a[4] = {v.left, v.top, v.right, v.bottom};
  SetNumbers(a, 4, 4, label);
}
void UCRegKey::SetValue(const tagRECTF &v, const char *label) {
  const float a[4] = {v.left, v.top, v.right, v.bottom};
  SetNumbers(a, 4, 4, label);
}
void UCRegKey::SetValue(const tagRECTD &v, const char *label) {
  const double a[4] = {v.left, v.top, v.right, v.bottom};
  SetNumbers(a, 4, 8, label);
}
void UCRegKey::SetValue(const tagPOINT &v, const char *label) {
  const int32_t a[2] = {v.x, v.y};
  SetNumbers(a, 2, 4, label);
}
void UCRegKey::SetValue(const tagSIZE &v, const char *label) {
  const int32_t a[2] = {v.cx, v.cy};
  SetNumbers(a, 2, 4, label);
}
void UCRegKey::SetValue(const tagPOINTF &v, const char *label) {
  const float a[2] = {v.x, v.y};
  SetNumbers(a, 2, 4, label);
}
void UCRegKey::SetValue(const tagSIZEF &v, const char *label) {
  const float a[2] = {v.cx, v.cy};
  SetNumbers(a, 2, 4, label);
}
void UCRegKey::SetValue(const tagPOINTD &v, const char *label) {
  const double a[2] = {v.x, v.y};
  SetNumbers(a, 2, 8, label);
}
void UCRegKey::SetValue(const tagSIZED &v, const char *label) {
  const double a[2] = {v.cx, v.cy};
  SetNumbers(a, 2, 8, label);
}

void UCRegKey::SetValue(const void *block, int size, const char *label) {
  if (size < 0) ucThrowError(UC_ERR_PARAMETER);
  Record(label, block, static_cast<uint32_t>(size));
}

// --- reading -------------------------------------------------------------------------------------

bool UCRegKey::SearchLabel(const char *label, const unsigned char *&data, uint32_t &size) {
  UCPrefValue value;
  if (m_mode != kRead || !m_loaded.Find(m_file, label, value)) return false;
  data = value.data;
  size = value.size;
  return true;
}

int UCRegKey::GetFixed(const char *label, void *value, uint32_t size) {
  return m_mode == kRead && m_loaded.GetFixed(m_file, label, value, size) ? 1 : 0;
}

template <class T>
int UCRegKey::GetNumbers(T *values, int count, int bytes, const char *label) {
  unsigned char b[32];
  if (!GetFixed(label, b, static_cast<uint32_t>(count * bytes))) return 0;
  T read[32];
  for (int i = 0; i < count; ++i) {
    read[i] = FromBits<T>(Get(b + i * bytes, bytes, true));
    // A NaN or infinity is no setting anyone made: the caller's default stands.
    if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(read[i])) return 0;
  }
  std::copy(read, read + count, values);
  return 1;
}

int UCRegKey::GetValue(unsigned char &value, const char *label) { return GetFixed(label, &value, 1); }
int UCRegKey::GetValue(int16_t &value, const char *label) { return GetNumbers(&value, 1, 2, label); }
int UCRegKey::GetValue(uint16_t &value, const char *label) { return GetNumbers(&value, 1, 2, label); }
int UCRegKey::GetValue(int32_t &value, const char *label) { return GetNumbers(&value, 1, 4, label); }
int UCRegKey::GetValue(uint32_t &value, const char *label) { return GetNumbers(&value, 1, 4, label); }
int UCRegKey::GetValue(int64_t &value, const char *label) { return GetNumbers(&value, 1, 8, label); }
int UCRegKey::GetValue(uint64_t &value, const char *label) { return GetNumbers(&value, 1, 8, label); }
int UCRegKey::GetValue(float &value, const char *label) { return GetNumbers(&value, 1, 4, label); }

int UCRegKey::GetValue(double &value, const char *label, int asText) {
  if (!asText) return GetNumbers(&value, 1, 8, label);
  UCString text;
  if (!GetValue(text, label)) return 0;
  const double read = text.GetDOUBLE();
  if (!std::isfinite(read)) return 0;
  value = read;
  return 1;
}

int UCRegKey::GetValue(UCString &text, const char *label) {
  const unsigned char *data = nullptr;
  uint32_t size = 0;
  if (!SearchLabel(label, data, size)) return 0;
  ucPrefReadText(data, size, text);
  return 1;
}

int UCRegKey::GetValue(UCFilePath &path, const char *label) {
  UCString text;
  if (!GetValue(text, label)) return 0;
  path = text;
  return 1;
}

int UCRegKey::GetValue(UCLength &length, const char *label) {
  unsigned char b[kLengthRecord];
  if (!GetFixed(label, b, kLengthRecord)) return 0;
  const double value = FromBits<double>(Get(b, 8, false)), resolution = FromBits<double>(Get(b + 16, 8, false));
  if (!std::isfinite(value) || !std::isfinite(resolution)) return 0;
  UCLength result;
  result.Set(value, FromBits<int32_t>(Get(b + 8, 4, false)), resolution);
  length = result;
  return 1;
}

int UCRegKey::GetValue(tagRECT &v, const char *label) {
  int32_t a[4];
  if (!GetNumbers(a, 4, 4, label)) return 0;
  v = tagRECT{a[0], a[1], a[2], a[3]};
  return 1;
}
int UCRegKey::GetValue(tagRECTF &v, const char *label) {
  float a[4];
  if (!GetNumbers(a, 4, 4, label)) return 0;
  v = tagRECTF{a[0], a[1], a[2], a[3]};
  return 1;
}
int UCRegKey::GetValue(tagRECTD &v, const char *label) {
  double a[4];
  if (!GetNumbers(a, 4, 8, label)) return 0;
  v = tagRECTD{a[0], a[1], a[2], a[3]};
  return 1;
}
int UCRegKey::GetValue(tagPOINT &v, const char *label) {
  int32_t a[2];
  if (!GetNumbers(a, 2, 4, label)) return 0;
  v = tagPOINT{a[0], a[1]};
  return 1;
}
int UCRegKey::GetValue(tagSIZE &v, const char *label) {
  int32_t a[2];
  if (!GetNumbers(a, 2, 4, label)) return 0;
  v = tagSIZE{a[0], a[1]};
  return 1;
}
int UCRegKey::GetValue(tagPOINTF &v, const char *label) {
  float a[2];
  if (!GetNumbers(a, 2, 4, label)) return 0;
  v = tagPOINTF{a[0], a[1]};
  return 1;
}
int UCRegKey::GetValue(tagSIZEF &v, const char *label) {
  float a[2];
  if (!GetNumbers(a, 2, 4, label)) return 0;
  v = tagSIZEF{a[0], a[1]};
  return 1;
}
int UCRegKey::GetValue(tagPOINTD &v, const char *label) {
  double a[2];
  if (!GetNumbers(a, 2, 8, label)) return 0;
  v = tagPOINTD{a[0], a[1]};
  return 1;
}
int UCRegKey::GetValue(tagSIZED &v, const char *label) {
  double a[2];
  if (!GetNumbers(a, 2, 8, label)) return 0;
  v = tagSIZED{a[0], a[1]};
  return 1;
}

int UCRegKey::GetValue(void *block, int size, const char *label) {
  if (size < 0 || !block) return 0;
  return GetFixed(label, block, static_cast<uint32_t>(size));
}
