/*
 * Turns the messages of one native window into calls on the controls it draws itself and on its
 * child windows. A message enters ProcessWindowMessage, RouteMessage decodes it, and mouse input
 * then goes to the control holding the capture or, without one, to the control under the point.
 * Controls and child windows handed to the window belong to it and are deleted in OnDestroy, which
 * runs on WM_DESTROY and again from the destructor. The message loop, the wheel remainder, the
 * focus hook and the drag state are shared by all windows. The last part finds the drop target
 * under a screen point and passes drag events to it.
 */
#include "app/windows/basewindow.h"

#include <new>

#include "app/controls/basecontrol.h"
#include "app/controls/sliderbutton.h"
#include "app/controls/staticctrl.h"
#include "app/controls/toolhint.h"
#include "app/windows/dropserver.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "common/window/ucgdi.h"

namespace {
// Returns a reference to the static pointer, so the same call serves to set the hook and to read
// it. It starts as null, and callers test it before calling through it.
void (*&focusProc())() {
  static void (*proc)() = nullptr;
  return proc;
}
}  // namespace

void CBaseWindow::SetFocusProc(void (*proc)()) { focusProc() = proc; }

namespace {

// Create hands this to the hint container once, so a loop set later does not reach windows that
// already have their container.
UCWMessageLoop *g_loop = nullptr;
// Wheel deltas below one notch add up across windows and messages.
int g_wheelCarry = 0;

// The macros keep the sign: during capture the pointer may be left of the window, and a low word
// of 0xFFFB has to become -5, not 65531.
POINT pointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

CBaseWindow::CBaseWindow() = default;

// The derived part is already gone here, so overrides in a subclass no longer run. If WM_DESTROY
// has already emptied the lists, the second OnDestroy finds nothing to do.
CBaseWindow::~CBaseWindow() {
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  OnDestroy();  // a window that never was leaves its controls all the same
}

void CBaseWindow::SetMessageLoop(UCWMessageLoop *loop) { g_loop = loop; }
UCWMessageLoop *CBaseWindow::GetMessageLoop() { return g_loop; }

int CBaseWindow::CreateWindowHandle(HWND parent, const RECT *rect) {
  const RECT r = rect ? *rect : RECT{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
  // Without a rectangle the size must be passed as CW_USEDEFAULT itself; subtracting the equal
  // edges would ask for a window of size 0.
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, "",
                                          r.left, r.top, given ? r.right - r.left : CW_USEDEFAULT,
                                          given ? r.bottom - r.top : CW_USEDEFAULT);
}

// Throws when no window comes about, with a memory error if the system left no error code. The
// hint container is in place before the controls are refreshed, and OnCreated comes last, so a
// subclass finds everything ready there.
void CBaseWindow::Create(HWND parent, const RECT *rect) {
  if (!CreateWindowHandle(parent, rect)) ucThrowError(GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
  if (!m_toolHints) {
    m_toolHints = new UCWToolHintContainer;
    m_toolHints->Initialize(g_loop, m_hWnd);
  }
  m_created = 1;
  ResetControls();
  OnCreated();
}

void CBaseWindow::OnCreated() {}

void CBaseWindow::MoveToRect(const RECT &rect) {
  MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 0);
}

// The window takes ownership: DeleteAllControls deletes whatever is in the list, so a control must
// come from new. Null is ignored.
void CBaseWindow::AddControl(CBaseControl *control) {
  if (control) m_controls.Add(control);
}

// Takes the control out without deleting it, so ownership goes back to the caller. A control that
// is not in the list is left alone, its hint included.
void CBaseWindow::RemoveControl(CBaseControl *control) {
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i] == control) {
      RemoveToolHint(control->GetID());
      // Otherwise m_captureControl would still point to the control, and the next button message
      // would be sent to it.
      if (m_captureControl == control) ReleaseCapture();
      m_controls.RemoveAt(i);
      // Removal shifts the later controls down by one, so a remembered index could now mean a
      // different control.
      m_hoverIndex = -1;
      return;
    }
}

// The child is owned from here on and deleted in OnDestroy.
void CBaseWindow::AddChildWindow(CBaseWindow *window) {
  if (window) m_children.Add(window);
}

void CBaseWindow::MoveChildWindow(CBaseWindow *window, const RECT &rect) {
  if (window && window->m_hWnd)
    ::MoveWindow(window->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, FALSE);
}

