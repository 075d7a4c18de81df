/*
 * Shows the characters from code 32 to 0xFFFF as a scrolling grid, drawn into an offscreen picture
 * that OnPaint copies to the window. The top row and the column count give the first visible code,
 * and drawing, hit testing and tips all count cells from it in the same order, so a change to one
 * walk must be made in the others. ScrollTo and SelectRange move the top row and also keep the
 * code it was set to in m_anchor, from which OnSize finds the row again at a new width. The parent
 * hears of a click as command 1 and of a range reached by scrolling as command 2.
 */
#include "app/palettes/textinputview.h"

#include <algorithm>
#include <cstdio>

#include "app/shell/baseapp.h"
#include "common/string/ucwidestring.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwfontlist.h"

// Entries 1 to 65 follow one another without a gap from 0x0020 to 0xFFFF, so every visible first
// code falls in one of them. Entry 0 repeats the codes of entry 56 as the symbol range. The index
// is stored in the settings and picks the range's name, so entries must not be reordered.
const TEXTINPUT_RANGE kTextInputRanges[TEXTINPUT_RANGE_COUNT] = {
    {0xE000, 0xF8FF}, {0x0020, 0x007F}, {0x0080, 0x00FF}, {0x0100, 0x017F}, {0x0180, 0x024F}, {0x0250, 0x02AF},
    {0x02B0, 0x02FF}, {0x0300, 0x036F}, {0x0370, 0x03FF}, {0x0400, 0x052F}, {0x0530, 0x058F}, {0x0590, 0x05FF},
    {0x0600, 0x08FF}, {0x0900, 0x097F}, {0x0980, 0x09FF}, {0x0A00, 0x0A7F}, {0x0A80, 0x0AFF}, {0x0B00, 0x0B7F},
    {0x0B80, 0x0BFF}, {0x0C00, 0x0C7F}, {0x0C80, 0x0CFF}, {0x0D00, 0x0DFF}, {0x0E00, 0x0E7F}, {0x0E80, 0x0EFF},
    {0x0F00, 0x109F}, {0x10A0, 0x10FF}, {0x1100, 0x1DFF}, {0x1E00, 0x1EFF}, {0x1F00, 0x1FFF}, {0x2000, 0x206F},
    {0x2070, 0x209F}, {0x20A0, 0x20CF}, {0x20D0, 0x20FF}, {0x2100, 0x214F}, {0x2150, 0x218F}, {0x2190, 0x21FF},
    {0x2200, 0x22FF}, {0x2300, 0x23FF}, {0x2400, 0x243F}, {0x2440, 0x245F}, {0x2460, 0x24FF}, {0x2500, 0x257F},
    {0x2580, 0x259F}, {0x25A0, 0x25FF}, {0x2600, 0x26FF}, {0x2700, 0x2FFF}, {0x3000, 0x303F}, {0x3040, 0x309F},
    {0x30A0, 0x30FF}, {0x3100, 0x312F}, {0x3130, 0x318F}, {0x3190, 0x31FF}, {0x3200, 0x32FF}, {0x3300, 0x4DFF},
    {0x4E00, 0xABFF}, {0xAC00, 0xDFFF}, {0xE000, 0xF8FF}, {0xF900, 0xFAFF}, {0xFB00, 0xFB4F}, {0xFB50, 0xFE1F},
    {0xFE20, 0xFE2F}, {0xFE30, 0xFE4F}, {0xFE50, 0xFE6F}, {0xFE70, 0xFEFF}, {0xFF00, 0xFFEF}, {0xFFF0, 0xFFFF},
};

namespace {

constexpr int kBarId = 1000;
// 0x10000 - 32 = 65504 codes. Row positions count from code 32, which is why 32 is taken off a
// code before it becomes a row.
constexpr int kCodeSpan = 0xFFE0;  // codes 32 to 0xFFFF

UCWFontList *fontList() {
  CBaseApp *app = GetApp();
  return app ? app->GetFontList() : nullptr;
}

}  // namespace

// The program's own symbol font comes before the antique text face; null means that range 0 keeps
// the font in use.
const char *TextInputSymbolFont(const UCWFontList *fonts) {
  if (!fonts) return nullptr;
  if (fonts->HasExpFont()) return TEXTINPUT_EXP_FONT;
  return fonts->HasDefaultTextFont() ? UCWFontList::DefaultTextFace() : nullptr;
}

