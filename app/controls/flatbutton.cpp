/*
 * Runs an owner-drawn button on top of the system BUTTON class and holds the pictures, captions
 * and tip texts it can show. The per-entry setters reach their slot through SetEntry, and SetValue
 * picks the slot that is drawn. Messages, including those the parent reflects back, arrive in
 * ProcessWindowMessage, which hands drawing to Paint, presses to OnLButtonDown and finished clicks
 * to OnClicked. Paint reads the shared state (style bits, check, hot flag, current entry), so a
 * setter changes a field and at most invalidates. Auto-repeat runs on a detached thread that is
 * given the window handle and not the object.
 */
#include "app/controls/flatbutton.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "app/controls/basecontrol.h"
#include "app/controls/buttonpopuplist.h"
#include "app/controls/colorpicker.h"
#include "app/controls/popupslider.h"
#include "common/dialog/ucwtheme.h"
#include "common/window/ucbuttonicon.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ultext.h"

namespace {

// Names the one tool this button registers with its tip; adding, removing and resizing that tool
// must all use the same id.
constexpr UINT kToolId = 1000;
// Atomic because each auto-repeat thread reads it while SetAutoRepeatPoll may be changing it on
// another thread.
std::atomic<int> g_repeatPoll{5};

int widthOf(const RECT &r) { return r.right - r.left; }
int heightOf(const RECT &r) { return r.bottom - r.top; }

// Builds the WM_COMMAND a standard button would send: control id in the low word, notification
// code in the high word, button handle in lParam. SendMessage returns only after the parent has
// handled it, so the button may already be destroyed when this comes back. A button with no parent
// sends nothing.
void sendCommand(HWND button, WORD code) {
  if (HWND parent = GetParent(button))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(button)), code),
                 reinterpret_cast<LPARAM>(button));
}

}  // namespace

// --- entries ---

UCWFBResource::~UCWFBResource() {
  DeleteBitmaps();
  m_caption.Empty();
  m_toolTip.Empty();
}

// The handle is cleared as well as deleted, since a null m_disabledImage is what makes DrawImage
// build a new grey picture.
void UCWFBResource::DeleteDisabledBitmap() {
  if (m_disabledImage) DeleteObject(m_disabledImage);
  m_disabledImage = nullptr;
}

// The grey picture goes too, because it was derived from the picture being dropped.
void UCWFBResource::DeleteBitmaps() {
  if (m_image) DeleteObject(m_image);
  m_image = nullptr;
  DeleteDisabledBitmap();
}

// Makes deep copies, as each entry deletes its own bitmaps. The old bitmaps go first, so other
// must be a different object; operator= checks for that, a direct call does not. A grey picture
// that was never built stays null here and is made at the first disabled draw.
void UCWFBResource::Assign(const UCWFBResource &other) {
  DeleteBitmaps();
  if (other.m_image) m_image = CopyBitmap(other.m_image);
  if (other.m_disabledImage) m_disabledImage = CopyBitmap(other.m_disabledImage);
  m_caption = other.m_caption;
  m_toolTip = other.m_toolTip;
  m_twoFrames = other.m_twoFrames;
  m_frameWidth = other.m_frameWidth;
  m_frameHeight = other.m_frameHeight;
  m_mask = other.m_mask;
  m_alpha = other.m_alpha;
}

// With twoFrames the source holds two pictures side by side, the right one for the hot look: a
// 32-pixel-wide bitmap gives frames of 16. A null source leaves no picture and a frame size of 0.
// The mask is the colour that is left undrawn.
void UCWFBResource::SetBitmap(HBITMAP source, int twoFrames, COLORREF mask) {
  DeleteBitmaps();
  BITMAP bm{};
  if (source) GetObjectA(source, sizeof bm, &bm);
  m_image = CopyBitmap(source);
  m_frameWidth = twoFrames ? bm.bmWidth / 2 : bm.bmWidth;
  m_frameHeight = bm.bmHeight;
  m_twoFrames = twoFrames ? 1 : 0;
  m_mask = mask;
  m_alpha = 0;
}

// The copy holds just the cut-out part, so drawing later starts at 0,0 and not at left,top. For
// left 16 and width 16 the rectangle spans 16 to 32 and the stored frame is 16 wide.
void UCWFBResource::SetBitmapRect(HBITMAP source, int left, int top, int width, int height, COLORREF mask) {
  DeleteBitmaps();
  m_image = CopyBitmapRect(source, RECT{left, top, left + width, top + height});
  m_frameWidth = width;
  m_frameHeight = height;
  m_twoFrames = 0;
  m_mask = mask;
  m_alpha = 0;
}

// Turns the icon into a bitmap and marks it for per-pixel alpha, which sends DrawImage to
// AlphaBlend instead of the mask colour. The frame size comes from the icon's colour bitmap and
// stays 0 if there is none.
void UCWFBResource::SetIcon(HICON icon) {
  DeleteBitmaps();
  ICONINFO ii{};
  m_frameWidth = m_frameHeight = 0;
  if (icon && GetIconInfo(icon, &ii)) {
    BITMAP bm{};
    if (ii.hbmColor && GetObjectA(ii.hbmColor, sizeof bm, &bm)) {
      m_frameWidth = bm.bmWidth;
      m_frameHeight = bm.bmHeight;
    }
    // GetIconInfo creates both bitmaps for the caller, so they must be deleted here or each call
    // would leak two GDI objects.
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
  }
  m_image = ucwCreateBitmapFromIcon(icon);
  m_twoFrames = 0;
  m_alpha = 1;
}

