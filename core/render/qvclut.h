// The plain colour-table record: a tagged list of colour words (red bits 0-7, green 8-15, blue 16-23,
// alpha 24-31) that colour tables hold and hand to the display kernels.
#pragma once

#include <cstdint>

struct _QVCLUT {
  uint16_t tag;
  uint16_t count;
  uint32_t *entries;
};

// An index-colour layer's colour table; it owns the entries of its record. Entries 1 to 249 are the
// colours a user may pick; entry 0 and entries 250-255 take part in neither matching nor comparison.
class QVColorLUT {
 public:
  // Tag 8 and 256 entries, all 0.
  QVColorLUT();
  QVColorLUT(const QVColorLUT &src);
  QVColorLUT &operator=(const QVColorLUT &src);
  virtual ~QVColorLUT();
  // The record's tag, and its own copy of the entries (none when the count is 0).
  virtual void Copy(const _QVCLUT &table);
  virtual void Sort() {}

  // Tag 0 and a copy of the colours.
  void Create(const uint32_t *colors, uint16_t count);
  void Destroy();
  const _QVCLUT &GetTable() const { return m_table; }
  // Shares the entries with this table.
  operator _QVCLUT() const { return m_table; }
  uint32_t GetColor(uint16_t index) const { return m_table.entries[index]; }
  void SetColor(uint32_t color, uint16_t index) { m_table.entries[index] = color; }
  int GetColorNum() const { return m_table.count; }
  // Into the first entry that is 0; -1 when none is.
  int AddColor(uint32_t color);
  uint32_t *BeginAvailableColor() const { return m_table.entries + (m_table.count > 1 ? 1 : m_table.count); }
  uint32_t *EndAvailableColor() const { return m_table.entries + (m_table.count < 250 ? m_table.count : 250); }
  void CopyAvailableColor(const QVColorLUT &other);
  int IsEqual(const QVColorLUT &other) const;
  // The nearest available entry (the first of equal distances), or with exact the first equal one;
  // -1 when there is none. Alpha counts only withAlpha.
  int GetMatchIndex(uint32_t color, int withAlpha, int exact) const;
  uint32_t GetMatchColor(uint32_t color, int withAlpha, int exact) const;
  // The index of the second opaque black entry; 1 when there is none.
  int GetUseColorNum() const;

 private:
  _QVCLUT m_table{8, 0, nullptr};
};
