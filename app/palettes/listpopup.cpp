/*
 * Runs the window side of a list popup: it places and creates the window, has virtual calls build
 * and lay out the controls, and turns messages into calls on them. Popup sets the state and calls
 * Create, whose WM_CREATE builds the children before the owner is told. A choice, Escape, a
 * deactivation and a button release end in DestroyWindow, so WM_DESTROY is where the size is saved
 * and the owner told. A choice must therefore be noted before the window is destroyed. m_closing
 * keeps a close in progress from starting a second one.
 */
#include "app/palettes/listpopup.h"

#include <algorithm>

#include "app/palettes/monitorfit.h"
#include "app/shell/baseapp.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/win/wincommctl.h"

namespace {

constexpr UINT kStatusText = WM_USER + 1001;  // 2025: the item under the mouse

}  // namespace

// The order here is the order on screen: CWViewListPopupT sets the buttons 24 apart from x = 3, so
// the fifth starts at 99.
const std::vector<LISTPOPUP_VIEWBUTTON> &LayerPopupViewButtons() {
  static const std::vector<LISTPOPUP_VIEWBUTTON> kButtons = {{45100, 20182, 31025, 1},
                                                            {45103, 20183, 31026, 16},
                                                            {45104, 20184, 31027, 32},
                                                            {45101, 20179, 31028, 33},
                                                            {45102, 20180, 31029, 65}};
  return kButtons;
}