void CBaseWindow::OnActivate(int active) {
  for (int i = 0; i < m_children.GetSize(); ++i) m_children[i]->OnActivate(active);
}

// Only the native window goes; the object itself stays. The result is 1 even if there was no
// window.
int CBaseWindow::Close() {
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  return 1;
}

// Refreshes hidden controls too, unlike Update, but does nothing before the window exists.
void CBaseWindow::ResetControls() {
  if (!m_hWnd) return;
  for (int i = 0; i < m_controls.GetSize(); ++i) m_controls[i]->Update();
}

void CBaseWindow::Update(int hint, void *) {
  // Hint 0 means everything; otherwise bit 0 must be set. Hints 0, 1 and 3 refresh the controls, 2
  // does not.
  if (hint != 0 && !(hint & 1)) return;
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]->IsVisible()) m_controls[i]->Update();
}

int CBaseWindow::OnControlNotify(CBaseControl *, int, int, CONTROLNOTIFY *) { return 0; }

// A null control captures for the window itself; RouteButton and OnMouseMove then pass nothing to
// the controls.
void CBaseWindow::SetCapture(CBaseControl *control) {
  if (!m_hWnd) return;
  ++m_captureRequests;
  ::SetCapture(m_hWnd);
  m_captureControl = control;
}

void CBaseWindow::ReleaseCapture() {
  // Cleared first, so that a message sent while the system releases the capture finds no control.
  // The system capture is given up only if this window holds it, which leaves another window's
  // capture intact.
  m_captureControl = nullptr;
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

// With null it asks whether the window has the capture at all, with a control whether it was taken
// for that one.
int CBaseWindow::IsCaptured(CBaseControl *control) const {
  if (!m_hWnd || ::GetCapture() != m_hWnd) return 0;
  return !control || control == m_captureControl ? 1 : 0;
}

// Before Create and after OnDestroy there is no container, and the hint is dropped silently.
void CBaseWindow::SetToolHint(int id, const char *text, const RECT *rect, int flags) {
  if (m_toolHints) m_toolHints->SetHint(id, text, rect, flags);
}

void CBaseWindow::SetToolHint(int id, UINT textId, const RECT *rect, int flags) {
  UCString text;
  text.LoadStringA(textId);
  SetToolHint(id, text, rect, flags);
}

void CBaseWindow::RemoveToolHint(int id) {
  if (m_toolHints) m_toolHints->RemoveHint(id);
}

void CBaseWindow::DeleteAllControls() {
  ReleaseCapture();
  // All controls are told before the first one is deleted, so during these calls the others still
  // exist.
  for (int i = 0; i < m_controls.GetSize(); ++i) m_controls[i]->OnHostDestroy();
  // Each control takes its hint away as it goes, so the container outlives them.
  while (m_controls.GetSize() > 0) {
    CBaseControl *c = m_controls[0];
    // Taken out before the delete, so code run by the destructor no longer finds the control in
    // the list.
    m_controls.RemoveAt(0);
    delete c;
  }
  m_hoverIndex = -1;
}

// Leaves empty lists and a null container behind, which makes a repeated call harmless. The hint
// container has to go after the controls.
void CBaseWindow::OnDestroy() {
  DeleteAllControls();
  // The children go with their parent.
  while (m_children.GetSize() > 0) {
    CBaseWindow *w = m_children[0];
    m_children.RemoveAt(0);
    delete w;
  }
  delete m_toolHints;
  m_toolHints = nullptr;
  m_created = 0;
}

// Returns the index of the first visible control in list order, or -1. Disabled controls count as
// well. PtInRect leaves out the right and bottom edges: a control from 10 to 30 is hit at 10
// through 29.
int CBaseWindow::HitControl(POINT pt) const {
  for (int i = 0; i < m_controls.GetSize(); ++i) {
    CBaseControl *c = m_controls[i];
    if (c->IsVisible() && PtInRect(&c->GetRect(), pt)) return i;
  }
  return -1;
}

void CBaseWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  UCGdi gdi(dc);
  gdi.LockPort();
  for (int i = 0; i < m_controls.GetSize(); ++i) {
    CBaseControl *c = m_controls[i];
    RECT clip;
    // Each control gets only its own share of the damaged area; one that lies wholly outside it is
    // not drawn.
    if (c->IsVisible() && IntersectRect(&clip, &c->GetRect(), &ps.rcPaint)) c->Draw(&gdi, &clip);
  }
  gdi.UnlockPort();
  // The device context belongs to BeginPaint, so the wrapper lets go of it before EndPaint gives
  // it back.
  gdi.Detach();
  EndPaint(m_hWnd, &ps);
}

