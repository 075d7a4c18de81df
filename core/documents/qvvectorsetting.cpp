#include "core/documents/qvvectorsetting.h"

#include "common/pref/ucregkey.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvvectorv4layer.h"

void QVVectorSetting::ToggleAntiAlias(UCTArray<QVPageDocument *> &pages) {
  m_antiAlias = !m_antiAlias;
  if (pages.GetSize() == 0) return;
  UCWaitCursor wait;
  for (int p = 0; p < pages.GetSize(); ++p) {
    QVLayerArray *layers = pages[p] ? pages[p]->GetLayerArray() : nullptr;
    if (!layers) continue;
    for (int i = 0; i < layers->GetCount(); ++i)
      if (auto *vector = dynamic_cast<QVVectorV4Layer *>(layers->GetLayer(i))) vector->ChangeAntiAlias(m_antiAlias);
  }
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
