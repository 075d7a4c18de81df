/*
 * Runs the common frame of the new-page dialogs. SetUpPanes creates the number pane, the template
 * browser and the preview as children of the dialog and restores tab and width; from then on
 * ProcessWindowMessage keeps the preview in step with tab changes and pane notices and holds the
 * height fixed. TakeChoice reads the page from the selected tab, AskAboutMemory can hold back a
 * very large one, and KeepViewState records the state while the window still exists. m_keptTab
 * stands in for the tab control once that window is gone.
 */
#include "app/dialogs/pagechoicedlg.h"

#include "app/dialogs/controlresize.h"
#include "app/dialogs/pageinputcheck.h"
#include "app/palettes/monitorfit.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/res/qvres.h"

namespace {

// The WM_SETICON value for the small icon.
constexpr WPARAM kIconSmall = 0;

}  // namespace

CWPageChoiceDlg::CWPageChoiceDlg() { SetModule(qvResGetModule()); }

// LoadImageA without LR_SHARED gives an icon the caller owns, and WM_SETICON does not take it
// over, so it is freed here.
CWPageChoiceDlg::~CWPageChoiceDlg() {
  if (m_smallIcon) DestroyIcon(m_smallIcon);
}

void CWPageChoiceDlg::AttachControls() { AttachControl(ID_TAB, m_tab); }

int CWPageChoiceDlg::GetSelectedTab() const {
  // By the window: the wrapper lets go of it when the dialog ends, before its window goes.
  HWND tab = m_hWnd ? GetDlgItem(m_hWnd, ID_TAB) : nullptr;
  // The control answers -1 when no tab is selected; the code here tests for 1, so -1 counts as tab
  // 0.
  return tab ? static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0)) : m_keptTab;
}

// Throws when there is no memory object; AskAboutMemory catches that and lets the page through.
uint64_t CWPageChoiceDlg::PhysicalMemory() const {
  UCVirtualMemory *memory = ucGetVirtualMemory();
  if (!memory) ucThrowError(static_cast<int>(GetLastError()));
  return memory->GetPhysicalMemorySize();
}

