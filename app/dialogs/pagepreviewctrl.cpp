/*
 * Shows one page in a dialog pane, either with its measurements and memo or as a drawing alone.
 * SetPageInfo and SetDetailMode store state and, once the window exists, place the drawing area,
 * refresh the texts and invalidate the drawing. Painting arrives later as WM_DRAWITEM and passes
 * through Draw to DrawPage, which reads the stored page and the borrowed thumbnail. That thumbnail
 * must therefore stay alive until another one is set.
 */
#include "app/dialogs/pagepreviewctrl.h"

#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "platform/res/qvres.h"

namespace {

// The index doubles as the kind given to FormatString: entry 0 takes kind 0, and entries 1 to 3
// take the kinds that are filled in only when dimensions are enabled.
constexpr int kValueTexts[] = {1134, 1135, 1136, 1137};
constexpr int kLabels[] = {1141, 1142, 1143, 1144};
constexpr int kNoPage[] = {1139, 1140};
constexpr UINT kCompactCaption = 10032;

void show(HWND dialog, int id, bool on) {
  if (HWND c = GetDlgItem(dialog, id)) ::ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}

// Gives the control's rectangle in the dialog's client coordinates, or all zeros when the control
// is absent.
RECT itemRect(HWND dialog, int id) {
  RECT r{};
  if (HWND c = GetDlgItem(dialog, id)) {
    ::GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&r), 2);
  }
  return r;
}

}  // namespace

CWPagePreviewCtrl::CWPagePreviewCtrl() { SetModule(qvResGetModule()); }

// Page and mode may have been set before the window existed, so both are applied here. The drawing
// area is not given to m_resize because LayoutDrawArea derives it from the caption box.
int CWPagePreviewCtrl::DataToControls() {
  LayoutDrawArea();
  RefreshTexts();
  m_resize.SetParent(m_hWnd);
  m_resize.Add(GetDlgItem(m_hWnd, ID_CAPTION), CWControlResize::MODE_GROW);
  m_resize.Add(GetDlgItem(m_hWnd, ID_MEMO), CWControlResize::MODE_CENTRED);
  for (int id : kValueTexts) m_resize.Add(GetDlgItem(m_hWnd, id), CWControlResize::MODE_CENTRED);
  for (int id : kLabels) m_resize.Add(GetDlgItem(m_hWnd, id), CWControlResize::MODE_CENTRED);
  for (int id : kNoPage) m_resize.Add(GetDlgItem(m_hWnd, id), CWControlResize::MODE_CENTRED);
  return 1;
}

// With a caption box of (10, 10, 310, 410), compact mode gives (30, 30, 290, 390). In detail mode,
// with the first value text at 300, it gives (50, 30, 270, 280), leaving room for the texts.
void CWPagePreviewCtrl::LayoutDrawArea() {
  HWND area = GetDlgItem(m_hWnd, ID_DRAW);
  if (!area) return;
  RECT box = itemRect(m_hWnd, ID_CAPTION);
  RECT r;
  if (m_detail) {
    const RECT first = itemRect(m_hWnd, kValueTexts[0]);
    r = RECT{box.left + 40, box.top + 20, box.right - 40, first.top - 20};
  } else {
    r = RECT{box.left + 20, box.top + 20, box.right - 20, box.bottom - 20};
  }
  // A small pane can make the margins cross; the area then shrinks to zero size instead of going
  // negative.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  SetWindowPos(area, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWPagePreviewCtrl::RefreshTexts() {
  if (!IsValid()) return;
  HWND h = m_hWnd;
  const bool page = m_shown != 0;
  if (m_detail) {
    for (int id : kValueTexts) show(h, id, page);
    for (int id : kLabels) show(h, id, page);
    for (int id : kNoPage) show(h, id, !page);
    show(h, ID_MEMO, page);
    show(h, ID_DRAW, page);
    UCString caption;
    if (page) m_info.GetName(caption);
    SetDlgItemTextA(h, ID_CAPTION, caption);
    if (page) {
      UCString text;
      m_info.FormatString(text, 0);
      SetDlgItemTextA(h, kValueTexts[0], text);
      for (int kind = 1; kind <= 3; ++kind) {
        text.Empty();
        if (m_info.IsEnableDimension()) m_info.FormatString(text, kind);
        SetDlgItemTextA(h, kValueTexts[kind], text);
      }
      m_info.GetMemo(text);
      SetDlgItemTextA(h, ID_MEMO, text);
    }
  } else {
    show(h, ID_DRAW, true);
    for (int id : kValueTexts) show(h, id, false);
    for (int id : kLabels) show(h, id, false);
    for (int id : kNoPage) show(h, id, false);
    show(h, ID_MEMO, false);
  }
}

