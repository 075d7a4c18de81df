// The vector settings of the core library, kept under "QVCore\VectorSetting".
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"

class QVPageDocument;
class UCRegKey;

class QVVectorSetting {
 public:
  QVVectorSetting() = default;
  virtual ~QVVectorSetting() = default;

  int IsAntiAlias() const { return m_antiAlias; }
  // Inverts the flag and gives the new one to the vector layers of every page in the list.
  void ToggleAntiAlias(UCTArray<QVPageDocument *> &pages);
  int IsCenterLine() const { return m_centerLine; }
  void ToggleCenterLine() { m_centerLine = !m_centerLine; }
  uint32_t GetSelectType() const { return m_selectType; }
  void SetVecSelectType(uint32_t type) { m_selectType = type; }

  // A missing value keeps its field.
  int RegQueryValueA(UCRegKey &key);
  int RegSetValueA(UCRegKey &key) const;

 private:
  int32_t m_antiAlias = 0;
  int32_t m_centerLine = 0;
  uint32_t m_selectType = 0;
};