// During capture the position does not matter: a button released far outside a pressed control
// still reaches it. The result is that of the control, or 0 if none was asked, which RouteMessage
// reports as unhandled.
template <class Press>
int CBaseWindow::RouteButton(POINT pt, Press press) {
  if (::GetCapture() == m_hWnd) return m_captureControl ? press(m_captureControl) : 0;
  const int i = HitControl(pt);
  return i >= 0 ? press(m_controls[i]) : 0;
}

int CBaseWindow::OnLButtonDown(POINT pt, int dbl) {
  return RouteButton(pt, [&](CBaseControl *c) { return c->OnLButtonDown(pt, dbl); });
}
int CBaseWindow::OnLButtonUp(POINT pt) {
  return RouteButton(pt, [&](CBaseControl *c) { return c->OnLButtonUp(pt); });
}
int CBaseWindow::OnRButtonDown(POINT pt, int dbl) {
  return RouteButton(pt, [&](CBaseControl *c) { return c->OnRButtonDown(pt, dbl); });
}
int CBaseWindow::OnRButtonUp(POINT pt) {
  return RouteButton(pt, [&](CBaseControl *c) { return c->OnRButtonUp(pt); });
}

void CBaseWindow::OnMouseMove(POINT pt) {
  // While captured, the hover state is frozen, so no other control sees the pointer pass over it.
  if (::GetCapture() == m_hWnd) {
    if (m_captureControl) m_captureControl->OnMouseMove(pt);
    return;
  }
  if (m_hoverIndex >= 0 && m_hoverIndex < m_controls.GetSize()) {
    CBaseControl *hovered = m_controls[m_hoverIndex];
    // The old control hears of the leave before the new one gets its move. A hovered control that
    // was hidden meanwhile gets no leave call.
    if (hovered->IsVisible() && !PtInRect(&hovered->GetRect(), pt)) {
      hovered->OnMouseLeave();
      m_hoverIndex = -1;
    }
  }
  const int i = HitControl(pt);
  if (i < 0) return;
  m_hoverIndex = i;
  m_controls[i]->OnMouseMove(pt);
}

// 0 means not handled, here and in DefProc, so the message goes on to default processing unless a
// subclass overrides it.
int CBaseWindow::OnEraseBkgnd(HDC) { return 0; }
int CBaseWindow::DefProc(UINT, WPARAM, LPARAM, LRESULT &) { return 0; }
void CBaseWindow::OnPadmoteStick(UINT, WPARAM, LPARAM) {}
void CBaseWindow::OnPadmoteButtons(UINT, WPARAM, LPARAM) {}
void CBaseWindow::OnScroll(int, int, int) {}
void CBaseWindow::OnSizing(SIZE &, int) {}
void CBaseWindow::OnSize(int, int) {}
void CBaseWindow::OnKeyDown(int, int) {}
void CBaseWindow::OnKeyUp(int, int) {}
void CBaseWindow::OnShowWindow(int) {}

// The size becomes right and bottom edges: x 10 with width 24 gives 10 to 34. From AddControl on
// the window owns the button, even if loading its image or hint throws. A tipId of 0 means no
// hint.
CBitmapButton *CBaseWindow::AddBitmapButton(int id, int x, int y, int width, int height, UINT tipId,
                                            const BUTTONRESINFO &image, uint32_t style) {
  auto *b = new CBitmapButton(style);
  b->Create(this, id, RECT{x, y, x + width, y + height});
  AddControl(b);
  b->AddResource(image);
  if (tipId) b->LoadToolTip(tipId, 0xFFFF, 0, 0);
  return b;
}

CSliderButton *CBaseWindow::AddSliderButton(int id, int x, int y, int width, int height, UINT tipId) {
  auto *b = new CSliderButton(0, BB_HORIZONTAL | BB_ARROW);
  b->Create(this, id, RECT{x, y, x + width, y + height});
  AddControl(b);
  if (tipId) b->LoadToolTip(tipId, 0xFFFF, 0, 0);
  return b;
}

