#include "core/documents/qvvectorsetting.h"

#include "common/pref/ucregkey.h"
#include "common/window/uccursor.h"

void QVVectorSetting::ToggleAntiAlias(UCTArray<QVPageDocument *> &pages) {
  m_antiAlias = !m_antiAlias;
  if (pages.GetSize() == 0) return;
  UCWaitCursor wait;
  // The pages' vector layers take the flag once the page documents carry them.
}

int QVVectorSetting::RegQueryValueA(UCRegKey &key) {
  key.GetValue(m_antiAlias, "AntiAlias");
  key.GetValue(m_centerLine, "CenterLine");
  key.GetValue(m_selectType, "SelectType");
  return 1;
}

int QVVectorSetting::RegSetValueA(UCRegKey &key) const {
  key.SetValue(m_antiAlias, "AntiAlias");
  key.SetValue(m_centerLine, "CenterLine");
  key.SetValue(m_selectType, "SelectType");
  return 1;
}
