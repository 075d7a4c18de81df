#include "app/palettes/propertyfilterview.h"

#include "app/shell/baseapp.h"

void CPropertyFilterView::WaitForEnd() {
  CBaseApp *app = GetApp();
  if (!app || m_editing) return;
  m_editing = 1;
  app->RunWhile(&m_editing);
  m_editing = 0;
}