CSeparator *CBaseWindow::AddSeparator(int id, int x, int y, int width, int height, int vertical) {
  auto *c = new CSeparator(CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED | (vertical ? 0u : static_cast<uint32_t>(SEPARATOR_HORIZONTAL)));
  c->Create(this, id, RECT{x, y, x + width, y + height});
  AddControl(c);
  return c;
}

CStatic *CBaseWindow::AddStatic(int id, int x, int y, int width, int height, const char *text) {
  auto *c = new CStatic(CONTROL_STYLE_VISIBLE | CONTROL_STYLE_ENABLED);
  c->Create(this, id, RECT{x, y, x + width, y + height});
  // Null text is taken as empty.
  c->SetText(text ? text : "", 0);
  AddControl(c);
  return c;
}

CStatic *CBaseWindow::AddStaticText(int id, int x, int y, int width, int height, UINT textId) {
  UCString text;
  text.LoadStringA(textId);
  return AddStatic(id, x, y, width, height, text);
}

// With duplicate ids the control added first is found. The setters below rely on the null result
// to ignore unknown ids.
CBaseControl *CBaseWindow::FindControl(int id) const {
  for (int i = 0; i < m_controls.GetSize(); ++i)
    if (m_controls[i]->GetID() == id) return m_controls[i];
  return nullptr;
}

void CBaseWindow::EnableControl(int id, int enable, int redraw) {
  if (CBaseControl *c = FindControl(id)) {
    const uint32_t style = c->GetStyle();
    // Only the enabled bit changes; the other style bits are carried over.
    c->SetStyle(enable ? style | CONTROL_STYLE_ENABLED : style & ~CONTROL_STYLE_ENABLED, redraw);
  }
}

void CBaseWindow::ShowControl(int id, int show, int redraw) {
  if (CBaseControl *c = FindControl(id)) {
    const uint32_t style = c->GetStyle();
    c->SetStyle(show ? style | CONTROL_STYLE_VISIBLE : style & ~CONTROL_STYLE_VISIBLE, redraw);
  }
}

void CBaseWindow::SetControlCheck(int id, int checked, int redraw) {
  // The cast gives null both for an unknown id and for a control of another type, so either is
  // ignored.
  if (auto *b = dynamic_cast<CBitmapButton *>(FindControl(id))) b->SetCheck(checked, redraw);
}

void CBaseWindow::MoveControl(int id, int x, int y, int redraw) {
  if (CBaseControl *c = FindControl(id)) c->MoveTo(x, y, redraw);
}

void CBaseWindow::SetControlRect(int id, const RECT &rect, int redraw) {
  if (CBaseControl *c = FindControl(id)) c->SetRect(rect, redraw);
}

// area is where the whole image lies, rect the part to draw, null meaning all of it. With area
// 10,20 to 110,70 and rect 50,0 to 200,40 the part is 50,20 to 110,40, copied from 40,0 in the
// image. Without a dc the window's own is borrowed.
void CBaseWindow::BlitImage(HDC dc, HBITMAP image, const RECT &area, const RECT *rect) const {
  if (!image || !m_hWnd) return;
  RECT part = area;
  if (rect && !IntersectRect(&part, &area, rect)) return;
  HDC own = dc ? nullptr : ::GetDC(m_hWnd);
  HDC target = dc ? dc : own;
  HDC from = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(from, image);
  BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, from, part.left - area.left,
         part.top - area.top, SRCCOPY);
  // The image must be out of the memory context before that is deleted; it belongs to the caller,
  // who may want to select or delete it.
  SelectObject(from, old);
  DeleteDC(from);
  if (own) ::ReleaseDC(m_hWnd, own);
}

// Posted, so the parent handles it later. Id and code are cut to 16 bits each: id 5 with code 2
// gives a wParam of 0x00020005.
void CBaseWindow::PostCommandToParent(int code) {
  if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr)
    PostMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_windowId), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(m_hWnd));
}

// Sent, not posted, so record may live on the caller's stack. The code travels in wParam, where
// WM_NOTIFY usually carries the control id. Without a parent the result is 0.
LRESULT CBaseWindow::SendNotifyToParent(int code, void *record) {
  HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
  return parent ? SendMessageA(parent, WM_NOTIFY, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(record)) : 0;
}