void UCWFBResource::UpdateDisabledBitmap() {
  DeleteDisabledBitmap();
  m_disabledImage = MakeDisabledBitmap(m_image);
}

// The leading :: picks the free function; without it the name would resolve to this method.
HBITMAP UCWFBResource::MakeDisabledBitmap(HBITMAP source) const { return ::MakeDisabledBitmap(source, m_alpha, m_mask); }

// Returns a new bitmap that the caller must delete, or null when the source is null or is not a
// bitmap.
HBITMAP UCWFBResource::CopyBitmap(HBITMAP source) {
  BITMAP bm{};
  if (!source || !GetObjectA(source, sizeof bm, &bm)) return nullptr;
  return ulwCopyBitmapRect(nullptr, source, 0, 0, bm.bmWidth, bm.bmHeight);
}

HBITMAP UCWFBResource::CopyBitmapRect(HBITMAP source, const RECT &rect) {
  return ulwCopyBitmapRect(nullptr, source, rect.left, rect.top, widthOf(rect), heightOf(rect));
}

// --- the button ---

UCWFlatButton::UCWFlatButton(uint32_t style)
    : m_style(style & UCWFB_IMAGETOP ? style : style | UCWFB_IMAGELEFT),
      m_toolTipOwner(ucwGetMainWnd()),
      m_hotText(GetSysColor(COLOR_BTNTEXT)),
      m_hotFace(GetSysColor(COLOR_BTNFACE)),
      m_text(GetSysColor(COLOR_BTNTEXT)),
      m_face(GetSysColor(COLOR_BTNFACE)),
      m_frame(GetSysColor(COLOR_3DDKSHADOW)) {}

// The popup list and colour picker were created by this button and are deleted with it. The slider
// passed to SetPopup is not, so it remains the caller's to free.
UCWFlatButton::~UCWFlatButton() {
  FreeBackgroundCache();
  m_entries.AllDelete();
  delete m_popupList;
  delete m_colorPicker;
  m_toolTip.DestroyTip();
}

// Values of 0 or less become 1, so the repeat thread sleeps between its polls and does not spin.
void UCWFlatButton::SetAutoRepeatPoll(int ms) { g_repeatPoll = ms > 0 ? ms : 1; }

// Prepares a newly attached window: sets the button style that Paint depends on, then makes the
// tip window if there is none and registers the client area as its tool.
void UCWFlatButton::OnAttach() {
  const LONG style = GetWindowLongA(m_hWnd, GWL_STYLE);
  // The type bits are cleared before the new ones are set because they hold one number, not
  // separate flags; or-ing onto an old type could produce a third one.
  if ((style & 0x400B) != 0x400B) SetWindowLongA(m_hWnd, GWL_STYLE, (style & ~BS_TYPEMASK) | 0x400B);
  if (!HWND(m_toolTip) || !IsWindow(HWND(m_toolTip))) m_toolTip.Create(m_hWnd, TTS_ALWAYSTIP);
  // A tip window kept from an earlier attach may still hold the tool, so it is removed first to
  // avoid a double registration.
  if (m_toolTip.GetToolCount() > 0) m_toolTip.DelTool(m_hWnd, kToolId);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // The callback text makes the tip ask for its words each time through TTN_GETDISPINFO, so a
  // change of entry or colour shows without registering again.
  m_toolTip.AddTool(m_hWnd, LPSTR_TEXTCALLBACKA, &client, kToolId);
}

UCWFBResource *UCWFlatButton::GetEntry(int index) const {
  _RESOURCEINFO *slot = m_entries.GetAt(index);
  return slot ? slot->resource : nullptr;
}

// Finds the slot for an index or appends an empty one. An index outside the list is not kept as a
// position: with 3 entries, both -1 and 7 create entry 3. Returns 0 with slot null when memory
// runs out.
int UCWFlatButton::SetEntry(int index, _RESOURCEINFO *&slot) {
  if (index >= 0 && index < m_entries.GetSize()) {
    slot = m_entries[index];
    return 1;
  }
  slot = new (std::nothrow) _RESOURCEINFO;
  if (!slot) return 0;
  slot->resource = new (std::nothrow) UCWFBResource;
  // The slot owns the resource made here, so deleting the slot, as the failure path below does,
  // frees both.
  slot->owned = 1;
  if (!slot->resource) {
    delete slot;
    slot = nullptr;
    return 0;
  }
  try {
    m_entries.Add(slot);
  } catch (...) {
    delete slot;
    slot = nullptr;
    return 0;
  }
  return 1;
}

int UCWFlatButton::SetText(const char *text, int index) {
  _RESOURCEINFO *slot;
  if (!SetEntry(index, slot)) return 0;
  slot->resource->m_caption = text ? text : "";
  return 1;
}

