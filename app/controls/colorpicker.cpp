/*
 * Shows a palette of colour cells under a colour button and hands the choice back to that button.
 * Popup places and shows the window, and the mouse messages then drive a hot item and a pressed
 * state that Paint draws. A press runs its own polling loop in OnLButtonDown until the button is
 * released. Releasing on the same item either takes the cell's colour or opens the full colour
 * dialog, and the window is then destroyed. HitTest, painting and the tool tips share the same
 * cell rectangles.
 */
#include "app/controls/colorpicker.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/controls/basecontrol.h"
#include "app/palettes/monitorfit.h"
#include "common/dialog/ucwdialog.h"
#include "common/window/ucbuttonicon.h"
#include "common/window/ucwenv.h"

namespace {

// Values are COLORREFs, so red is the low byte: 0xA7CBFF is red 255, green 203, blue 167. Each
// line is one row of the default eight-column grid.
constexpr COLORREF kStandard[48] = {
    0xFF80FF, 0xA7CBFF, 0x73ECF9, 0xAAE7AB, 0xFFFF80, 0xBD84C3, 0x6EB8DF, 0xFFFFFF,  //
    0xFF00FF, 0x7588FF, 0x00FFFF, 0x00FF80, 0xFFFF00, 0xC38AA9, 0x2B99BE, 0xC8D0D4,  //
    0x8C8CF0, 0x338DFF, 0x00D4FF, 0x00FF00, 0xFFC800, 0xFF0080, 0x3822A9, 0xC0C0C0,  //
    0x603DDB, 0x4080FF, 0x00BBFF, 0x4B8C00, 0xEC8C3E, 0x800080, 0x000080, 0x808080,  //
    0x0000FF, 0x195EFF, 0x32AFC5, 0x808040, 0xFF0000, 0x7A4EBB, 0x514589, 0x606060,  //
    0x2F00A8, 0x0045E5, 0x3E7595, 0x4F5722, 0x864840, 0x7A4E6B, 0x000040, 0x000000,
};

// The message is sent, not posted, so the parent's handler has finished when this returns. The
// button must hold its new colour before the call, or the handler would read the old one.
void sendChoice(UCWFlatButton *button) {
  if (HWND parent = GetParent(HWND(*button)))
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(HWND(*button))), UCWFB_NOTIFY_COLOR),
                 reinterpret_cast<LPARAM>(HWND(*button)));
}

}  // namespace

// Counts of zero or less fall back to 8 by 6. A grid larger than the table is filled up with
// black: 10 by 6 makes 60 cells, of which 48 to 59 are black.
UCWColorPicker::UCWColorPicker(uint16_t style, int columns, int rows)
    : m_style(style), m_columns(columns > 0 ? columns : 8), m_rows(rows > 0 ? rows : 6) {
  m_count = m_columns * m_rows;
  m_cells = new CELL[static_cast<size_t>(m_count)];
  for (int i = 0; i < m_count; ++i) m_cells[i] = CELL{1, i < 48 ? kStandard[i] : 0};
}

UCWColorPicker::~UCWColorPicker() {
  // The window goes first, while the cells and the font that its messages use still exist.
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  delete[] m_cells;
  if (m_font) DeleteObject(m_font);
  m_toolTip.DestroyTip();
}

const char *UCWColorPicker::OtherColorsText() {
  return GetUserDefaultUILanguage() == 0x0411 ? "\x91\xbc\x82\xcc\x90\x46\x82\xf0\x91\x49\x91\xf0..."
                                                         : "Other colors...";
}

// The default grid needs 8 * 18 = 144 by 6 * 18 + 24 = 132 pixels. The dialog frame is added once
// an owner is set, so Popup stores the owner before it asks for the size.
SIZE UCWColorPicker::GetWindowSize() const {
  SIZE s{m_columns * m_cellWidth, m_rows * m_cellHeight + 24};
  if (m_owner) {
    s.cx += 2 * GetSystemMetrics(SM_CXDLGFRAME);
    s.cy += 2 * GetSystemMetrics(SM_CXDLGFRAME);
  }
  return s;
}