void CWPageChoiceDlg::SetUpPanes(const QVPageInfo &page, const CPageDlgViewInfo &view, int shownTab,
                                 const RECT &dlgRect) {
  HWND h = m_hWnd;
  const int small = GetSystemMetrics(SM_CXSMICON);
  m_smallIcon = static_cast<HICON>(LoadImageA(qvResGetModule(), MAKEINTRESOURCEA(126), IMAGE_ICON, small, small, 0));
  if (m_smallIcon) SendMessageA(h, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(m_smallIcon));

  // Page and options go in before Create, so the pane has them when its window is built. A pane
  // that cannot be created gets no tab, and later steps skip it by IsValid.
  m_pane.m_pageInfo = page;
  m_pane.m_options &= ~CWPageInputCtrl::OPT_ALTERNATIVE;
  UCString title;
  if (m_pane.Create(static_cast<UCWMessageLoop *>(nullptr), h)) {
    title.LoadStringA(10046);
    m_tab.InsertPage(m_pane, title, 0);
  }
  m_browser.SetViewInfo(view);
  if (m_browser.Create(static_cast<UCWMessageLoop *>(nullptr), h)) {
    title.LoadStringA(10047);
    m_tab.InsertPage(m_browser, title, 1);
  }
  // The placeholder is hidden but keeps its rectangle, which PlacePanes reads again after each
  // resize to position the preview.
  HWND place = GetDlgItem(h, ID_PREVIEW_PLACE);
  const RECT spot = ucwChildRect(h, place);
  if (place) ::ShowWindow(place, SW_HIDE);
  if (m_preview.Create(static_cast<UCWMessageLoop *>(nullptr), h)) {
    ucwMoveChild(m_preview, spot);
    ::ShowWindow(m_preview, SW_SHOW);
    ::UpdateWindow(m_preview);
  }
  // A stored value other than 1, such as -1 or 7, opens tab 0.
  const int tab = m_keptTab = shownTab == 1 ? 1 : 0;
  m_tab.SetCurSel(tab);
  // Selecting a tab by message raises no TCN_SELCHANGE, so the preview is brought in line by hand.
  m_preview.SetDetailMode(tab == 1);
  UpdatePreview(tab);
  InitResize();
  PlacePanes();
  if (!IsRectEmpty(&dlgRect)) {
    // Only the width may change; the height stays the template's.
    RECT now{};
    ::GetWindowRect(h, &now);
    // A stored 900 x 700 over a template 500 high gives 900 x 500. SetWindowPos changes the size
    // alone; the stored position goes on in this rectangle to FitWindowRectToMonitor.
    RECT wanted = dlgRect;
    wanted.bottom = wanted.top + (now.bottom - now.top);
    SetWindowPos(h, nullptr, 0, 0, wanted.right - wanted.left, wanted.bottom - wanted.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitWindowRectToMonitor(h, &wanted);
  }
}

void CWPageChoiceDlg::UpdatePreview(int tab) {
  if (!m_preview.IsValid()) return;
  if (tab == 1) {
    // With nothing focused, or an item that is no template, the preview gets neither page nor
    // thumbnail.
    const PAGETEMPLATEITEM *item = m_browser.GetFocusedItem();
    const QVPageInfo *info = item && item->isTemplate ? item->pageInfo.get() : nullptr;
    m_preview.SetPageInfo(info, info ? m_browser.GetThumbnail() : nullptr, 1);
  } else {
    const QVPageInfo shown = m_pane.m_pageInfo;
    m_preview.SetPageInfo(&shown, nullptr, 1);
  }
}

// Also reached from WM_SIZE, which can arrive before the panes exist, hence the IsValid tests.
void CWPageChoiceDlg::PlacePanes() {
  HWND h = m_hWnd;
  if (!m_tab.IsValid()) return;
  if (HWND place = GetDlgItem(h, ID_PREVIEW_PLACE))
    if (m_preview.IsValid()) ucwMoveChild(m_preview, ucwChildRect(h, place));
  RECT area{};
  ::GetClientRect(m_tab, &area);
  // Cuts the tab control's client area down to the part below its tabs. The result is then mapped
  // to dialog coordinates, because the panes are children of the dialog and not of the tab
  // control.
  SendMessageA(m_tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  MapWindowPoints(m_tab, h, reinterpret_cast<POINT *>(&area), 2);
  if (m_pane.IsValid()) ucwMoveChild(m_pane, area);
  if (m_browser.IsValid()) ucwMoveChild(m_browser, area);
}

int CWPageChoiceDlg::TakeChoice(QVPageInfo &chosen, UCFilePath &templatePath) {
  // Cleared first, so an empty path tells the caller that the page came from numbers. A refusal
  // leaves the chosen page alone.
  templatePath = UCFilePath();
  if (GetSelectedTab() == 1) {
    const PAGETEMPLATEITEM *item = m_browser.GetFocusedItem();
    if (!item || !item->isTemplate || !item->pageInfo) return 0;
    chosen = *item->pageInfo;
    templatePath = item->pageFilePath;
    return 1;
  }
  if (!m_pane.Validate(nullptr)) return 0;
  chosen = m_pane.m_pageInfo;
  return 1;
}

int CWPageChoiceDlg::AskAboutMemory(const QVPageInfo &page, unsigned alertId) {
  try {
    // The memory figure is an argument, so it is fetched even for a page below 1200 dpi.
    if (NewPageNeedsMemoryQuestion(page, PhysicalMemory())) {
      UCAlert ask;
      ask.SetAlertID(alertId, 0);
      // An answer other than IDYES stops the page.
      return ask.doAlert(m_hWnd) == IDYES;
    }
  } catch (const UCException &) {
    // Without a memory figure the page is made as asked.
  }
  return 1;
}

// Needs the window alive: the tab and the rectangle are both read from it.
void CWPageChoiceDlg::KeepViewState(CPageDlgViewInfo &view, RECT &dlgRect) {
  if (m_browser.IsValid()) m_browser.GetViewInfo(view);
  view.TabIndex = m_keptTab = GetSelectedTab();
  ::GetWindowRect(m_hWnd, &dlgRect);
}

BOOL CWPageChoiceDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD mapId) {
  if (hwnd == m_hWnd && mapId == 0) {
    switch (msg) {
      // WM_DESTROY reaches a dialog before its children are destroyed, so the hook can still query
      // them by handle. The base gets the message afterwards.
      case WM_DESTROY:
        OnDestroyDialog();
        break;
      case WM_SIZE: {
        // The base class goes first, since PlacePanes works from the positions the resize has
        // given to the tab and the placeholder.
        const BOOL handled =
            UCWResizeDlgBaseT<UCWDialogImplT<UCWindow>>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
        if (wParam != SIZE_MINIMIZED) PlacePanes();
        return handled;
      }
      case WM_GETMINMAXINFO: {
        if (!m_ready) break;
        auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
        RECT r{};
        ::GetWindowRect(hwnd, &r);
        // Least and greatest height are both the present one, which fixes it; the width may grow
        // from the starting width up.
        info->ptMinTrackSize = POINT{GetStartWindowSize().cx, r.bottom - r.top};
        info->ptMaxTrackSize.y = r.bottom - r.top;
        result = 0;
        return TRUE;
      }
      case WM_NCHITTEST: {
        const LRESULT hit = DefWindowProcA(hwnd, msg, wParam, lParam);
        LRESULT answer = hit;
        // Keeps the sizing cursor off edges that cannot move: top and bottom act as plain border,
        // and a corner acts as its side, so HTBOTTOMRIGHT becomes HTRIGHT.
        if (hit == HTTOP || hit == HTBOTTOM) answer = HTBORDER;
        else if (hit == HTTOPLEFT || hit == HTBOTTOMLEFT) answer = HTLEFT;
        else if (hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) answer = HTRIGHT;
        if (answer != hit) {
          result = answer;
          // A dialog procedure returns just a handled flag to the system; the real answer to the
          // message has to be left in DWLP_MSGRESULT.
          SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, answer);
          return TRUE;
        }
        break;
      }
      case WM_NOTIFY: {
        auto *hdr = reinterpret_cast<NMHDR *>(lParam);
        if (hdr && hdr->hwndFrom == static_cast<HWND>(m_tab)) {
          BOOL handled = FALSE;
          ReflectNotifications(hwnd, m_tab, msg, wParam, lParam, handled);
          if (hdr->code == TCN_SELCHANGE) {
            const int tab = GetSelectedTab();
            m_preview.SetDetailMode(tab == 1);
            UpdatePreview(tab);
          }
          result = 0;
          return TRUE;
        }
        break;
      }
      case QVWM_PANECHANGED:
        if (wParam == 1) {
          // The sender's window, not the selected tab, decides which page is previewed.
          UpdatePreview(reinterpret_cast<HWND>(lParam) == static_cast<HWND>(m_browser) ? 1 : 0);
          result = 0;
          return TRUE;
        }
        break;
      default: break;
    }
  }
  return UCWResizeDlgBaseT<UCWDialogImplT<UCWindow>>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}