// The text belongs to one entry, but owner and activate apply to the whole button, so the last
// call decides them. A null owner selects the main window. A line feed in the text splits it as
// GetToolTipDisplayText describes.
int UCWFlatButton::SetToolTip(const char *text, int index, HWND owner, int activate) {
  _RESOURCEINFO *slot;
  if (!SetEntry(index, slot)) return 0;
  slot->resource->m_toolTip = text ? text : "";
  m_toolTipOwner = owner ? owner : ucwGetMainWnd();
  if (HWND(m_toolTip)) m_toolTip.Activate(activate);
  return 1;
}

int UCWFlatButton::SetBitmap(HBITMAP bitmap, int index, int twoFrames, COLORREF mask) {
  _RESOURCEINFO *slot;
  if (!SetEntry(index, slot)) return 0;
  slot->resource->SetBitmap(bitmap, twoFrames, mask);
  return 1;
}

int UCWFlatButton::SetBitmapRect(HBITMAP bitmap, int left, int top, int width, int height, int index,
                                 COLORREF mask) {
  _RESOURCEINFO *slot;
  if (!SetEntry(index, slot)) return 0;
  slot->resource->SetBitmapRect(bitmap, left, top, width, height, mask);
  return 1;
}

int UCWFlatButton::SetIcon(HICON icon, int index) {
  _RESOURCEINFO *slot;
  if (!SetEntry(index, slot)) return 0;
  slot->resource->SetIcon(icon);
  return 1;
}

// SetBitmap stores a copy, so the loaded bitmap is deleted whether or not that succeeded. A null
// module means the one ucwWindowModule finds for this window.
int UCWFlatButton::LoadBitmap(int id, int index, int twoFrames, COLORREF mask, HINSTANCE module) {
  HBITMAP loaded = ulwOpenResourceDDB(ucwGetMainWnd(), module ? module : ucwWindowModule(m_hWnd, m_hModule), id);
  if (!loaded) return 0;
  const int done = SetBitmap(loaded, index, twoFrames, mask);
  DeleteObject(loaded);
  return done;
}

// The entry keeps a bitmap made from the icon and not the icon itself, which is why the icon can
// be destroyed at once.
int UCWFlatButton::LoadIcon(int id, int index, HINSTANCE module) {
  HICON icon = ulLoadButtonIconResource(module ? module : ucwWindowModule(m_hWnd, m_hModule), id);
  if (!icon) return 0;
  const int done = SetIcon(icon, index);
  DestroyIcon(icon);
  return done;
}

// Installs a caller's resource in place of an entry, or appends it when the index is out of range.
// With owned set, the button deletes the resource along with its slot; otherwise the caller must
// keep it alive while the button uses it.
int UCWFlatButton::SetResource(UCWFBResource *resource, int index, HWND owner, int activate, int owned) {
  auto *slot = new (std::nothrow) _RESOURCEINFO;
  if (!slot) return 0;
  slot->resource = resource;
  slot->owned = owned ? 1 : 0;
  if (index >= 0 && index < m_entries.GetSize()) {
    // Deleting the old slot also deletes its resource if that one was owned, so pointers from
    // GetEntry for this index may be dangling afterwards.
    delete m_entries[index];
    m_entries[index] = slot;
  } else {
    try {
      m_entries.Add(slot);
    } catch (...) {
      // Ownership is given back before the slot is deleted, so on failure the resource still
      // belongs to the caller.
      slot->owned = 0;
      delete slot;
      return 0;
    }
  }
  m_toolTipOwner = owner ? owner : ucwGetMainWnd();
  if (HWND(m_toolTip)) m_toolTip.Activate(activate);
  return 1;
}

void UCWFlatButton::InvalidateButton() {
  // No background erase is requested, since Paint covers the whole area from its own bitmap and an
  // erase would flicker.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int UCWFlatButton::SetValue(int index, int repaint) {
  const int previous = m_current;
  m_current = index;
  if (repaint) InvalidateButton();
  return previous;
}

// Does nothing without the toggle bit. Unlike BM_SETCHECK, which accepts 0 and 1, the state is
// stored as given.
void UCWFlatButton::SetCheck(int state, int repaint) {
  if (!(m_style & UCWFB_TOGGLE) || m_check == state) return;
  m_check = state;
  if (repaint) InvalidateButton();
}

// Returns the new colour, whereas SetTextColor and SetHotTextColor return the one they replaced.
COLORREF UCWFlatButton::SetColor(COLORREF colour, int repaint) {
  m_swatch = colour;
  if (repaint) InvalidateButton();
  return colour;
}

// Sets the arrow bit too, so Paint draws an arrow where the image and caption would be. Nothing is
// repainted here.
void UCWFlatButton::SetPopup(UCWPopupSlider *slider) {
  m_popupSlider = slider;
  m_style |= UCWFB_POPUPSLIDER | UCWFB_ARROW;
}

// Returns the style that was in force before. An image position is always present: without
// UCWFB_IMAGETOP, UCWFB_IMAGELEFT is added, so 0x1 becomes 0x10000001.
uint32_t UCWFlatButton::SetStyle(uint32_t style, int repaint) {
  const uint32_t previous = m_style;
  if (!(style & UCWFB_IMAGETOP)) style |= UCWFB_IMAGELEFT;
  if (style == previous) return previous;
  m_style = style;
  // The saved parent picture is of use to transparent drawing alone; dropping it here makes a
  // later switch back take a fresh one.
  if ((previous & UCWFB_TRANSPARENT) && !(style & UCWFB_TRANSPARENT)) FreeBackgroundCache();
  if (repaint) InvalidateButton();
  return previous;
}

