#include "common/cipher/ucobfuscation.h"

#include <cstring>

#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/fileop/ucfileop.h"
#include "common/memory/uchandle.h"
#include "common/pack/ucsafeoutput.h"
#include "common/path/ucfilepath.h"
#include "platform/ulw/ulfile.h"

namespace {

// Entry i is the bit position that bit i moves to. These values are part of every scrambled file:
// they never change.
constexpr unsigned char kTables[14][8] = {
    {3, 6, 0, 5, 7, 1, 4, 2}, {5, 2, 7, 0, 4, 6, 1, 3}, {1, 4, 6, 3, 0, 7, 2, 5}, {6, 0, 3, 7, 2, 5, 4, 1},
    {2, 7, 5, 1, 6, 0, 3, 4}, {4, 3, 1, 6, 5, 2, 7, 0}, {7, 5, 2, 4, 1, 3, 0, 6}, {0, 6, 4, 2, 3, 1, 5, 7},
    {5, 1, 3, 7, 0, 4, 6, 2}, {2, 4, 7, 1, 5, 6, 0, 3}, {6, 3, 5, 0, 1, 7, 2, 4}, {1, 7, 0, 4, 6, 2, 3, 5},
    {4, 0, 6, 5, 2, 3, 7, 1}, {3, 5, 1, 2, 7, 0, 4, 6},
};
constexpr unsigned char kProjectTables[2][8] = {
    {7, 2, 4, 0, 3, 6, 1, 5},
    {1, 5, 3, 6, 4, 0, 7, 2},
};

constexpr bool isPermutation(const unsigned char (&t)[8]) {
  unsigned seen = 0;
  for (unsigned char v : t) {
    if (v > 7) return false;
    seen |= 1u << v;
  }
  return seen == 0xFF;
}
constexpr bool allPermutations() {
  for (const auto &t : kTables)
    if (!isPermutation(t)) return false;
  for (const auto &t : kProjectTables)
    if (!isPermutation(t)) return false;
  return true;
}
static_assert(allPermutations(), "every scrambling table must permute the eight bits");

// The table that scrambles nothing: selecting it copies.
constexpr int kCopyTable = 7;

void copyBytes(const void *src, void *dst, int n) {
  if (n > 0 && src != dst) std::memmove(dst, src, static_cast<size_t>(n));
}

}  // namespace

UCObfuscation::UCObfuscation() = default;

UCObfuscation::UCObfuscation(const UCObfuscation &other) { *this = other; }

UCObfuscation &UCObfuscation::operator=(const UCObfuscation &other) {
  if (this != &other) SelectTable(other.m_nTableNo, other.m_pTable.get());
  return *this;
}

UCObfuscation::~UCObfuscation() = default;

void UCObfuscation::SelectTable(int n, const unsigned char *table) {
  m_nTableNo = n;
  m_pTable.reset();
  if (table) {
    m_pTable.reset(new unsigned char[8]);
    std::memcpy(m_pTable.get(), table, 8);
  }
}

void UCObfuscation::SetObfuscationTableNo(int n) {
  SelectTable(n, n >= 1 && n <= 14 ? kTables[n - 1] : nullptr);
}

void UCObfuscation::SetObfuscationProjectTableNo(int n) {
  SelectTable(n, n >= kProjectTableFirst && n <= kProjectTableLast ? kProjectTables[n - kProjectTableFirst] : nullptr);
}

int UCObfuscation::CheckObfuscationTableNo(unsigned char n) { return n < 15 ? 1 : 0; }

int UCObfuscation::GetObfuscationTableSize() const {
  if (!m_pTable || m_nTableNo == kCopyTable) return 0;
  return 1;
}

void UCObfuscation::EncodeObfuscationDataByte(const unsigned char *in, unsigned char *out, const unsigned char *table) {
  if (!table) return;
  unsigned v = 0;
  for (int i = 0; i < 8; ++i)
    if (*in & (1u << i)) v |= 1u << table[i];
  *out = static_cast<unsigned char>(v);
}

void UCObfuscation::DecodeObfuscationDataByte(const unsigned char *in, unsigned char *out, const unsigned char *table) {
  if (!table) return;
  unsigned v = 0;
  for (int i = 0; i < 8; ++i)
    if (*in & (1u << table[i])) v |= 1u << i;
  *out = static_cast<unsigned char>(v);
}

unsigned char UCObfuscation::DecodeObfuscationDataByte(unsigned char b) const {
  if (!m_pTable) return 0;
  unsigned char out = 0;
  DecodeObfuscationDataByte(&b, &out, m_pTable.get());
  return out;
}