// The edge opposite the dragged one stays put. Dragging the left edge of 100,100 to 400,300 with a
// client of 240x160 and a frame of 16x39 needs a width of 256, so left becomes 144; top and bottom
// stay, as a side edge does not change the height.
RECT CBaseWindow::SizedRect(const RECT &dragged, int edge, SIZE frame, SIZE client) {
  RECT r = dragged;
  const int width = client.cx + frame.cx, height = client.cy + frame.cy;
  if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) r.left = r.right - width;
  else if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT) r.right = r.left + width;
  if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) r.top = r.bottom - height;
  else if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT) r.bottom = r.top + height;
  return r;
}

// Gives the change relative to the current position, not a new position. Top and bottom yield the
// full nMax, which can overshoot, so the receiver has to limit the result. A thumb at 70 with the
// position at 50 gives 20. Kind -1 marks a code that is not handled.
CBaseWindow::ScrollStep CBaseWindow::ScrollStepOf(int code, const SCROLLINFO &info) {
  const int page = static_cast<int>(info.nPage);
  switch (code) {
    case SB_LINEUP: return {-1, kScrollLineUp};
    case SB_LINEDOWN: return {1, kScrollLineDown};
    case SB_PAGEUP: return {-page, kScrollPageUp};
    case SB_PAGEDOWN: return {page, kScrollPageDown};
    case SB_TOP: return {-info.nMax, kScrollTop};
    case SB_BOTTOM: return {info.nMax, kScrollBottom};
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return {info.nTrackPos - info.nPos, kScrollTrack};
    case SB_ENDSCROLL: return {0, kScrollEnd};
  }
  return {0, -1};
}

// Kind 2 makes a size grip, 1 a vertical bar, anything else a horizontal one. The id comes back in
// OnScroll, where 0 stands for the window's own bars.
HWND CBaseWindow::CreateScrollBar(const RECT &rect, int id, int kind) {
  if (!m_hWnd) return nullptr;
  const DWORD style = kind == 2 ? SBS_SIZEGRIP : kind == 1 ? SBS_VERT : SBS_HORZ;
  // A child goes with its parent, so nothing else has to destroy the bar.
  return CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                         rect.right - rect.left, rect.bottom - rect.top, m_hWnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void CBaseWindow::OnMouseLeave() {
  if (m_hoverIndex >= 0 && m_hoverIndex < m_controls.GetSize()) m_controls[m_hoverIndex]->OnMouseLeave();
  m_hoverIndex = -1;
}

// The innermost CBaseWindow under the point gets the wheel, whichever window received the message.
// A child of another kind, such as a scroll bar, ends the search with 0.
int CBaseWindow::OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) {
  HWND child = ChildWindowFromPoint(m_hWnd, pt);
  if (child && child != m_hWnd) {
    if (auto *w = dynamic_cast<CBaseWindow *>(UCWindow::FromHandle(child))) {
      // Each level expects the point in its own client coordinates, so it is converted before
      // going down.
      POINT rel = pt;
      MapWindowPoints(m_hWnd, child, &rel, 1);
      return w->OnMouseWheel(rel, notches, control, shift, alt, vertical);
    }
    return 0;
  }
  const int i = HitControl(pt);
  if (i < 0) return 0;
  m_controls[i]->OnMouseWheel(pt, notches, control, shift, alt, vertical);
  return 1;
}

BOOL CBaseWindow::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                       DWORD) {
  // An error inside a handler is the user's to see; the window itself goes on.
  try {
    // Only the two exception types below are caught. After either one the message counts as
    // unhandled and gets default processing.
    return RouteMessage(hwnd, msg, wParam, lParam, result);
  } catch (UCException &e) {
    e.doAlert(ucwGetMainWnd());
  } catch (std::bad_alloc &) {
    UCAlert a;
    a.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));
    a.doAlert(ucwGetMainWnd());
  }
  return FALSE;
}

