#include "app/palettes/patternlistpopup.h"

void CWPatternListPopup::SetShape(CBrushShapeParam *shape) {
  m_shape = shape;
  m_list.m_polygon = shape;
}

int CWPatternListPopup::GetChosen(PATTERNFILEINFO &out) const {
  if (!m_hasChoice) return 0;
  out = m_chosen;
  return 1;
}

int CWPatternListPopup::TakeChoice(int index) {
  m_chosen = m_list.GetItemInfo(index);
  m_hasChoice = 1;
  return 1;
}

CWBrushPatternListPopup::CWBrushPatternListPopup(const CPatternFilePathArray &folders) {
  for (int i = 0; i < folders.GetSize(); ++i)
    if (const UCFilePath *folder = folders.GetAt(i)) m_list.m_folders.push_back(*folder);
  if (folders.GetSize() > 1 && folders.GetAt(1)) m_list.m_installedFolder = *folders.GetAt(1);
}