// Cells run row by row: with 8 columns, index 10 is column 2 of row 1 and starts at (36, 18).
RECT UCWColorPicker::GetCellRect(int i) const {
  const int x = (i % m_columns) * m_cellWidth, y = (i / m_columns) * m_cellHeight;
  return RECT{x, y, x + m_cellWidth, y + m_cellHeight};
}

RECT UCWColorPicker::GetOtherColorsRect() const {
  const int top = m_rows * m_cellHeight;
  return RECT{0, top, m_columns * m_cellWidth, top + 24};
}

// PtInRect leaves out the right and bottom edges, so a point on a shared border belongs to one
// cell: x 17 is in cell 0 and x 18 in cell 1.
int UCWColorPicker::HitTest(POINT pt) const {
  for (int i = 0; i < m_count; ++i) {
    const RECT r = GetCellRect(i);
    if (PtInRect(&r, pt)) return i;
  }
  const RECT o = GetOtherColorsRect();
  return PtInRect(&o, pt) ? kOtherColors : -1;
}

int UCWColorPicker::Popup(UCWFlatButton *owner) {
  m_owner = owner;
  // The picker object can be shown again after its window is gone, so the state of the last use is
  // cleared here.
  m_hot = -1;
  m_pressed = 0;
  m_dialogOpen = 0;
  const SIZE s = GetWindowSize();
  RECT b;
  ::GetWindowRect(HWND(*owner), &b);
  const int left = (b.left + b.right) / 2 - s.cx / 2;
  if (!Create(HWND(*owner), WS_POPUP | WS_DLGFRAME, 0, 0, "", left, b.bottom, s.cx, s.cy)) return 0;
  const RECT r{left, b.bottom, left + s.cx, b.bottom + s.cy};
  // The window was created without WS_VISIBLE, so any shift to fit the monitor is done before it
  // appears.
  FitWindowRectToMonitor(m_hWnd, &r);
  ::ShowWindow(m_hWnd, SW_SHOW);
  return 1;
}

int UCWColorPicker::ChooseColor(HWND owner, COLORREF &colour) {
  ucwModalDlgInitialize(nullptr, 0);
  const int chosen = ulwColorDialog(owner, ucwGetMainWnd(), colour);
  ucwModalDlgDestroy(nullptr);
  return chosen;
}

void UCWColorPicker::GetCellTip(UINT id, char *text, int size) const {
  // The text is emptied first, so an id outside 1 to the count gives an empty tip. With 48 cells,
  // id 48 is the last cell and id 49 gives nothing.
  if (size > 0) text[0] = 0;
  if (id < 1 || static_cast<int>(id) > m_count) return;
  const COLORREF c = m_cells[id - 1].colour;
  std::snprintf(text, static_cast<size_t>(size), "R:%d G:%d B:%d", GetRValue(c), GetGValue(c), GetBValue(c));
}

void UCWColorPicker::DrawHotFrame(HDC dc, const RECT &rect, int pressed) {
  RECT r = rect;
  // Visual styles are not on this system: the classic soft edges.
  if (pressed) {
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_TOP | BF_LEFT | BF_SOFT);
    DrawEdge(dc, &r, BDR_SUNKENINNER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  } else {
    DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_TOP | BF_LEFT | BF_SOFT);
    DrawEdge(dc, &r, BDR_RAISEDINNER, BF_BOTTOM | BF_RIGHT | BF_SOFT);
  }
}