// A null info keeps the old m_info but clears m_shown, which is what the drawing and texts test.
void CWPagePreviewCtrl::SetPageInfo(const QVPageInfo *info, UCVOffscreen *thumbnail, int redraw) {
  if (info) m_info = *info;
  m_shown = info ? 1 : 0;
  m_thumbnail = thumbnail;
  if (IsValid()) {
    LayoutDrawArea();
    RefreshTexts();
  }
  if (redraw && IsValid())
    if (HWND area = GetDlgItem(m_hWnd, ID_DRAW)) ::InvalidateRect(area, nullptr, TRUE);
}

void CWPagePreviewCtrl::SetDetailMode(int detail) {
  if (detail == m_detail) return;
  m_detail = detail;
  if (!IsValid()) return;
  if (!detail) {
    // RefreshTexts leaves the caption alone in compact mode, so the fixed title is written here.
    UCString caption;
    caption.LoadStringA(kCompactCaption);
    SetDlgItemTextA(m_hWnd, ID_CAPTION, caption);
  }
  LayoutDrawArea();
  RefreshTexts();
  if (HWND area = GetDlgItem(m_hWnd, ID_DRAW)) ::InvalidateRect(area, nullptr, TRUE);
}

void CWPagePreviewCtrl::DrawPage(UCGdi &gdi, const QVPageInfo &info, const RECT &box, UCVOffscreen *thumbnail) {
  if (thumbnail) {
    UCRect page;
    info.CalcPreviewRect(page, box);
    QVBitmap::DrawOffscreenToGDI(&gdi, page.left, page.top, page.Width(), page.Height(), thumbnail, 0, 0,
                                 thumbnail->GetWidth(), thumbnail->GetHeight(), 1);
  }
  // The last argument is 0 over a thumbnail, since a filled outline would cover the picture just
  // drawn.
  info.DrawGDI(gdi, box, thumbnail ? 0 : 1);
}

void CWPagePreviewCtrl::Draw(const DRAWITEMSTRUCT &item) {
  UCPaintItemBuffered(item, [&](HDC memory, const RECT &box) {
    // The background is painted before the page test, so that an empty pane is cleared too.
    FillRect(memory, &box, GetSysColorBrush(COLOR_BTNFACE));
    if (!m_shown) return;
    UCGdi gdi(memory);
    DrawPage(gdi, m_info, box, m_thumbnail);
  });
}

BOOL CWPagePreviewCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD mapId) {
  if (msg == WM_DRAWITEM && wParam == ID_DRAW) {
    Draw(*reinterpret_cast<const DRAWITEMSTRUCT *>(lParam));
    result = TRUE;
    return TRUE;
  }
  // Sizes that arrive before DataToControls has registered controls are skipped. Layout must run
  // first, because LayoutDrawArea reads the caption's new rectangle.
  if (msg == WM_SIZE && wParam != SIZE_MINIMIZED && m_resize.GetCount()) {
    m_resize.Layout();
    LayoutDrawArea();
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return FALSE;
  }
  return UCWModelessDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}