CTextInputView::~CTextInputView() {
  if (m_font) ::DeleteObject(m_font);
}

int CTextInputView::CreateWindowHandle(HWND parent, const RECT *rect) {
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, nullptr,
                                          given ? rect->left : CW_USEDEFAULT, given ? rect->top : CW_USEDEFAULT,
                                          given ? rect->right - rect->left : CW_USEDEFAULT,
                                          given ? rect->bottom - rect->top : CW_USEDEFAULT);
}

void CTextInputView::CreateViewFont() {
  if (m_font) ::DeleteObject(m_font);
  // Cleared so that, without a font list, Render leaves the context's own font in place and does
  // not select a deleted one.
  m_font = nullptr;
  if (UCWFontList *fonts = fontList()) m_font = fonts->CreateFont(m_fontName, 20, 0, 0, 0, 0, 0, 72);
}

void CTextInputView::ResetControls() {
  // The size is provisional; ResetScrollBar places the bar beside the grid.
  m_bar = CreateScrollBar(RECT{0, 0, ::GetSystemMetrics(SM_CYHSCROLL), 10}, kBarId, 1);
  m_tip.Create(m_hWnd, TTS_ALWAYSTIP);
  CreateViewFont();
  CBaseWindow::ResetControls();
}

RECT CTextInputView::GridRect() const {
  RECT client{0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  // ResetScrollBar gives the bar this same width; the two must agree or the bar and the cells
  // overlap or leave a gap.
  client.right = std::max<LONG>(0, client.right - ::GetSystemMetrics(SM_CYHSCROLL));
  return client;
}

// Whole cells only, and 0 in a window narrower than a cell; callers that divide by it must guard
// against that.
int CTextInputView::GetColumns() const { return GridRect().right / TEXTINPUT_CELL; }
int CTextInputView::GetRows() const { return GridRect().bottom / TEXTINPUT_CELL; }

void CTextInputView::Render() {
  const RECT grid = GridRect();
  if (grid.right <= 0 || grid.bottom <= 0) return;
  // The picture is made anew only when the grid's size changes; scrolling and selecting draw into
  // the existing one.
  if (!m_cells.IsValid() || m_cells.GetWidth() != grid.right || m_cells.GetHeight() != grid.bottom)
    m_cells.Create(m_hWnd, grid.right, grid.bottom, 32, 1);
  UCGdi *gdi = m_cells.GetGDI(m_hWnd);
  if (!gdi) return;
  const HDC dc = *gdi;
  HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
  ::FillRect(dc, &grid, white);
  ::DeleteObject(white);
  HGDIOBJ oldFont = m_font ? ::SelectObject(dc, m_font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  const int columns = GetColumns(), rows = GetRows();
  int code = FirstCode(), x = 0, y = 0;
  // Stops after 0xFFFF, so cells past the last code stay white.
  for (int i = 0; i < columns * rows && code <= 0xFFFF; ++i, ++code) {
    RECT cell{x, y, x + TEXTINPUT_CELL, y + TEXTINPUT_CELL};
    const bool selected = code == m_selected;
    if (selected) {
      HBRUSH mark = ::CreateSolidBrush(::GetSysColor(COLOR_HIGHLIGHT));
      ::FillRect(dc, &cell, mark);
      ::DeleteObject(mark);
    }
    ::SetTextColor(dc, selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    // DT_NOPREFIX below makes the ampersand, U+0026, draw as itself instead of marking an
    // underline.
    const WCHAR ch = static_cast<WCHAR>(code);
    ::DrawTextW(dc, &ch, 1, &cell, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // A cell whose right edge reaches the grid's edge ends the row. ResetToolTips and CodeAt wrap
    // by the same test.
    if (cell.right < grid.right) {
      x += TEXTINPUT_CELL;
    } else {
      x = 0;
      y += TEXTINPUT_CELL;
    }
  }
  // The font must leave the context before CreateViewFont or OnDestroy deletes it; a selected font
  // cannot be deleted properly.
  if (oldFont) ::SelectObject(dc, oldFont);
  m_cells.ReleaseGDI(gdi);
}

void CTextInputView::OnPaint() {
  RECT damaged{};
  // Asked before the base class paints, because painting validates the window and empties the
  // update rectangle.
  const BOOL any = ::GetUpdateRect(m_hWnd, &damaged, FALSE);
  CBaseWindow::OnPaint();
  if (!any || !m_cells.IsValid()) return;
  const RECT grid = GridRect();
  RECT part;
  // Only the damaged part of the grid is copied; damage elsewhere needs nothing from the picture.
  if (!::IntersectRect(&part, &grid, &damaged)) return;
  HDC dc = ::GetDC(m_hWnd);
  HDC from = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(from, static_cast<HBITMAP>(m_cells));
  ::BitBlt(dc, part.left, part.top, part.right - part.left, part.bottom - part.top, from, part.left, part.top, SRCCOPY);
  ::SelectObject(from, old);
  ::DeleteDC(from);
  ::ReleaseDC(m_hWnd, dc);
}

void CTextInputView::ResetScrollBar() {
  if (!m_bar) return;
  // Sixteen stands in while the window is too narrow for a column, to avoid dividing by zero.
  const int columns = GetColumns() ? GetColumns() : 16, rows = GetRows();
  // Rounded up so a partly filled last row counts: 4094 rows at 16 columns, 4367 at 15.
  const int total = (kCodeSpan + columns - 1) / columns;
  // Keeps the last page full: with 4094 rows and 2 visible, a top row of 4093 becomes 4092.
  // m_anchor is left alone, so a later resize starts again from the code that was asked for.
  if (total < rows + m_topRow) m_topRow = std::max(0, total - rows);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // ScrollTo takes nMax less nPage as the last position, so with the row count as nMax the final
  // page ends on the last row.
  info.nMax = total;
  info.nPage = static_cast<UINT>(std::max(0, rows));
  info.nPos = m_topRow;
  ::SetScrollInfo(m_bar, SB_CTL, &info, TRUE);
  const RECT grid = GridRect();
  ::MoveWindow(m_bar, grid.right, 0, ::GetSystemMetrics(SM_CYHSCROLL), grid.bottom, TRUE);
  ::EnableWindow(m_bar, GetColumns() * rows < kCodeSpan);
}

void CTextInputView::ResetToolTips() {
  if (!m_tip.IsValid()) return;
  // The old tools are removed by the count they were added with, since the grid may since have
  // changed size.
  for (int n = 1; n <= m_toolCount; ++n) m_tip.DelTool(m_hWnd, static_cast<UINT>(n));
  const RECT grid = GridRect();
  const int count = GetColumns() * GetRows();
  int x = 0, y = 0;
  for (int n = 1; n <= count; ++n) {
    const RECT cell{x, y, x + TEXTINPUT_CELL, y + TEXTINPUT_CELL};
    // The text is asked for when a tip is about to show, so scrolling needs no change to the
    // tools. The number n is what TipText takes.
    m_tip.AddTool(m_hWnd, LPSTR_TEXTCALLBACKA, &cell, static_cast<UINT>(n));
    if (cell.right < grid.right) {
      x += TEXTINPUT_CELL;
    } else {
      x = 0;
      y += TEXTINPUT_CELL;
    }
  }
  m_toolCount = count;
  m_tip.Activate(TRUE);
}

// Example for the row computed below: an anchor of 0x3040 is row 770 at 16 columns and row 616 at
// 20.
void CTextInputView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  // Another width changes the codes per row: the top row keeps the code it was scrolled or set to.
  if (const int columns = GetColumns(); columns > 0) m_topRow = (m_anchor - 32) / columns;
  // Comes after the new row and before Render, because it can lower m_topRow.
  ResetScrollBar();
  ResetToolTips();
  Render();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The value is a row, or a number of rows with kRelative; the other direction flags ignore it.
// Without kRender only the state moves.
void CTextInputView::ScrollTo(int value, uint32_t flags) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // Without a bar the zeroed info brings every position to 0.
  if (m_bar) ::GetScrollInfo(m_bar, SB_CTL, &info);
  int position = value;
  if (flags & kRowUp) position = info.nPos - 1;
  else if (flags & kRowDown) position = info.nPos + 1;
  else if (flags & kFirst) position = info.nMin;
  else if (flags & kLast) position = info.nMax - static_cast<int>(info.nPage);
  else if (flags & kRelative) position = info.nPos + value;
  if (!(flags & kFirst) && position < info.nMin) position = info.nMin;
  if (position > info.nMax - static_cast<int>(info.nPage)) position = info.nMax - static_cast<int>(info.nPage);
  // At either end of the table this skips both the redraw and the notice to the parent.
  if (position == m_topRow) return;
  if (m_bar) ::SetScrollPos(m_bar, SB_CTL, position, TRUE);
  m_topRow = position;
  // Taken after m_topRow has changed, so a later resize keeps the row just scrolled to.
  m_anchor = FirstCode();
  const int before = m_rangeIndex;
  const uint16_t first = FirstCode();
  // Starts at 1 because entry 0 would hide entry 56: scrolling to 0xE000 reports 56, and 0 is set
  // only by SelectRange.
  for (int i = 1; i < TEXTINPUT_RANGE_COUNT; ++i)
    if (first >= kTextInputRanges[i].first && first <= kTextInputRanges[i].last) {
      m_rangeIndex = i;
      break;
    }
  if (flags & kRender) {
    Render();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
  // Sent only when the range changes, not for each row. SelectRange sends nothing, as its caller
  // already knows the range.
  if (m_rangeIndex != before) PostCommandToParent(2);
}

void CTextInputView::OnScroll(int, int delta, int kind) {
  if (kind == kScrollLineUp) ScrollTo(0, kRender | kRowUp);
  else if (kind == kScrollLineDown) ScrollTo(0, kRender | kRowDown);
  else if (kind != kScrollEnd) ScrollTo(delta, kRender | kRelative);
}

int CTextInputView::OnMouseWheel(POINT, int notches, int, int, int, int) {
  // One row for each wheel message, whatever the number of notches.
  if (notches > 0) ScrollTo(0, kRender | kRowUp);
  else if (notches < 0) ScrollTo(0, kRender | kRowDown);
  return 1;
}

void CTextInputView::SelectRange(int index) {
  if (index < 0 || index >= TEXTINPUT_RANGE_COUNT) return;
  // Choosing the range already shown keeps the scroll position. Range 0 is let through because a
  // reset view also has index 0 without having been scrolled to the symbols.
  if (index == m_rangeIndex && index != 0) return;
  int start = kTextInputRanges[index].first - 32;
  // The antique face keeps its symbols further into the private-use codes.
  if (index == 0) {
    const char *symbols = TextInputSymbolFont(fontList());
    // This start counts from code 32 like the others, so the first code shown is 0xE560 + 32 =
    // U+E580.
    if (symbols && UCString(symbols) != TEXTINPUT_EXP_FONT) start = 0xE560;
  }
  const int columns = GetColumns() ? GetColumns() : 16;
  // The remainder is dropped, so the range may begin inside the top row: at 20 columns 0x2100
  // gives row 420, which starts at 0x20F0, and the range's first code is the 17th cell.
  m_topRow = start / columns;
  // Holds the exact first code, so that a resize is worked out from the range's start and not from
  // the rounded row.
  m_anchor = start + 32;
  if (m_bar) ::SetScrollPos(m_bar, SB_CTL, m_topRow, TRUE);
  m_rangeIndex = index;
  Render();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CTextInputView::SetFontName(const char *name) {
  m_fontName = name ? name : "";
  // The font is made before Render, which draws with m_font.
  CreateViewFont();
  Render();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Walks the cells as Render does and gives -1 for a point outside them or past 0xFFFF.
int CTextInputView::CodeAt(POINT pt) const {
  const RECT grid = GridRect();
  const int count = GetColumns() * GetRows();
  int code = FirstCode(), x = 0, y = 0;
  for (int i = 0; i < count && code <= 0xFFFF; ++i, ++code) {
    const RECT cell{x, y, x + TEXTINPUT_CELL, y + TEXTINPUT_CELL};
    if (::PtInRect(&cell, pt)) return code;
    if (cell.right < grid.right) {
      x += TEXTINPUT_CELL;
    } else {
      x = 0;
      y += TEXTINPUT_CELL;
    }
  }
  return -1;
}

int CTextInputView::OnLButtonDown(POINT pt, int doubleClick) {
  if (CBaseWindow::OnLButtonDown(pt, doubleClick)) return 1;
  ::SetFocus(m_hWnd);
  const int code = CodeAt(pt);
  // A press beside the cells still takes the focus and counts as handled, but keeps the old
  // selection and sends nothing.
  if (code < 0) return 1;
  m_selected = static_cast<uint16_t>(code);
  Render();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  // Sent after m_selected is set, since the palette reads the code back from the view when the
  // command arrives.
  PostCommandToParent(1);
  return 1;
}

void CTextInputView::OnMouseMove(POINT pt) {
  CBaseWindow::OnMouseMove(pt);
  if (m_tip.IsValid()) m_tip.RelayMouseMove(m_hWnd, 0, MAKELPARAM(pt.x, pt.y));
}

void CTextInputView::OnMouseLeave() {
  CBaseWindow::OnMouseLeave();
  if (m_tip.IsValid()) m_tip.RelayPointer(m_hWnd);
}

// Cells are numbered from 1, as in ResetToolTips; a number below 1 or past 0xFFFF gives an empty
// text.
UCString CTextInputView::TipText(int n) const {
  const int code = FirstCode() + n - 1;
  if (code > 0xFFFF || n < 1) return UCString();
  const char16_t wide[2] = {static_cast<char16_t>(code), 0};
  // Zeroed so that the second byte is 0 after a one-byte character, which is how the two lengths
  // are told apart below.
  char bytes[8] = {};
  char text[80];
  if (UCWideString::ConvertWideToAnsi(bytes, wide, sizeof bytes)) {
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    // Lead byte first: 0x82 and 0xA0 give 0x82a0, while the single byte 0x41 gives 0x0041.
    const unsigned sjis = b1 ? (unsigned(b0) << 8 | b1) : b0;
    std::snprintf(text, sizeof text, "Unicode: 0x%04x\r\nShift-JIS: 0x%04x", code, sjis);
  } else {
    std::snprintf(text, sizeof text, "Unicode: 0x%04x\r\nShift-JIS: -", code);
  }
  return UCString(text);
}

int CTextInputView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_NOTIFY) {
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    if (header && header->code == TTN_GETDISPINFOA) {
      auto *info = reinterpret_cast<NMTTDISPINFOA *>(lParam);
      const UCString tip = TipText(static_cast<int>(header->idFrom));
      if (!tip.IsEmpty()) {
        // A tooltip breaks lines at the line feed only once it has a maximum width; this one is as
        // wide as the text.
        m_tip.SetMaxTipWidth(m_tip.GetTextWidth(tip));
        // Copied into the message's own buffer, because tip is gone when the handler returns;
        // longer text is cut to fit.
        std::snprintf(info->szText, sizeof info->szText, "%s", static_cast<const char *>(tip));
      } else {
        info->szText[0] = 0;
      }
      info->lpszText = info->szText;
      result = 0;
      return 1;
    }
  }
  if (msg == WM_NCCALCSIZE) {
    // The cast serves both forms of the message, as NCCALCSIZE_PARAMS begins with the proposed
    // window rectangle.
    auto *r = reinterpret_cast<RECT *>(lParam);
    const int ex = ::GetSystemMetrics(SM_CXEDGE), ey = ::GetSystemMetrics(SM_CYEDGE);
    // Takes the sunken edge off the client area, leaving the border that WM_NCPAINT draws below.
    if (r) ::InflateRect(r, -ex, -ey);
    result = 0;
    return 1;
  }
  if (msg == WM_NCPAINT) {
    // A window context has its origin at the window's corner, so the screen rectangle is shifted
    // to start at 0, 0.
    HDC dc = ::GetWindowDC(m_hWnd);
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    ::OffsetRect(&r, -r.left, -r.top);
    ::DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    ::ReleaseDC(m_hWnd, dc);
    result = 0;
    return 1;
  }
  return CBaseWindow::DefProc(msg, wParam, lParam, result);
}

// Puts the view back to an unused state, so whatever is to be kept, such as the range and the
// font, has to be read before this runs.
void CTextInputView::OnDestroy() {
  m_tip.DestroyTip();
  m_cells.Destroy();
  if (m_font) ::DeleteObject(m_font);
  // Cleared so that the destructor does not delete the font a second time.
  m_font = nullptr;
  m_topRow = 0;
  m_anchor = 32;
  m_selected = 0xFFFF;
  m_rangeIndex = 0;
  m_fontName = "MS UI Gothic";
  m_bar = nullptr;
  CBaseWindow::OnDestroy();
}
