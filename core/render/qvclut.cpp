/*
 * Keeps a counted array of colour words and searches it. Construction, assignment and Create all
 * go through Copy, which gives the object an array of its own; Destroy releases it. Matching,
 * comparison and CopyAvailableColor work between BeginAvailableColor and EndAvailableColor, while
 * AddColor and GetUseColorNum scan the whole table from entry 0.
 */
#include "core/render/qvclut.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/base/ucexception.h"

QVColorLUT::QVColorLUT() {
  const uint32_t zeros[256] = {};
  Copy(_QVCLUT{8, 256, const_cast<uint32_t *>(zeros)});
}

QVColorLUT::QVColorLUT(const QVColorLUT &src) { Copy(src.m_table); }

QVColorLUT &QVColorLUT::operator=(const QVColorLUT &src) {
  if (this != &src) Copy(src.m_table);
  return *this;
}

QVColorLUT::~QVColorLUT() { Destroy(); }

void QVColorLUT::Copy(const _QVCLUT &table) {
  uint32_t *entries = nullptr;
  if (table.count != 0) {
    entries = new (std::nothrow) uint32_t[table.count];
    if (!entries) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(entries, table.entries, table.count * sizeof(uint32_t));
  }
  // The old array goes only after the new one is filled, so the record passed in may share this
  // table's own entries.
  delete[] m_table.entries;
  m_table = _QVCLUT{table.tag, table.count, entries};
}

void QVColorLUT::Create(const uint32_t *colors, uint16_t count) {
  Copy(_QVCLUT{0, count, const_cast<uint32_t *>(colors)});
}

void QVColorLUT::Destroy() {
  delete[] m_table.entries;
  m_table = _QVCLUT{0, 0, nullptr};
}

// An entry of 0 counts as free, so adding colour 0 returns an index but leaves that entry free.
int QVColorLUT::AddColor(uint32_t color) {
  for (int i = 0; i < m_table.count; ++i)
    if (m_table.entries[i] == 0) {
      m_table.entries[i] = color;
      return i;
    }
  return -1;
}

void QVColorLUT::CopyAvailableColor(const QVColorLUT &other) {
  // The shorter range decides: from 16 entries into 256, min(249, 15) = 15 colours are copied.
  const auto n = std::min(EndAvailableColor() - BeginAvailableColor(),
                          other.EndAvailableColor() - other.BeginAvailableColor());
  if (n > 0) std::copy_n(other.BeginAvailableColor(), n, BeginAvailableColor());
}

int QVColorLUT::IsEqual(const QVColorLUT &other) const {
  // The counts are compared first, so both ranges have the same length here. Tags are ignored.
  return m_table.count == other.m_table.count &&
         std::equal(BeginAvailableColor(), EndAvailableColor(), other.BeginAvailableColor());
}

int QVColorLUT::GetMatchIndex(uint32_t color, int withAlpha, int exact) const {
  const uint32_t mask = withAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
  int best = -1;
  int64_t bestDistance = 0;
  for (const uint32_t *p = BeginAvailableColor(); p < EndAvailableColor(); ++p) {
    const int index = static_cast<int>(p - m_table.entries);
    if (exact) {
      if ((*p & mask) == (color & mask)) return index;
      continue;
    }
    // Sum of squared channel differences. For 0xFF0A0A0A, black is 3 * 100 = 300 away and
    // 0xFF101010 is 3 * 36 = 108, so the latter wins.
    int64_t distance = 0;
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8) {
      const int64_t d = static_cast<int>((*p >> shift) & 0xFF) - static_cast<int>((color >> shift) & 0xFF);
      distance += d * d;
    }
    if (best < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

uint32_t QVColorLUT::GetMatchColor(uint32_t color, int withAlpha, int exact) const {
  const int i = GetMatchIndex(color, withAlpha, exact);
  // The entry is returned with its own alpha, even when alpha took no part in the match.
  return i < 0 ? 0 : m_table.entries[i];
}

int QVColorLUT::GetUseColorNum() const {
  int seen = 0;
  for (int i = 0; i < m_table.count; ++i)
    if (m_table.entries[i] == 0xFF000000u && ++seen == 2) return i;
  return 1;
}