// TRUE means that result is the final answer, FALSE that default processing follows. The hint
// container sees messages first and can end the routing.
BOOL CBaseWindow::RouteMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (m_toolHints && hwnd == m_hWnd && m_toolHints->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0))
    return TRUE;
  switch (msg) {
    case WM_SETFOCUS:
      // A window taking the keyboard hides the command help popup; the focus itself goes on as usual.
      if (hwnd == m_hWnd && focusProc()) focusProc()();
      return FALSE;
    // A posted notice has no record, only the control's pointer in lParam, so the control must
    // still exist when the message arrives. The sent form below passes 1 and its record instead.
    case QV_CONTROL_POSTNOTIFY:
      OnControlNotify(reinterpret_cast<CBaseControl *>(lParam), 0, static_cast<int>(wParam), nullptr);
      result = 0;
      return TRUE;
    case QV_CONTROL_SENDNOTIFY: {
      auto *record = reinterpret_cast<CONTROLNOTIFY *>(lParam);
      if (record) OnControlNotify(record->control, 1, record->code, record);
      result = 0;
      return TRUE;
    }
    case WM_PAINT:
      OnPaint();
      result = 0;
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      result = 0;
      return OnLButtonDown(pointOf(lParam), msg == WM_LBUTTONDBLCLK ? 1 : 0) ? TRUE : FALSE;
    case WM_LBUTTONUP: result = 0; return OnLButtonUp(pointOf(lParam)) ? TRUE : FALSE;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      result = 0;
      return OnRButtonDown(pointOf(lParam), msg == WM_RBUTTONDBLCLK ? 1 : 0) ? TRUE : FALSE;
    case WM_RBUTTONUP: result = 0; return OnRButtonUp(pointOf(lParam)) ? TRUE : FALSE;
    case WM_MOUSEMOVE:
      // The system reports a leave only once per request, so WM_MOUSELEAVE clears the flag and the
      // next move asks again. A failed request is retried on the next move too.
      if (!m_tracking) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        m_tracking = TrackMouseEvent(&tme) ? 1 : 0;
      }
      OnMouseMove(pointOf(lParam));
      result = 0;
      return TRUE;
    case WM_MOUSELEAVE:
      m_tracking = 0;
      OnMouseLeave();
      result = 0;
      return TRUE;
    case WM_MOUSEHWHEEL:
      if (!m_horizontalWheel) return DefProc(msg, wParam, lParam, result) ? TRUE : FALSE;
      [[fallthrough]];
    case WM_MOUSEWHEEL: {
      // Three deltas of 40 give no notch, no notch, then one. Division rounds toward zero, so -150
      // gives -1 and carries -30.
      g_wheelCarry += GET_WHEEL_DELTA_WPARAM(wParam);
      const int notches = g_wheelCarry / WHEEL_DELTA;
      g_wheelCarry %= WHEEL_DELTA;
      if (notches == 0) {
        result = 0;
        return TRUE;
      }
      // Wheel messages carry screen coordinates, unlike the button and move messages above.
      POINT pt = pointOf(lParam);
      ::ScreenToClient(m_hWnd, &pt);
      const WORD keys = LOWORD(wParam);
      // The wParam key flags do not include Alt, so its state is read separately.
      OnMouseWheel(pt, notches, (keys & MK_CONTROL) ? 1 : 0, (keys & MK_SHIFT) ? 1 : 0,
                   GetKeyState(VK_MENU) < 0 ? 1 : 0, msg == WM_MOUSEWHEEL ? 1 : 0);
      result = 0;
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // Null when the message comes from the window's own scroll bar, which is then queried
      // through the window.
      HWND bar = reinterpret_cast<HWND>(lParam);
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_ALL;
      if (bar) GetScrollInfo(bar, SB_CTL, &info);
      else GetScrollInfo(m_hWnd, msg == WM_HSCROLL ? SB_HORZ : SB_VERT, &info);
      const ScrollStep step = ScrollStepOf(LOWORD(wParam), info);
      if (step.kind < 0) return FALSE;
      OnScroll(bar ? GetDlgCtrlID(bar) : 0, step.delta, step.kind);
      result = 0;
      return TRUE;
    }
    case WM_SIZING: {
      auto *dragged = reinterpret_cast<RECT *>(lParam);
      if (!dragged) return FALSE;
      RECT outer, inner;
      ::GetWindowRect(m_hWnd, &outer);
      ::GetClientRect(m_hWnd, &inner);
      // A client rectangle starts at 0,0, so its right and bottom are its size. An outer 300x200
      // around a client of 284x161 leaves a frame of 16x39.
      const SIZE frame{outer.right - outer.left - inner.right, outer.bottom - outer.top - inner.bottom};
      SIZE client{dragged->right - dragged->left - frame.cx, dragged->bottom - dragged->top - frame.cy};
      // OnSizing may change client in place; the dragged rectangle is then rebuilt from it.
      OnSizing(client, static_cast<int>(wParam));
      *dragged = SizedRect(*dragged, static_cast<int>(wParam), frame, client);
      result = TRUE;
      return TRUE;
    }
    case WM_SIZE: OnSize(LOWORD(lParam), HIWORD(lParam)); return FALSE;
    case WM_KEYDOWN: OnKeyDown(static_cast<int>(wParam), static_cast<int>(lParam)); return FALSE;
    case WM_KEYUP: OnKeyUp(static_cast<int>(wParam), static_cast<int>(lParam)); return FALSE;
    case WM_SHOWWINDOW: OnShowWindow(wParam ? 1 : 0); return FALSE;
    case WM_ERASEBKGND:
      if (!OnEraseBkgnd(reinterpret_cast<HDC>(wParam))) return FALSE;
      result = 1;
      return TRUE;
    // The handle is still valid at this point, so controls and children can use it while they are
    // taken down.
    case WM_DESTROY:
      OnDestroy();
      return FALSE;
  }
  if (msg >= QV_PADMOTE_STICK_FIRST && msg <= QV_PADMOTE_STICK_LAST) {
    OnPadmoteStick(msg, wParam, lParam);
    return FALSE;
  }
  if (msg >= QV_PADMOTE_BUTTONS_FIRST && msg <= QV_PADMOTE_BUTTONS_LAST) {
    OnPadmoteButtons(msg, wParam, lParam);
    return FALSE;
  }
  return DefProc(msg, wParam, lParam, result) ? TRUE : FALSE;
}