// To move the image to the top, remove UCWFB_IMAGELEFT and add UCWFB_IMAGETOP together, because
// DrawImage tests the left bit first and it wins when both are set.
uint32_t UCWFlatButton::ModifyStyle(uint32_t remove, uint32_t add, int repaint) {
  return SetStyle((m_style & ~remove) | add, repaint);
}

COLORREF UCWFlatButton::SetHotTextColor(COLORREF colour, int repaint) {
  const COLORREF previous = m_hotText;
  m_hotText = colour;
  // Clearing the flag stops Paint from asking for the system colour, so the chosen one also
  // survives a change of system colours.
  m_sysHotText = 0;
  if (repaint) InvalidateButton();
  return previous;
}

COLORREF UCWFlatButton::SetTextColor(COLORREF colour, int repaint) {
  const COLORREF previous = m_text;
  m_text = colour;
  m_sysText = 0;
  if (repaint) InvalidateButton();
  return previous;
}

// One entry gives nothing to choose from, so the style bit counts only from two entries up.
int UCWFlatButton::HasPopupList() { return (m_style & UCWFB_POPUPLIST) && m_entries.GetSize() > 1; }

void UCWFlatButton::OpenPopupList() {
  // The list object is made on first use and kept for later openings; just its window is created
  // each time.
  if (!m_popupList) m_popupList = new UCWButtonPopupList;
  m_popupList->SetOwner(this);
  if (m_popupList->Create(m_hWnd, WS_POPUP | WS_DLGFRAME, 0, 0, "", CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT))
    ::ShowWindow(HWND(*m_popupList), SW_SHOW);
}

int UCWFlatButton::OpenColorPicker() {
  if (!m_colorPicker) m_colorPicker = new UCWColorPicker(0, 0, 0);
  m_colorPicker->Popup(this);
  return 1;
}

// Also works when nothing is cached. The DC's first bitmap is selected back before anything is
// deleted, because GDI does not delete a bitmap that is still selected into a DC.
void UCWFlatButton::FreeBackgroundCache() {
  if (m_cacheDC) {
    SelectObject(m_cacheDC, m_cacheOld);
    DeleteDC(m_cacheDC);
  }
  if (m_cacheBitmap) DeleteObject(m_cacheBitmap);
  m_cacheDC = nullptr;
  m_cacheBitmap = nullptr;
  m_cacheOld = nullptr;
}

// --- messages ---

