#include "app/dialogs/tooloptiondlg.h"

#include "app/palettes/restorevalue.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"

CWToolOptionDlg::CWToolOptionDlg() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CWToolOptionDlg::~CWToolOptionDlg() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

int CWToolOptionDlg::DataToControls() {
  // Controls written here must not broadcast: nothing changed yet.
  CRestoreValue<int32_t> quiet(m_updating, 1);
  UpdateControls();
  return 0;
}

void CWToolOptionDlg::UpdatePane() {
  if (!m_hWnd) return;
  UpdateControls();
  CWPaneViewDlg::UpdatePane();
}

void CWToolOptionDlg::OnEvent(int type, intptr_t value, void *pointer) {
  if (type != 6 || !m_hWnd || !m_param || pointer == static_cast<void *>(m_hWnd)) return;
  CRestoreValue<int32_t> quiet(m_updating, 1);
  OnToolChange(static_cast<int>(value));
}

int CWToolOptionDlg::IsQuiet() const {
  if (m_updating) return 1;
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CToolOptionPalette *>(app->FindPalette(PALETTE_TOOLOPTION)) : nullptr;
  return palette && palette->IsRefreshing() ? 1 : 0;
}

void CWToolOptionDlg::Broadcast(int code) {
  if (CBaseApp *app = GetApp()) app->FireEvent(6, code, static_cast<void *>(m_hWnd), nullptr);
}