namespace {
// Fills an array with top-level windows and returns how many it wrote. They must come front to
// back, as the first visible one holding the point is taken.
CBaseWindow::DragWindowsProvider g_dragWindows = nullptr;
CDragTracker g_windowDrag;
// The target by its handle, so that a window destroyed between two moves is no target any more.
HWND g_dragTarget = nullptr;

// From the deepest visible child under the point up to the top window: the first drop server whose drop
// area holds the point.
HWND DropWindowIn(HWND top, POINT screen) {
  HWND deepest = top;
  for (;;) {
    // ChildWindowFromPoint wants client coordinates of the window being searched, so the screen
    // point is converted anew at each level.
    POINT client = screen;
    ScreenToClient(deepest, &client);
    HWND child = ChildWindowFromPoint(deepest, client);
    if (!child || child == deepest || !IsWindowVisible(child)) break;
    deepest = child;
  }
  // The climb ends at top, because GetParent on a popup would lead on to its owner.
  for (HWND w = deepest; w; w = w == top ? nullptr : GetParent(w))
    if (DropServerAt(w, screen)) return w;
  return nullptr;
}

// Only the frontmost window at the point is searched. If nothing in it accepts drops the result is
// null, and a window behind it is not tried.
HWND DropWindowUnder(POINT screen) {
  if (!g_dragWindows) {
    HWND under = WindowFromPoint(screen);
    return under ? DropWindowIn(GetAncestor(under, GA_ROOT), screen) : nullptr;
  }
  HWND windows[64];
  const int count = g_dragWindows(windows, 64);
  for (int i = 0; i < count; ++i) {
    RECT r;
    if (!IsWindowVisible(windows[i]) || !GetWindowRect(windows[i], &r) || !PtInRect(&r, screen)) continue;
    return DropWindowIn(windows[i], screen);
  }
  return nullptr;
}
}  // namespace

void CBaseWindow::SetDragWindowsProvider(DragWindowsProvider provider) { g_dragWindows = provider; }

int CBaseWindow::SendDragEvent(int kind, POINT screen, int dropped, void *data, void *source) {
  // If the remembered handle no longer leads to the tracker's current server, that server is
  // forgotten before the new offer is made.
  if (g_windowDrag.GetCurrent() && g_windowDrag.GetCurrent() != DropServerFromWindow(g_dragTarget))
    g_windowDrag.Forget(g_windowDrag.GetCurrent());
  const HWND target = DropWindowUnder(screen);
  // A drop ends the drag, so no target is remembered, while the offer below still goes to the one
  // just found. The offer is made even when no window takes the point.
  g_dragTarget = dropped ? nullptr : target;
  return g_windowDrag.Offer(DropServerFromWindow(target), kind, UCPoint(screen.x, screen.y), dropped, data, source);
}