BOOL UCWFlatButton::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD) {
  if (hwnd != m_hWnd) return FALSE;
  switch (msg) {
    case WM_DRAWITEM + UCW_REFLECT_BASE: {
      auto *d = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
      Paint(d->hDC, &d->rcItem, (d->itemState & ODS_SELECTED) != 0, (d->itemState & ODS_DISABLED) != 0,
            (d->itemState & ODS_FOCUS) != 0);
      result = TRUE;
      return TRUE;
    }
    case WM_COMMAND + UCW_REFLECT_BASE:
      // A high word of 0 is BN_CLICKED; other notifications go to the default handler.
      if (HIWORD(wParam) != 0) return DefaultReflectionHandler(hwnd, msg, wParam, lParam, result);
      if (reinterpret_cast<HWND>(lParam) == m_hWnd) OnClicked();
      result = 0;
      return TRUE;
    case WM_CTLCOLORBTN + UCW_REFLECT_BASE:
      // The hollow brush keeps the system from filling the background before Paint runs.
      result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      return TRUE;
    case BM_GETCHECK:
      if (!(m_style & UCWFB_TOGGLE)) return FALSE;
      result = m_check;
      return TRUE;
    case BM_SETCHECK:
      if (!(m_style & UCWFB_TOGGLE)) return FALSE;
      if (wParam <= 1) {
        m_check = static_cast<int32_t>(wParam);
        InvalidateButton();
      }
      result = 0;
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnLButtonDown(msg == WM_LBUTTONDBLCLK, lParam);
      result = 0;
      return TRUE;
    case WM_RBUTTONDOWN:
      result = CallPreviousProc(msg, wParam, lParam);
      if (HasPopupList()) OpenPopupList();
      return TRUE;
    case WM_MOUSEMOVE: {
      result = CallPreviousProc(msg, wParam, lParam);
      if (!m_hWnd || !IsWindowEnabled(m_hWnd)) return TRUE;
      // TME_LEAVE reports once and is then used up, so it is requested again on each entry, when
      // the hot flag is still 0.
      if (!m_hot) {
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        InvalidateButton();
      }
      if (HWND(m_toolTip)) m_toolTip.RelayMouseMove(m_hWnd, wParam, lParam);
      m_hot = 1;
      return TRUE;
    }
    case WM_MOUSELEAVE: {
      m_hot = 0;
      if (HWND(m_toolTip)) m_toolTip.RelayPointer(m_hWnd);
      if (IsWindowEnabled(m_hWnd)) InvalidateButton();
      result = 0;
      return TRUE;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateButton();
      result = CallPreviousProc(msg, wParam, lParam);
      return TRUE;
    case WM_SIZE: {
      RECT client;
      ::GetClientRect(m_hWnd, &client);
      // The tool rectangle was fixed when the tool was added, so it must follow each size change
      // or the tip would answer for the old area.
      if (HWND(m_toolTip)) m_toolTip.NewToolRect(m_hWnd, kToolId, client);
      result = CallPreviousProc(msg, wParam, lParam);
      return TRUE;
    }
    case WM_SYSCOLORCHANGE:
      // Grey pictures are discarded and rebuilt by DrawImage when next needed.
      for (int i = 0; i < m_entries.GetSize(); ++i)
        if (m_entries[i]->resource) m_entries[i]->resource->DeleteDisabledBitmap();
      ::UpdateWindow(m_hWnd);
      result = 0;
      return TRUE;
    case WM_DESTROY:
      m_toolTip.DestroyTip();
      result = CallPreviousProc(msg, wParam, lParam);
      return TRUE;
    case WM_NOTIFY: {
      auto *h = reinterpret_cast<NMHDR *>(lParam);
      // Notifications from windows other than the button's own tip are left unhandled.
      if (!h || !HWND(m_toolTip) || h->hwndFrom != HWND(m_toolTip)) return FALSE;
      result = 0;
      if (h->code == TTN_GETDISPINFO)
        OnToolTipNeedText(reinterpret_cast<NMTTDISPINFOA *>(lParam));
      else if (h->code == TTN_POP && m_toolTipOwner)
        SendMessageA(m_toolTipOwner, QV_STATUS_CLEARHELP, reinterpret_cast<WPARAM>(m_hWnd), 0);
      return TRUE;
    }
  }
  return DefaultReflectionHandler(hwnd, msg, wParam, lParam, result);
}

// Acts on a finished click; the first matching style wins, so a toggle button never opens a picker
// or slider here. A short press on a slider button ends up here after release and opens the slider
// with 0, while OnLButtonDown passes 1 for a held press.
void UCWFlatButton::OnClicked() {
  if (m_style & UCWFB_TOGGLE) {
    m_check = !m_check;
    InvalidateButton();
  } else if (m_style & UCWFB_COLOR) {
    OpenColorPicker();
  } else if ((m_style & UCWFB_POPUPSLIDER) && m_popupSlider && !(HWND(*m_popupSlider) && IsWindow(HWND(*m_popupSlider)))) {
    m_popupSlider->Show(GetParent(m_hWnd), 0);
  }
}

// Blocks the calling thread without handling messages, so what must be visible meanwhile has to be
// painted first.
int UCWFlatButton::HoldPrimary() {
  const DWORD start = GetTickCount();
  while (IsPrimaryButtonDown()) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x10
    // gives 0x110, or 272 ms.
    if (GetTickCount() - start >= 500) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

// Auto-repeat takes over the press entirely and bypasses the standard button; otherwise the
// standard button sees the press first, and then a slider or list may open, at once or after a 500
// ms hold.
void UCWFlatButton::OnLButtonDown(int doubleClick, LPARAM lParam) {
  // The handle is kept in a local because the commands sent below can destroy or detach the
  // window.
  HWND self = m_hWnd;
  if (m_style & UCWFB_AUTOREPEAT) {
    sendCommand(self, BN_CLICKED);
    if (!IsWindow(self)) return;
    // The standard button was never told of this press and would not show it, so the pressed look
    // is drawn directly.
    Paint(nullptr, nullptr, 1, 0, GetFocus() == self);
    // The delays count from the press, not from whenever the thread gets going.
    std::thread(AutoRepeatProc, self, GetTickCount()).detach();
    return;
  }
  // A double click is passed on as a plain press, so a fast second click pushes the button like
  // the first.
  CallPreviousProc(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
  if (doubleClick) sendCommand(self, BN_DOUBLECLICKED);
  if (!IsWindow(self) || m_hWnd != self) return;
  // A held press leaves the standard button, so that the release belongs to what opened.
  const auto leaveButton = [self] {
    SendMessageA(self, BM_SETSTATE, 0, 0);
    if (GetCapture() == self) ReleaseCapture();
  };
  if (m_style & UCWFB_POPUPSLIDER) {
    // The pressed look must reach the screen now, as HoldPrimary may block for half a second.
    InvalidateButton();
    ::UpdateWindow(self);
    if (!(m_style & UCWFB_OPENATONCE) && !HoldPrimary()) return;
    if (!m_popupSlider || (HWND(*m_popupSlider) && IsWindow(HWND(*m_popupSlider)))) return;
    leaveButton();
    m_popupSlider->Show(GetParent(self), 1);
  } else if (HasPopupList()) {
    if (!(m_style & UCWFB_OPENATONCE) && !HoldPrimary()) return;
    leaveButton();
    OpenPopupList();
  }
}

// Sends repeated clicks from the worker thread until the mouse button is up: the first after 500
// ms, later ones 100 ms apart. A press at tick 1000 repeats at the first poll from 1500 on. The
// parent handles each click on its own thread while this one waits.
void UCWFlatButton::AutoRepeatProc(HWND button, DWORD pressed) {
  DWORD last = pressed;
  DWORD delay = 500;
  while (IsPrimaryButtonDown()) {
    const DWORD now = GetTickCount();
    if (now - last >= delay) {
      sendCommand(button, BN_CLICKED);
      // Uses the time taken before the click was sent, so a handler that ran 150 ms is followed by
      // the next click at the next poll, and missed ones do not pile up.
      last = now;
      delay = 100;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(g_repeatPoll.load()));
  }
  sendCommand(button, UCWFB_NOTIFY_REPEATEND);
  ::InvalidateRect(button, nullptr, FALSE);
}

// Builds the tip from the current entry. Text stored as "Opens a file\nOpen" shows "[Open]" with
// "Opens a file" below it; text without a line feed is shown as it is. Colour buttons add their
// values at the end.
void UCWFlatButton::GetToolTipDisplayText(UCString &text) {
  text.Empty();
  UCWFBResource *entry = GetEntry(m_current);
  if (entry && !entry->m_toolTip.IsEmpty()) {
    const char *all = entry->m_toolTip;
    const char *lf = std::strchr(all, '\n');
    UCString first, second;
    if (lf) {
      first = "[";
      first += lf + 1;
      first += "]";
      second = UCString(all).Mid(0, static_cast<int>(lf - all));
    } else {
      first = all;
    }
    if (HWND(m_toolTip)) {
      int w = m_toolTip.GetTextWidth(first);
      if (!second.IsEmpty()) w = std::max(w, m_toolTip.GetTextWidth(second));
      // A tooltip breaks lines only once it has a maximum width, and the wider of the two lines
      // keeps either from wrapping.
      m_toolTip.SetMaxTipWidth(w);
    }
    text = first;
    // The second line is left out whole when both together reach 79 bytes; 6 and 12 bytes make 18,
    // so both are shown.
    if (!second.IsEmpty() && first.GetLength() + second.GetLength() < 79) {
      text += "\r\n";
      text += second;
    }
  }
  if (m_style & UCWFB_COLOR) {
    // Red sits in the lowest byte of a COLORREF, so 0x0000FF reads "R:255 G:0 B:0".
    char values[48];
    std::snprintf(values, sizeof values, "R:%d G:%d B:%d", GetRValue(m_swatch), GetGValue(m_swatch),
                  GetBValue(m_swatch));
    if (!text.IsEmpty()) text += " ";
    text += values;
  }
}

void UCWFlatButton::OnToolTipNeedText(NMTTDISPINFOA *info) {
  UCString text;
  GetToolTipDisplayText(text);
  if (text.IsEmpty()) return;
  // At most 79 bytes, never half a double-byte character.
  const char *s = text;
  // szText has 80 bytes including the terminator. A double-byte character starting at offset 78
  // would end at 80, so the copy stops at 78. A lead byte directly before the terminator counts as
  // one, which keeps the loop from stepping over the end.
  int n = 0;
  while (s[n]) {
    const int step = ulIsCP932LeadByte(static_cast<unsigned char>(s[n])) && s[n + 1] ? 2 : 1;
    if (n + step > 79) break;
    n += step;
  }
  std::memcpy(info->szText, s, static_cast<size_t>(n));
  info->szText[n] = 0;
  info->lpszText = info->szText;
}

// --- drawing ---

void UCWFlatButton::Paint(HDC target, const RECT *rect, int pressed, int disabled, int focused) {
  HDC own = nullptr;
  // A null target means drawing outside WM_DRAWITEM, as the auto-repeat press does; the DC fetched
  // here is released at the end.
  if (!target) target = own = GetDC(m_hWnd);
  if (!target) return;
  RECT area;
  if (rect)
    area = *rect;
  else
    ::GetClientRect(m_hWnd, &area);
  RECT box;
  // Just the clipped part is composed and copied. The full area is used for the method's own DC or
  // when there is no usable clip box.
  if (own || GetClipBox(target, &box) == NULLREGION || widthOf(box) <= 0) box = area;
  HDC dc = CreateCompatibleDC(target);
  HBITMAP image = CreateCompatibleBitmap(target, std::max(1, widthOf(box)), std::max(1, heightOf(box)));
  HGDIOBJ oldImage = SelectObject(dc, image);
  // Shifts the origin so the drawing methods can keep using the target's coordinates: with a clip
  // box starting at x 10, a point at 10 lands in column 0 of the bitmap.
  SetViewportOrgEx(dc, -box.left, -box.top, nullptr);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));

  POINT cursor;
  ::GetCursorPos(&cursor);
  // The flag alone can be out of date, so the cursor must also be over this window. A focused
  // tab-stop button counts as hot as well, which gives keyboard users the same look.
  int hot = WindowFromPoint(cursor) == m_hWnd && m_hot;
  if (focused && (GetWindowLongA(m_hWnd, GWL_STYLE) & WS_TABSTOP)) hot = 1;
  const COLORREF face = hot ? (m_sysHotFace ? GetSysColor(COLOR_BTNFACE) : m_hotFace)
                            : (m_sysFace ? GetSysColor(COLOR_BTNFACE) : m_face);
  UCGdi gdi(dc);
  if (m_style & UCWFB_TRANSPARENT)
    DrawParentBackground(dc, area);
  else if ((m_style & UCWFB_TOGGLE) && m_check && !hot)
    DrawCheckedBackground(dc, area);
  else
    gdi.RectFill(area, face);
  // Visual styles are not on this system: the classic edges only.
  if (m_style & UCWFB_TOGGLE)
    DrawButtonFrame(&gdi, area, pressed, m_check, hot);
  else if (hot)
    DrawButtonFrame(&gdi, area, pressed, 0, 1);
  // The swatch takes precedence over the arrow, and either one replaces image and caption.
  if (m_style & UCWFB_COLOR) {
    DrawColorSwatch(dc, area, pressed, disabled);
  } else if (m_style & UCWFB_ARROW) {
    DrawArrow(dc, area, pressed, disabled, 0);
  } else {
    RECT caption = area;
    // DrawImage must run first, as it shrinks caption to the space left beside or below the
    // picture.
    DrawImage(dc, area, caption, hot, pressed, disabled);
    DrawCaption(dc, caption, hot, pressed, disabled);
  }
  if (HasPopupList()) DrawArrow(dc, area, pressed, disabled, 1);
  if ((m_style & UCWFB_FRAME) && !hot) {
    HBRUSH frame = CreateSolidBrush(m_frame);
    FrameRect(dc, &area, frame);
    DeleteObject(frame);
  }
  gdi.Detach();
  SelectObject(dc, oldFont);
  // The origin has to be back at 0 before the copy, because BitBlt reads its source position in
  // the DC's shifted coordinates.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  BitBlt(target, box.left, box.top, widthOf(box), heightOf(box), dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldImage);
  DeleteObject(image);
  DeleteDC(dc);
  if (own) ReleaseDC(m_hWnd, own);
}

// Copies what the parent shows behind the button into a cache on the first call and draws from it
// afterwards, until FreeBackgroundCache runs.
void UCWFlatButton::DrawParentBackground(HDC dc, const RECT &area) {
  const int w = widthOf(area), h = heightOf(area);
  if (!m_cacheBitmap) {
    HWND parent = GetParent(m_hWnd);
    HDC from = GetDC(parent);
    m_cacheDC = CreateCompatibleDC(from);
    m_cacheBitmap = CreateCompatibleBitmap(from, std::max(1, w), std::max(1, h));
    m_cacheOld = SelectObject(m_cacheDC, m_cacheBitmap);
    POINT origin{area.left, area.top};
    // The parent's DC counts from the parent's client corner, so the button's position is
    // converted before copying.
    MapWindowPoints(m_hWnd, parent, &origin, 1);
    BitBlt(m_cacheDC, 0, 0, w, h, from, origin.x, origin.y, SRCCOPY);
    ReleaseDC(parent, from);
  }
  BitBlt(dc, area.left, area.top, w, h, m_cacheDC, 0, 0, SRCCOPY);
}

void UCWFlatButton::DrawCheckedBackground(HDC dc, const RECT &area) { FillDither(dc, area); }

void UCWFlatButton::DrawColorSwatch(HDC dc, const RECT &area, int pressed, int disabled) {
  // A 20 by 20 button gets a swatch from 3 to 17 on both axes.
  RECT r{area.left + 3, area.top + 3, area.right - 3, area.bottom - 3};
  const auto outline = [dc](const RECT &box, COLORREF pen, HBRUSH fill) {
    HPEN p = CreatePen(PS_INSIDEFRAME, 1, pen);
    HGDIOBJ oldPen = SelectObject(dc, p), oldBrush = SelectObject(dc, fill);
    Rectangle(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(p);
  };
  if (!disabled) {
    if (pressed) OffsetRect(&r, 1, 1);
    // The top byte is masked off because in a COLORREF it would select a palette form of colour
    // instead of plain RGB.
    HBRUSH fill = CreateSolidBrush(m_swatch & 0xFFFFFF);
    outline(r, GetSysColor(COLOR_BTNSHADOW), fill);
    DeleteObject(fill);
  } else {
    HBRUSH none = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    // Disabled, the swatch is an etched outline without its colour: the light frame goes one pixel
    // down and right, and the dark one is drawn over it.
    RECT moved = r;
    OffsetRect(&moved, 1, 1);
    outline(moved, GetSysColor(COLOR_BTNHIGHLIGHT), none);
    outline(r, GetSysColor(COLOR_BTNSHADOW), none);
  }
}

// Draws the current entry's picture and takes its space out of caption. Without a picture it
// returns early and caption keeps the full area.
void UCWFlatButton::DrawImage(HDC dc, const RECT &area, RECT &caption, int hot, int pressed, int disabled) {
  _RESOURCEINFO *slot = m_entries.GetAt(m_current);
  UCWFBResource *entry = slot ? slot->resource : nullptr;
  if (!entry || !entry->m_image) return;
  RECT src = slot->source;
  // A rectangle set in the slot takes priority, and then the hot frame is not used. An empty one
  // selects a frame: 16 pixels wide and hot reads columns 16 to 32.
  if (IsRectEmpty(&src)) {
    const int x = entry->m_twoFrames && hot ? entry->m_frameWidth : 0;
    src = RECT{x, 0, x + entry->m_frameWidth, entry->m_frameHeight};
  }
  const int w = widthOf(src), h = heightOf(src);
  UCString text;
  if (entry) text = entry->m_caption;
  int x, y;
  if (m_style & UCWFB_IMAGELEFT) {
    if (text.IsEmpty()) {
      x = area.left + (widthOf(area) - w) / 2;
    } else {
      x = area.left + 3;
      // With a 16-pixel picture and an area starting at 0, the picture sits at 3 and the caption
      // area begins at 19.
      caption.left += w + 3;
    }
    y = area.top + (heightOf(area) - h) / 2;
  } else {
    x = area.left + (widthOf(area) - w) / 2;
    if (text.IsEmpty()) {
      y = area.top + (heightOf(area) - h) / 2;
    } else {
      y = area.top + 3;
      caption.top += h + 3;
    }
  }
  // The same one-pixel shift is used for caption, arrow and picture, so they move together when
  // pressed or checked.
  if (pressed || m_check) ++x, ++y;
  HDC from = CreateCompatibleDC(dc);
  if (disabled) {
    // The grey picture is built at the first disabled draw and kept in the entry for later ones.
    if (!entry->m_disabledImage) entry->UpdateDisabledBitmap();
    // Without a grey image the normal one is drawn.
    HGDIOBJ old = SelectObject(from, entry->m_disabledImage ? entry->m_disabledImage : entry->m_image);
    ucwTransparentBlt(dc, x, y, w, h, from, src.left, src.top, w, h, entry->m_mask);
    SelectObject(from, old);
  } else {
    HGDIOBJ old = SelectObject(from, entry->m_image);
    if (entry->m_alpha)
      AlphaBlend(dc, x, y, w, h, from, src.left, src.top, w, h, BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    else
      ucwTransparentBlt(dc, x, y, w, h, from, src.left, src.top, w, h, entry->m_mask);
    SelectObject(from, old);
  }
  DeleteDC(from);
}

// Window text is used only while the button has no entries; an entry with an empty caption draws
// no text.
void UCWFlatButton::DrawCaption(HDC dc, const RECT &area, int hot, int pressed, int disabled) {
  UCString text;
  if (m_entries.GetSize() > 0) {
    if (UCWFBResource *entry = GetEntry(m_current)) text = entry->m_caption;
  } else {
    char buffer[256] = "";
    GetWindowTextA(m_hWnd, buffer, sizeof buffer);
    text = buffer;
  }
  if (text.IsEmpty()) return;
  RECT r = area;
  if (pressed || m_check) OffsetRect(&r, 1, 1);
  ::SetTextColor(dc, hot ? (m_sysHotText ? GetSysColor(COLOR_BTNTEXT) : m_hotText)
                         : (m_sysText ? GetSysColor(COLOR_BTNTEXT) : m_text));
  SetBkColor(dc, hot ? (m_sysHotFace ? GetSysColor(COLOR_BTNFACE) : m_hotFace)
                     : (m_sysFace ? GetSysColor(COLOR_BTNFACE) : m_face));
  SetBkMode(dc, TRANSPARENT);
  SIZE size{};
  // Measures with the font Paint selected into the DC, so it must be called while that font is
  // still in place.
  GetTextExtentPoint32A(dc, text, text.GetLength(), &size);
  int x;
  // Text wider than its space starts at the left whatever the style, so its beginning stays
  // readable: 80 pixels centred in 60 would start at -10.
  if ((m_style & UCWFB_TEXTLEFT) || size.cx > widthOf(r))
    x = r.left + 3;
  else if (m_style & UCWFB_TEXTRIGHT)
    x = r.right - 3 - size.cx;
  else
    x = r.left + (widthOf(r) - size.cx) / 2;
  const int y = r.top + (heightOf(r) - size.cy) / 2;
  DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(static_cast<const char *>(text)),
             static_cast<WPARAM>(text.GetLength()), x, y, size.cx, size.cy,
             DST_PREFIXTEXT | (disabled ? static_cast<UINT>(DSS_DISABLED) : 0u));
}

// Draws a small triangle in the lower right corner when corner is set, marking a popup list, and
// otherwise a larger one in the middle pointing right.
void UCWFlatButton::DrawArrow(HDC dc, const RECT &area, int pressed, int disabled, int corner) {
  RECT r = area;
  if (pressed || m_check) OffsetRect(&r, 1, 1);
  const COLORREF colour = disabled ? GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
  if (corner) {
    const POINT t[3] = {{r.right - 2, r.bottom - 4}, {r.right - 2, r.bottom - 2}, {r.right - 4, r.bottom - 2}};
    Polygon(dc, t, 3);
  } else {
    // The differences r.left - area.left and r.top - area.top are just the pressed shift of 0 or
    // 1. For 20 by 20 unpressed, dx is 8 and dy is 6, so the tip lies at x 11, y 9 to 10.
    const int dx = widthOf(r) / 2 - 2 + r.left - area.left, dy = heightOf(r) / 2 - 4 + r.top - area.top;
    const POINT p[4] = {{dx, dy}, {3 + dx, 3 + dy}, {3 + dx, 4 + dy}, {dx, 7 + dy}};
    Polygon(dc, p, 4);
  }
  // Pen and brush must be out of the DC before they are deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}