CWListPopupBase::~CWListPopupBase() {
  // The popup's own parts are gone already: its owner, which is deleting it, is not told of a choice
  // it could only read from them.
  m_owner = nullptr;
  // WM_DESTROY still runs here, but virtual calls now reach only the base versions. m_keys is
  // still alive for its Stop, since members go after this body.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

RECT CWListPopupBase::PlaceRect(int x, int y, int width, int height, int placement) {
  RECT r{x, y, x + width, y + height};
  // With x = 500 and width 161, placement 1 gives left 339. Placement 2 gives 420, as 161 / 2
  // rounds down to 80.
  const int shift = placement == 1 ? width : placement == 2 ? width / 2 : 0;
  r.left -= shift;
  r.right -= shift;
  return r;
}

void CWListPopupBase::KeepMinimum(RECT &frame, int edge, SIZE minimum) {
  const int width = std::max(int(frame.right - frame.left), int(minimum.cx));
  const int height = std::max(int(frame.bottom - frame.top), int(minimum.cy));
  // Both dimensions are raised whichever edge is dragged, so a side drag also needs a fixed
  // horizontal edge. For 100,50,200,100 with minimum 300 x 200, WMSZ_LEFT keeps right 200 and
  // bottom 100 and gives left -100 and top -100.
  switch (edge) {
    case WMSZ_LEFT:
    case WMSZ_TOPLEFT:
      frame.top = frame.bottom - height;
      frame.left = frame.right - width;
      break;
    case WMSZ_RIGHT:
    case WMSZ_BOTTOMRIGHT:
      frame.right = frame.left + width;
      frame.bottom = frame.top + height;
      break;
    case WMSZ_TOP:
    case WMSZ_TOPRIGHT:
      frame.right = frame.left + width;
      frame.top = frame.bottom - height;
      break;
    case WMSZ_BOTTOM:
    case WMSZ_BOTTOMLEFT:
      frame.bottom = frame.top + height;
      frame.left = frame.right - width;
      break;
    default:
      break;
  }
}

int CWListPopupBase::Popup(HWND owner, int id, int x, int y, int placement, int closeOnButtonRelease) {
  m_owner = owner;
  m_id = id;
  m_closeOnRelease = closeOnButtonRelease ? 1 : 0;
  m_closing = 0;
  // A size left by an earlier showing is used again. If either dimension is 0 or less, both are
  // replaced by the default.
  if (m_width <= 0 || m_height <= 0) {
    SIZE size{0, 0};
    GetDefaultSize(size);
    m_width = size.cx;
    m_height = size.cy;
  }
  const RECT place = PlaceRect(x, y, m_width, m_height, placement);
  // A top-level popup: owned by the owner rather than clipped inside it.
  const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | (m_resizable ? WS_THICKFRAME : WS_DLGFRAME);
  // WM_CREATE is handled before Create returns and reads the owner, id and release flag, so they
  // are set above.
  if (!Create(owner, style, 0, static_cast<UINT_PTR>(id), "", place.left, place.top, m_width, m_height) ||
      !m_hWnd)
    return 0;
  // Only the position is corrected. The owner has already had LISTPOPUP_CREATED, at the unfitted
  // place.
  const RECT fitted = FitWindowRectToMonitor(m_hWnd, &place);
  ::SetWindowPos(m_hWnd, nullptr, fitted.left, fitted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
  return 1;
}

void CWListPopupBase::Dismiss() {
  if (!m_hWnd || !IsWindow(m_hWnd)) return;
  // Set before the focus moves: that deactivates the popup, and WM_NCACTIVATE would otherwise
  // begin its own close.
  m_closing = 1;
  if (HWND main = ucwGetMainWnd()) ::SetFocus(main);
  // Tested again because moving the focus runs other handlers, which may have destroyed the
  // window.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

BOOL CWListPopupBase::CKeys::PreTranslateMessage(MSG *msg) {
  const HWND popup = m_popup.m_hWnd;
  // A key message goes to the control with the focus, so one for a child would not reach the
  // popup's own WM_KEYDOWN case.
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && popup &&
      (msg->hwnd == popup || ::IsChild(popup, msg->hwnd))) {
    m_popup.Dismiss();
    return TRUE;
  }
  return CPopupKeys::PreTranslateMessage(msg);
}

SIZE CWListPopupBase::GetSize() const {
  if (!m_hWnd || !IsWindow(m_hWnd)) return SIZE{m_width, m_height};
  RECT r;
  ::GetWindowRect(m_hWnd, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

void CWListPopupBase::MakeStatusBar() {
  if (!StatusBarId()) return;
  // The zero size is enough: a status bar takes its width from the parent and sets its own height.
  m_status = ::CreateWindowExA(0, STATUSCLASSNAMEA, "", 0x50000010u, 0, 0, 0, 0, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(StatusBarId())), nullptr, nullptr);
}

int CWListPopupBase::StatusHeight() const {
  // Zero without a bar lets layouts subtract the height unconditionally.
  if (!m_status) return 0;
  RECT r;
  ::GetWindowRect(m_status, &r);
  return r.bottom - r.top;
}

void CWListPopupBase::SetStatusText(const char *text) {
  if (!m_status) return;
  UCString shown;
  // Null asks for the item count, an empty string for a blank bar.
  if (text) {
    shown = text;
  } else {
    UCString format;
    format.LoadStringA(CountTextId());
    shown.SetNumber(ItemCount(), format.IsEmpty() ? "%d" : static_cast<const char *>(format));
  }
  ::SendMessageA(m_status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(static_cast<const char *>(shown)));
}

UCString CWListPopupBase::GetStatusText() const {
  char text[256] = {};
  if (m_status) ::SendMessageA(m_status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return UCString(text);
}

void CWListPopupBase::MakeButton(UCWFlatButton &button, int id, int x, int y, int width, int height, uint32_t style,
                                 int icon, UINT tip) {
  HWND w = ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, x, y, width, height, m_hWnd,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  // On failure the button object stays unattached, which UpdateViewButtons checks with IsValid.
  if (!w) return;
  button.Attach(w);
  button.SetStyle(style, 0);
  if (icon) button.LoadIcon(icon, 0, qvResGetModuleHandle("qvwRes"));
  if (tip) {
    UCString text;
    text.LoadStringA(tip);
    button.SetToolTip(text, 0);
  }
}

BOOL CWListPopupBase::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                           DWORD map) {
  // Messages for another window skip the cases below, which all act on m_hWnd.
  if (hwnd != m_hWnd) return UCWWindowImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
  switch (msg) {
    case WM_CREATE: {
      // The children come first because the layout moves them, the status text counts the list's
      // items and the owner may use them when told.
      CreateChildren();
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      LayoutChildren(client.right, client.bottom);
      if (m_status) {
        // The single part ends one scroll bar width short of the right edge: 155 wide with a 17
        // wide bar gives 138. It stops at 0 because -1 would mean the full width.
        const int part = std::max(0, int(client.right) - ::GetSystemMetrics(SM_CXVSCROLL));
        ::SendMessageA(m_status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&part));
      }
      SetStatusText(nullptr);
      if (m_owner)
        ::SendMessageA(m_owner, WM_COMMAND, MAKEWPARAM(m_id, LISTPOPUP_CREATED), reinterpret_cast<LPARAM>(m_hWnd));
      // With the capture, a button released outside the popup still arrives as WM_LBUTTONUP here.
      if (m_closeOnRelease) ::SetCapture(m_hWnd);
      m_keys.Start(m_hWnd);
      result = 0;
      return TRUE;
    }
    case WM_KEYDOWN:
      if (wParam != VK_ESCAPE) break;
      Dismiss();
      result = 0;
      return TRUE;
    case WM_DESTROY: {
      m_keys.Stop();
      RECT r;
      ::GetWindowRect(m_hWnd, &r);
      // The window still exists during WM_DESTROY, so its outer size can be read. It is stored
      // before the owner is told, as the owner may read it then.
      m_width = r.right - r.left;
      m_height = r.bottom - r.top;
      if (m_owner)
        ::SendMessageA(m_owner, WM_COMMAND, MAKEWPARAM(m_id, LISTPOPUP_DESTROYED), reinterpret_cast<LPARAM>(m_hWnd));
      break;
    }
    case WM_NCACTIVATE:
      if (!wParam && m_closeOnDeactivate && !m_closing) {
        // Set first, since both the focus change and the destruction can deactivate the window
        // again and re-enter this case.
        m_closing = 1;
        // The main window takes the focus only when no other window is taking the activation: a popup
        // being made in this one's place would otherwise lose it at once.
        if (!lParam)
          if (HWND main = ucwGetMainWnd()) ::SetFocus(main);
        ::DestroyWindow(m_hWnd);
      }
      // TRUE lets the deactivation go ahead, even when the popup stays open.
      result = TRUE;
      return TRUE;
    case WM_LBUTTONDOWN:
      ::SetCapture(m_hWnd);
      result = 0;
      return TRUE;
    case WM_LBUTTONUP:
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      // This close notes no choice.
      if (m_closeOnRelease) ::DestroyWindow(m_hWnd);
      result = 0;
      return TRUE;
    case WM_MOUSEMOVE:
      result = 0;
      return TRUE;
    case WM_SIZING: {
      SIZE minimum{0, 0};
      GetMinSize(minimum);
      // The system uses the rectangle behind lParam as the new frame, so changing it in place
      // limits the drag.
      if (auto *frame = reinterpret_cast<RECT *>(lParam)) KeepMinimum(*frame, static_cast<int>(wParam), minimum);
      break;
    }
    case WM_SIZE: {
      const int width = LOWORD(lParam), height = HIWORD(lParam);
      // The children are placed from the bar's height; the bar then moves itself when WM_SIZE is
      // passed on below.
      LayoutChildren(width, height);
      if (m_status) {
        const int part = std::max(0, width - ::GetSystemMetrics(SM_CXVSCROLL));
        ::SendMessageA(m_status, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(&part));
        ::SendMessageA(m_status, WM_SIZE, wParam, lParam);
      }
      break;
    }
    case kStatusText:
      if (!StatusBarId()) break;
      // The pointer is read during the call, so the message must be sent rather than posted. Null
      // brings the count back.
      SetStatusText(reinterpret_cast<const char *>(lParam));
      result = 0;
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      // TLN_CLICK is accepted too, so that clicking the item already selected also closes the
      // popup.
      if (IsListId(id) && reinterpret_cast<HWND>(lParam) && (code == TLN_CLICK || code == TLN_SELCHANGE)) {
        NoteChoice(id);
        ::DestroyWindow(m_hWnd);
        result = 0;
        return TRUE;
      }
      HWND from = reinterpret_cast<HWND>(lParam);
      if (code == BN_CLICKED && from && ::GetParent(from) == m_hWnd && !IsListId(id)) {
        BOOL handled = FALSE;
        // The button object sees its click before OnCommand acts, so check states set there, as by
        // UpdateViewButtons, are the last word. OnCommand runs whether or not the click was
        // handled.
        ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
        OnCommand(id);
        result = 0;
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      BOOL handled = FALSE;
      // The buttons are owner-drawn, so the request goes back to the button object to paint
      // itself.
      const LRESULT r = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
      if (handled) {
        result = r;
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return UCWWindowImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
