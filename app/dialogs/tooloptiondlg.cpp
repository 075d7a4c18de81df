/*
 * Keeps an option pane in step with the rest of the application. A pane listens for application
 * events from construction to destruction: changes made elsewhere arrive in OnEvent and its own
 * leave through Broadcast, both as event type 6. While m_updating is set, controls are being
 * filled and IsQuiet answers 1, so that filling them is not taken for a user's change. Previews
 * are put off by a posted message and drawn by FlushPreviews. The free functions build preview
 * controls and look up the active page's view and layer.
 */
#include "app/dialogs/tooloptiondlg.h"

#include <algorithm>
#include <memory>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/brushshape.h"
#include "app/controls/flatbutton.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/editfocus.h"
#include "app/palettes/brushcontrolpalette.h"
#include "app/palettes/restorevalue.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "platform/res/qvres.h"
#include "app/windows/palettewindow.h"

CWToolOptionDlg::CWToolOptionDlg() {
  // Events can arrive from here on, before the pane has a window or a block, which is why OnEvent
  // checks for both.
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

namespace {
constexpr UINT kDrawPreviews = WM_APP + 0x57;
}

void CWToolOptionDlg::SchedulePreviews() {
  if (!m_hWnd) return;
  // Stale means a drawing is owed, pending that a message is already queued. Five changes in a row
  // therefore post one message and draw once.
  m_previewsStale = 1;
  if (m_previewsPending) return;
  m_previewsPending = 1;
  ::PostMessageA(m_hWnd, kDrawPreviews, 0, 0);
}

void CWToolOptionDlg::FlushPreviews() {
  // Pending is cleared even when nothing is drawn, or later changes would never post again. A
  // hidden pane keeps its stale flag, and ShowPane draws it when the pane appears.
  m_previewsPending = 0;
  if (!m_previewsStale || !m_hWnd || !(::GetWindowLongA(m_hWnd, GWL_STYLE) & WS_VISIBLE)) return;
  // Cleared before drawing, so that a change scheduled from within DrawPreviews is not lost.
  m_previewsStale = 0;
  DrawPreviews();
}

void CWToolOptionDlg::ShowPane(int show) {
  // The base class goes first because FlushPreviews draws only when the window has WS_VISIBLE.
  CWPaneViewDlg::ShowPane(show);
  if (show) FlushPreviews();
}

BOOL CWToolOptionDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  if (msg == kDrawPreviews && hwnd == m_hWnd && map == 0) {
    FlushPreviews();
    result = 0;
    return TRUE;
  }
  // While a pane's edit has the keyboard, the keys typed are its text, not the program's shortcuts.
  if (msg == WM_COMMAND && hwnd == m_hWnd && map == 0 && (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS))
    NoteEditFocus(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
  return CWPaneViewDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

void CWToolOptionDlg::OnEvent(int type, intptr_t value, void *pointer) {
  // Broadcast sends the pane's window handle along as the pointer, so a pane recognises its own
  // change here and does not refresh from it.
  if (type != 6 || !m_hWnd || !m_param || pointer == static_cast<void *>(m_hWnd)) return;
  CRestoreValue<int32_t> quiet(m_updating, 1);
  OnToolChange(static_cast<int>(value));
}

int CWToolOptionDlg::IsQuiet() const {
  if (m_updating) return 1;
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CToolOptionPalette *>(app->FindPalette(PALETTE_TOOLOPTION)) : nullptr;
  // No application, no palette or a palette of another class all end as null and count as not
  // refreshing.
  return palette && palette->IsRefreshing() ? 1 : 0;
}

void CWToolOptionDlg::Broadcast(int code) {
  if (CBaseApp *app = GetApp()) app->FireEvent(6, code, static_cast<void *>(m_hWnd), nullptr);
}

CBrushControlButton *CWToolOptionDlg::MakeControlButton(CBaseControlWndObject &host, int id, int kindIndex,
                                                        const UCWEdit &edit) {
  RECT e{};
  ::GetWindowRect(edit, &e);
  // The rectangle is passed as two points, from screen coordinates to the pane's.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&e), 2);
  auto button = std::make_unique<CBrushControlButton>();
  button->SetKindIndex(kindIndex);
  // An edit starting at 60 gives a button from 3 to 57. The lower bound of 4 keeps it at least one
  // pixel wide when the edit starts close to the left edge.
  const RECT r{3, e.top, std::max<LONG>(4, e.left - 3), e.bottom};
  host.Create(m_hWnd, id, button.get(), r, 1);
  // Ownership is given up only after Create returns, so an exception from it still frees the
  // button.
  CBrushControlButton *made = button.release();
  made->SetToolParam(m_param);
  return made;
}

void CWToolOptionDlg::InitToggle(UCWFlatButton &button, int icon, UINT tip) {
  button.LoadIcon(icon, 0, qvResGetModule());
  UCString text;
  text.LoadStringA(tip);
  button.SetToolTip(text, 0, m_hWnd);
}

CBrushShapeCtrl *MakeBrushPreview(CBaseControlWndObject &host, HWND pane, int id, int editMode, int top) {
  RECT client{};
  ::GetClientRect(pane, &client);
  // A pane 200 wide puts the square at 145 to 197. In one narrower than 55 the right edge stays at
  // 52, so the square never starts left of 0.
  const LONG right = std::max<LONG>(kBrushPreviewSide, client.right - 3);
  const RECT r{right - kBrushPreviewSide, top, right, top + kBrushPreviewSide};
  auto preview = std::make_unique<CBrushShapeCtrl>();
  preview->SetEditMode(editMode);
  host.Create(pane, id, preview.get(), r, 1);
  return preview.release();
}

void BrushPreviewToLength(UCLength &out, QVPageView *view, int pixels, int sync) {
  // Through the view's resolution and zoom to inches, then to pixels at 600 per inch.
  UCLength atView;
  ViewPixelsToLength(atView, view, 0, pixels, sync);
  // Half an inch, for example, becomes 300 pixels at 600 per inch.
  out = UCLength(atView.GetAsPixelD(600.0), 0, 600.0);
}

QVPageView *GetToolOptionView() {
  CPageWindow *window = GetActivePageWindow();
  return window ? window->GetPageView() : nullptr;
}

// The pointer must have been sent as a CPageView. Going through that type lets the compiler adjust
// the address to its QVPageView part, which a direct cast from void would not do.
QVPageView *ViewOfEvent(void *pointer) { return pointer ? static_cast<CPageView *>(pointer) : nullptr; }

QVLayer *GetToolOptionLayer() {
  CPageWindow *window = GetActivePageWindow();
  QVPageDocument *page = window ? window->GetPageDocument() : nullptr;
  return page ? page->GetCurrentLayer() : nullptr;
}

int IsToolDitherOn() {
  CBaseApp *app = GetApp();
  CAppPreference *pref = app ? app->GetPreferences() : nullptr;
  // Without an application or preferences, dithering counts as off.
  return pref ? pref->m_toolUseDither : 0;
}
