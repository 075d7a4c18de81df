#include "app/tools/gdidrawmng.h"

void CGdiDrawMng::AddDrawer(CGdiDrawer *drawer) {
  if (!drawer) return;
  for (int i = 0; i < m_drawers.GetSize(); ++i)
    if (m_drawers[i] == drawer) return;
  m_drawers.Add(drawer);
}

void CGdiDrawMng::RemoveDrawer(CGdiDrawer *drawer) {
  for (int i = 0; i < m_drawers.GetSize(); ++i)
    if (m_drawers[i] == drawer) {
      m_drawers.RemoveAt(i);
      return;
    }
}

void CGdiDrawMng::DrawAll(UCGdi *gdi, const tagRECT *rect) {
  for (int i = 0; i < m_drawers.GetSize(); ++i) m_drawers[i]->Draw(gdi, rect);
}
