#include "common/color/uclookuptable.h"

#include <cstring>

namespace {

DWORD EntryCount(int type) { return type == 2 ? 65536 : type == 1 ? 256 : 0; }
DWORD BlockSize(int type) { return type == 2 ? 131072 : type == 1 ? 256 : 0; }

}  // namespace

UCLookUpTable::UCLookUpTable(const UCLookUpTable &src) : m_type(0) { Copy(src); }

UCLookUpTable &UCLookUpTable::operator=(const UCLookUpTable &src) {
  if (&src != this) Copy(src);
  return *this;
}

UCLookUpTable::~UCLookUpTable() { Destroy(); }

void UCLookUpTable::Create(int type) {
  Destroy();
  if (type != 1 && type != 2) return;
  m_block.Alloc(BlockSize(type), 0, 1);
  m_type = type;
  Init();
}

void UCLookUpTable::Destroy() {
  m_block.Free();
  m_type = 0;
}

void UCLookUpTable::Init() {
  if (unsigned char *t8 = Get32BitTable()) {
    for (DWORD i = 0; i < 256; ++i) t8[i] = static_cast<unsigned char>(i);
  } else if (unsigned short *t16 = Get64BitTable()) {
    for (DWORD i = 0; i < 65536; ++i) t16[i] = static_cast<unsigned short>(i);
  }
}

unsigned char *UCLookUpTable::Get32BitTable() const {
  return m_type == 1 && IsValid() ? static_cast<unsigned char *>(m_block.GetPointer()) : nullptr;
}

unsigned short *UCLookUpTable::Get64BitTable() const {
  return m_type == 2 && IsValid() ? static_cast<unsigned short *>(m_block.GetPointer()) : nullptr;
}

void UCLookUpTable::Copy(const UCLookUpTable &src) {
  if (&src == this) return;
  if (!IsValid() || m_type != src.m_type) Create(src.m_type);
  if (IsValid()) std::memcpy(m_block.GetPointer(), src.m_block.GetPointer(), BlockSize(m_type));
}

void UCLookUpTable::Merge(const UCLookUpTable &next) {
  if (&next == this) {
    // Entries are rewritten in order, so a table composed with itself reads from a copy.
    const UCLookUpTable copy(next);
    Merge(copy);
    return;
  }
  if (!IsValid() || m_type != next.m_type) Create(next.m_type);
  if (unsigned char *t8 = Get32BitTable()) {
    const unsigned char *n8 = next.Get32BitTable();
    for (DWORD i = 0; i < EntryCount(1); ++i) t8[i] = n8[t8[i]];
  } else if (unsigned short *t16 = Get64BitTable()) {
    const unsigned short *n16 = next.Get64BitTable();
    for (DWORD i = 0; i < EntryCount(2); ++i) t16[i] = n16[t16[i]];
  }
}

void UCLookUpTable::Merge(const UCLookUpTable &first, const UCLookUpTable &second) {
  // Through a copy, so that second may be this table itself.
  UCLookUpTable composed(first);
  composed.Merge(second);
  Copy(composed);
}