// Everything is drawn into a memory bitmap and copied in one step. With WM_ERASEBKGND answered as
// done, no half-drawn state shows. The font is made on the first call and kept until the
// destructor.
void UCWColorPicker::Paint(HDC target) {
  if (!m_font) {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) m_font = CreateFontIndirectA(&ncm.lfMessageFont);
  }
  RECT c;
  ::GetClientRect(m_hWnd, &c);
  HDC dc = CreateCompatibleDC(target);
  // The bitmap is made from the target because a new memory DC holds a monochrome one. At least
  // one pixel is asked for on each side, in case the client area is empty.
  HBITMAP image = CreateCompatibleBitmap(target, std::max(1, static_cast<int>(c.right)), std::max(1, static_cast<int>(c.bottom)));
  HGDIOBJ oldImage = SelectObject(dc, image);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  for (int i = 0; i < m_count; ++i) {
    const RECT r = GetCellRect(i);
    const bool hot = i == m_hot;
    if (hot) DrawHotFrame(dc, r, m_pressed);
    // The 12-pixel swatch is centred: in an 18-pixel cell it starts at 9 - 6 = 3. A pressed cell
    // shifts it by one pixel right and down.
    int x = r.left + m_cellWidth / 2 - 6, y = r.top + m_cellHeight / 2 - 6;
    if (hot && m_pressed) ++x, ++y;
    HBRUSH fill = CreateSolidBrush(m_cells[i].colour);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    Rectangle(dc, x, y, x + 12, y + 12);
    // A brush must be out of the DC before it is deleted, so the old one is put back first.
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
  }
  if (!(m_style & 1)) {
    const RECT o = GetOtherColorsRect();
    const bool hot = m_hot == kOtherColors;
    if (hot) DrawHotFrame(dc, o, m_pressed);
    RECT t{o.left + 4, o.top + 4, o.right - 4, o.bottom - 4};
    if (hot && m_pressed) OffsetRect(&t, 1, 1);
    HGDIOBJ oldFont = SelectObject(dc, m_font);
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, GetSysColor(hot ? COLOR_HOTLIGHT : COLOR_BTNTEXT));
    DrawTextA(dc, OtherColorsText(), -1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, oldFont);
    // The hollow brush makes Rectangle draw just the outline, leaving the text inside it visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, o.left, o.top, o.right, o.bottom);
    SelectObject(dc, oldBrush);
  }
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  BitBlt(target, 0, 0, c.right, c.bottom, dc, 0, 0, SRCCOPY);
  SelectObject(dc, oldImage);
  DeleteObject(image);
  DeleteDC(dc);
}

void UCWColorPicker::OnLButtonDown(POINT pt) {
  const int item = HitTest(pt);
  if (item == -1) return;
  // The window and the button are kept in locals because SetColor, the parent's handler and the
  // dialog run other code before this method ends. The handle is tested with IsWindow before it is
  // used after them.
  HWND self = m_hWnd;
  m_hot = item;
  m_pressed = 1;
  ::InvalidateRect(self, nullptr, FALSE);
  ::UpdateWindow(self);
  POINT last = pt;
  while (IsPrimaryButtonDown()) {
    POINT now;
    ::GetCursorPos(&now);
    ::ScreenToClient(self, &now);
    // While the pointer rests, the loop sleeps a millisecond instead of spinning and repainting.
    if (now.x == last.x && now.y == last.y) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    last = now;
    // Leaving the pressed item drops its highlight and returning restores it. Other items do not
    // light up during the press.
    const bool over = HitTest(now) == item;
    m_hot = over ? item : -1;
    m_pressed = over ? 1 : 0;
    ::InvalidateRect(self, nullptr, FALSE);
    ::UpdateWindow(self);
  }
  // The pointer is read again because it may have moved between the last pass of the loop and the
  // release.
  POINT up;
  ::GetCursorPos(&up);
  ::ScreenToClient(self, &up);
  // A release elsewhere chooses nothing and leaves the palette open.
  if (HitTest(up) != item) return;
  m_pressed = 0;
  UCWFlatButton *button = m_owner;
  if (item != kOtherColors) {
    if (button) {
      // A cell is reported even when it equals the button's present colour, unlike the dialog's
      // answer below.
      button->SetColor(m_cells[item].colour, 1);
      sendChoice(button);
    }
    if (IsWindow(self)) ::DestroyWindow(self);
    return;
  }
  // The dialog takes the focus from the palette. This flag has to be set before that, or
  // WM_KILLFOCUS would destroy the window while the dialog is still open.
  m_dialogOpen = 1;
  ::EnableWindow(self, FALSE);
  const COLORREF start = button ? button->GetColor() : 0;
  COLORREF colour = start;
  const int chosen = ChooseColor(GetParent(self), colour);
  if (IsWindow(self)) ::EnableWindow(self, TRUE);
  // Confirming the dialog with the colour it started from neither sets nor notifies.
  if (chosen && colour != start && button) {
    button->SetColor(colour, 1);
    sendChoice(button);
  }
  m_dialogOpen = 0;
  if (IsWindow(self)) ::DestroyWindow(self);
}