int UCObfuscation::EncodeObfuscationMemory(const void *src, void *dst, int n, int header) {
  if (n < 0) return 0;
  const auto *s = static_cast<const unsigned char *>(src);
  auto *d = static_cast<unsigned char *>(dst);
  // A buffer shorter than the header has no room for the marker; it is only copied.
  const bool withHeader = header == 1 && n >= kHeaderSize;
  if (!m_pTable || GetObfuscationTableSize() == 0 || (header == 1 && !withHeader)) {
    copyBytes(s, d, n);
    if (withHeader && !m_pTable) {
      d[6] = kHeaderMarker;
      d[7] = static_cast<unsigned char>(m_nTableNo & 0xFF);
    }
    return 0;
  }
  const int m = n < kScrambledLimit ? n : kScrambledLimit;
  int i = 0;
  if (withHeader) {
    copyBytes(s, d, 6);
    d[6] = kHeaderMarker;
    d[7] = static_cast<unsigned char>(m_nTableNo & 0xFF);
    i = kHeaderSize;
  }
  for (; i < m; ++i) EncodeObfuscationDataByte(s + i, d + i, m_pTable.get());
  if (n > kScrambledLimit) copyBytes(s + kScrambledLimit, d + kScrambledLimit, n - kScrambledLimit);
  return 1;
}

int UCObfuscation::DecodeObfuscationMemory(const void *src, void *dst, int n, int header) {
  if (n < 0) return 0;
  const auto *s = static_cast<const unsigned char *>(src);
  auto *d = static_cast<unsigned char *>(dst);
  if (!m_pTable || GetObfuscationTableSize() == 0 || (header == 1 && n < kHeaderSize)) {
    copyBytes(s, d, n);
    return 0;
  }
  const int m = n < kScrambledLimit ? n : kScrambledLimit;
  int i = 0;
  if (header == 1) {
    copyBytes(s, d, kHeaderSize);
    i = kHeaderSize;
  }
  for (; i < m; ++i) DecodeObfuscationDataByte(s + i, d + i, m_pTable.get());
  if (n > kScrambledLimit) copyBytes(s + kScrambledLimit, d + kScrambledLimit, n - kScrambledLimit);
  return 1;
}

int UCObfuscation::EncodeProjectObfuscationMemory(const void *src, void *dst, int n) {
  if (n < 0) return 0;
  const auto *s = static_cast<const unsigned char *>(src);
  auto *d = static_cast<unsigned char *>(dst);
  if (!m_pTable) {
    copyBytes(s, d, n);
    return 0;
  }
  if (GetObfuscationTableSize() == 0) return 0;
  copyBytes(s, d, n < 6 ? n : 6);
  for (int i = 6; i < n; ++i) EncodeObfuscationDataByte(s + i, d + i, m_pTable.get());
  return 1;
}

int UCObfuscation::DecodeProjectObfuscationMemory(const void *src, void *dst, int n) {
  if (n < 0) return 0;
  const auto *s = static_cast<const unsigned char *>(src);
  auto *d = static_cast<unsigned char *>(dst);
  if (!m_pTable || GetObfuscationTableSize() == 0) {
    copyBytes(s, d, n);
    return 0;
  }
  copyBytes(s, d, n < 6 ? n : 6);
  for (int i = 6; i < n; ++i) DecodeObfuscationDataByte(s + i, d + i, m_pTable.get());
  return 1;
}

int UCObfuscation::DecodeObfuscationFaceBinMemory(const unsigned char *src, unsigned char *dst, int n) {
  if (n >= kHeaderSize && src[6] == kHeaderMarker) {
    SetObfuscationTableNo(src[7]);
    DecodeObfuscationMemory(src, dst, n, 1);
  } else {
    copyBytes(src, dst, n);
  }
  return 1;
}

int UCObfuscation::EncodeObfuscationFile(UCFilePath path) { return TransformFile(path, 1); }

int UCObfuscation::DecodeObfuscationFile(UCFilePath path) { return TransformFile(path, 0); }

int UCObfuscation::TransformFile(const UCFilePath &path, int encode) {
  if (!UCFileOperation::IsExistence(path) || GetObfuscationTableSize() == 0) return 0;
  UCTHandle<unsigned char> source, result;
  DWORD length = 0;
  {
    UCFile file;
    file.Open(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    const int64_t size = file.GetLength();
    // The memory forms count in int.
    if (size > INT32_MAX) ucThrowError(static_cast<int>(ERROR_NOT_SUPPORTED));
    length = static_cast<DWORD>(size);
    source.Alloc(length ? length : 1);
    result.Alloc(length ? length : 1);
    std::memset(source.GetData(), 0, length);
    std::memset(result.GetData(), 0, length);
    DWORD done = 0;
    file.Read(source.GetData(), length, &done);
    if (done != length) ucThrowError(ERROR_READ_FAULT);
  }
  const int n = static_cast<int>(length);
  if (encode)
    EncodeObfuscationMemory(source.GetData(), result.GetData(), n, 0);
  else
    DecodeObfuscationMemory(source.GetData(), result.GetData(), n, 0);

  UCSafeOutput output(path, "uco");
  UCFile file;
  file.Create(output.GetTempPath(), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
  file.Write(result.GetData(), length);
  file.Close();
  output.Commit();
  return 1;
}