BOOL UCWColorPicker::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD) {
  result = 0;
  switch (msg) {
    case WM_CREATE: {
      m_toolTip.Create(hwnd, TTS_ALWAYSTIP);
      for (int i = 0; i < m_count; ++i) {
        const RECT r = GetCellRect(i);
        // Tool ids start at 1, so GetCellTip subtracts one. The callback text makes the tip ask
        // for its string through WM_NOTIFY when it is about to show.
        m_toolTip.AddTool(hwnd, LPSTR_TEXTCALLBACKA, &r, static_cast<UINT>(i + 1));
      }
      m_toolTip.Activate(TRUE);
      return TRUE;
    }
    case WM_NOTIFY: {
      auto *h = reinterpret_cast<NMHDR *>(lParam);
      if (h && h->code == TTN_GETDISPINFO && h->hwndFrom == HWND(m_toolTip)) {
        auto *info = reinterpret_cast<NMTTDISPINFOA *>(lParam);
        GetCellTip(static_cast<UINT>(h->idFrom), info->szText, sizeof info->szText);
        // The text lives in the notification record itself, so no buffer has to outlast the call.
        info->lpszText = info->szText;
        return TRUE;
      }
      break;
    }
    case WM_MOUSEMOVE: {
      // A leave request is used up by a single WM_MOUSELEAVE, so it is renewed on each move.
      TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&tme);
      const int hot = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (hot != m_hot) {
        m_hot = hot;
        ::InvalidateRect(hwnd, nullptr, FALSE);
      }
      if (HWND(m_toolTip)) m_toolTip.RelayMouseMove(hwnd, wParam, lParam);
      return TRUE;
    }
    case WM_MOUSELEAVE: {
      if (HWND(m_toolTip)) m_toolTip.RelayPointer(hwnd);
      m_hot = -1;
      ::InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    }
    case WM_KILLFOCUS:
      // The default handling comes first, since the window may be gone after the next line. A
      // picker without an owner stays open when it loses the focus.
      result = DefWindowProc(msg, wParam, lParam);
      if (m_owner && !m_dialogOpen && reinterpret_cast<HWND>(wParam) != hwnd) ::DestroyWindow(hwnd);
      return TRUE;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must work as an ordinary
    // press.
    case WM_LBUTTONDBLCLK:
      OnLButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return TRUE;
    case WM_LBUTTONUP:
      return TRUE;
    case WM_KEYDOWN:
      // Escape closes the palette without a colour, as any open drop-down of a desktop.
      if (wParam != VK_ESCAPE || !m_owner) break;
      ::DestroyWindow(hwnd);
      return TRUE;
    case WM_ERASEBKGND:
      result = 1;
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(dc);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_DESTROY:
      // The tip ends with its window, and the next WM_CREATE builds a new one with its tools.
      m_toolTip.DestroyTip();
      return TRUE;
  }
  return FALSE;
}
