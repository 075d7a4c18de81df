/*
 * Shows a story as a scrolling grid of page thumbnails, with a second pane that lists the details
 * of the selected entry. LayoutCells turns the story into cells in content coordinates; painting,
 * hit testing and invalidation shift them by m_scrollY. Relayout rebuilds the cells after a change
 * of story, size or mode and limits the scroll position again. Both views hold a reference to the
 * story handler from SetDocHandler until DetachDocHandler. Thumbnails arrive from the handler's
 * worker, so painting holds the handler's lock and a posted message asks for the finished cell to
 * be redrawn.
 */
#include "app/windows/storyview.h"

#include <algorithm>
#include <cstdio>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/windows/docwindow.h"
#include "app/windows/palettewindow.h"
#include "app/windows/storydochandler.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/time/uctime.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvstorydocument.h"

namespace {

constexpr COLORREF kBackground = RGB(160, 160, 160);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kBlank = RGB(200, 200, 200);
constexpr COLORREF kSelected = RGB(0, 84, 227);
constexpr COLORREF kCurrent = RGB(230, 40, 40);
constexpr COLORREF kFinish = RGB(0, 160, 220);
constexpr COLORREF kText = RGB(0, 0, 0);
// Drags start once the pointer has moved this far from the press.
constexpr int kDragDistance = 4;

// The value is used as the smooth argument of qvScaleThumbnail: 0 picks the nearest pixel,
// anything else averages. Averaging is the choice when there are no preferences.
int thumbnailMode() {
  CBaseApp *app = GetApp();
  return app && app->GetPreferences() ? app->GetPreferences()->m_storyThumbnailViewMode : 1;
}

int autoSave() {
  CBaseApp *app = GetApp();
  return app && app->GetPreferences() ? app->GetPreferences()->m_storyAutoSave : 0;
}

// The 24-bit thumbnail as 32-bit pixels, one lock per block row.
std::vector<uint32_t> flatten(UCVOffscreen *image) {
  const int w = image->GetWidth(), h = image->GetHeight();
  // Starts out white, so a picture that is not 24-bit, or a stretch without pixel data, shows as
  // paper.
  std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0xFFFFFFu);
  if (image->GetBitCount() != 24) return out;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < h; ++y) {
    uint32_t *row = out.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w;) {
      int count = 0;
      // A span may end before the row does, at a block's edge, so the loop asks again from where
      // the last one stopped. A count of zero or less ends the row, as x would otherwise never
      // advance.
      const unsigned char *p = image->GetSpan(x, y, count);
      if (count <= 0) break;
      if (p) {
        // The first byte goes into the lowest bits, which gives the 0x00RRGGBB order that the
        // 32-bit bitmap in DrawCell expects.
        for (int i = 0; i < count; ++i, p += 3) row[x + i] = p[0] | (p[1] << 8) | (p[2] << 16);
      }
      x += count;
    }
  }
  return out;
}

intptr_t keyState() {
  intptr_t keys = 0;
  if (GetKeyState(VK_CONTROL) & 0x8000) keys |= MK_CONTROL;
  if (GetKeyState(VK_SHIFT) & 0x8000) keys |= MK_SHIFT;
  return keys;
}

// A spread starting at page 4 reads "4-5", a single page "4".
void pageText(char *text, size_t size, int page, int pages) {
  if (pages == 2)
    std::snprintf(text, size, "%d-%d", page, page + 1);
  else
    std::snprintf(text, size, "%d", page);
}

}  // namespace

// Source and target are packed rows without padding, and the target must hold dw * dh pixels. An
// empty size on either side leaves the target untouched.
void qvScaleThumbnail(const uint32_t *src, int sw, int sh, uint32_t *dst, int dw, int dh, int smooth) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  // Source column of each target column (nearest), or the first of the columns it covers.
  std::vector<int> x0(dw + 1);
  // Entry x + 1 is where column x ends, hence the extra element. Scaling 10 columns to 4 gives 0,
  // 2, 5, 7, 10, so the targets cover 2, 3, 2 and 3 source columns. The product is formed in 64
  // bits so that it cannot overflow an int.
  for (int x = 0; x <= dw; ++x) x0[x] = static_cast<int>(static_cast<int64_t>(x) * sw / dw);
  if (!smooth) {
    for (int y = 0; y < dh; ++y) {
      const uint32_t *row = src + static_cast<size_t>(static_cast<int64_t>(y) * sh / dh) * sw;
      uint32_t *out = dst + static_cast<size_t>(y) * dw;
      for (int x = 0; x < dw; ++x) out[x] = row[x0[x]];
    }
    return;
  }
  // Each target pixel averages the source pixels whose centres it covers (at least one): the covered
  // rows are summed per column first, then the covered columns. Blue and red share a word, 32 bits apart.
  std::vector<uint64_t> rb(sw);
  std::vector<uint32_t> g(sw);
  for (int y = 0; y < dh; ++y) {
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * sh / dh);
    // When enlarging, the next row can start at the same source row; the maximum then keeps one
    // row in the sum and n above zero. Going from 2 rows to 4, target row 0 would otherwise cover
    // rows 0 to 0.
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * sh / dh));
    std::fill(rb.begin(), rb.end(), 0u);
    std::fill(g.begin(), g.end(), 0u);
    for (int sy = y0; sy < y1; ++sy) {
      const uint32_t *row = src + static_cast<size_t>(sy) * sw;
      for (int sx = 0; sx < sw; ++sx) {
        const uint32_t p = row[sx];
        // Blue stays in the low half and red moves from bit 16 to bit 32, so one addition sums
        // both. Blue could carry into red only after more than 16 million pixels fell into one
        // sum.
        rb[sx] += (p & 0xFFu) | (static_cast<uint64_t>(p & 0xFF0000u) << 16);
        g[sx] += (p >> 8) & 0xFFu;
      }
    }
    uint32_t *out = dst + static_cast<size_t>(y) * dw;
    for (int x = 0; x < dw; ++x) {
      const int from = x0[x], to = std::max(from + 1, x0[x + 1]);
      uint64_t sumRB = 0;
      uint32_t sumG = 0;
      for (int sx = from; sx < to; ++sx) {
        sumRB += rb[sx];
        sumG += g[sx];
      }
      const uint32_t n = static_cast<uint32_t>((y1 - y0) * (to - from));
      const uint32_t blue = static_cast<uint32_t>(sumRB & 0xFFFFFFFFu), red = static_cast<uint32_t>(sumRB >> 32);
      // Adding n / 2 rounds to the nearest value: a sum of 7 over 4 pixels gives (7 + 2) / 4 = 2,
      // where plain division would give 1.
      out[x] = ((blue + n / 2) / n) | (((sumG + n / 2) / n) << 8) | (((red + n / 2) / n) << 16);
    }
  }
}

// ---- layout ---------------------------------------------------------------------------------------

CStoryView::Layout CStoryView::LayoutCells(const QVStoryDocument &story, int width, int fit, std::vector<Cell> &out) {
  out.clear();
  Layout l;
  const int usable = std::max(0, width - 2 * kMargin);
  if (fit) {
    // Two slots share the usable width, so one opening fills a row. The floor of 16 keeps the
    // cells from vanishing in a very narrow view.
    l.slotWidth = std::max(16, usable / 2);
    l.columns = 2;
  } else {
    l.slotWidth = kSlotWidth;
    // Clearing the lowest bit keeps the column count even, so that the two pages of an opening
    // stay in one row: room for 5 slots gives 4 columns. At least 2 remain, even when the view is
    // too narrow for them.
    l.columns = std::max(2, (usable / kSlotWidth) & ~1);
  }
  QVStoryDocument &s = const_cast<QVStoryDocument &>(story);
  const QVPageInfo *info = s.GetPageInfo();
  const double pw = info->GetWidth().GetAs(2), ph = info->GetHeight().GetAs(2);
  // Only the ratio of the page sides matters here: a slot 100 wide for a 200 by 300 page gives a
  // box 150 high. A page without a usable size gets a 3 to 4 box.
  l.boxHeight = pw > 0 && ph > 0 ? static_cast<int>(l.slotWidth * ph / pw + 0.5) : l.slotWidth * 4 / 3;
  const int rowHeight = l.boxHeight + kNumberHeight + kGap;
  const int rightToLeft = story.GetPageEnding() == 1;
  const int imposition = story.GetPageView() == 1;
  // A row starts with the page the binding puts first in an opening; a first page on the other side
  // leaves that slot empty.
  // The imposition view's blanks already do that.
  const int firstIsLeft = story.IsLeftPage(0) != 0;
  // Slots count in reading order. In a right-to-left story slot 0 is at the right, so a first page
  // that is a left page starts at slot 1; in a left-to-right story a first page on the right does
  // the same.
  int slot = imposition ? 0 : rightToLeft ? (firstIsLeft ? 1 : 0) : (firstIsLeft ? 0 : 1);
  int page = 1;
  int rows = 0;
  for (int i = 0; i < story.GetLayerCount(0); ++i) {
    const QVStoryLayer *e = story.GetLayer(i);
    // A skipped blank still uses up its index, so a cell's index is the place in the story and can
    // differ from its place in out.
    if (e->IsBlank() && !imposition) continue;
    const int pages = !e->IsBlank() && e->IsDoubleStructure() ? 2 : 1;
    // With 4 columns, a spread due at slot 3 goes to slot 4, the start of the next row, and slot 3
    // stays empty.
    if (pages == 2 && slot % l.columns == l.columns - 1) ++slot;  // a spread never breaks over rows
    const int row = slot / l.columns, column = slot % l.columns;
    const int top = kMargin + row * rowHeight;
    int left = kMargin + column * l.slotWidth;
    // Mirrors the column and allows for the cell's width. With 4 columns, a single page in column
    // 0 lands 3 slots from the left, while a spread there lands 2 slots in and covers the last
    // two.
    if (rightToLeft) left = kMargin + (l.columns - column - pages) * l.slotWidth;
    Cell c;
    c.index = i;
    c.box = RECT{left, top, left + pages * l.slotWidth, top + l.boxHeight};
    c.number = RECT{left, top + l.boxHeight, left + pages * l.slotWidth, top + l.boxHeight + kNumberHeight};
    // Zero marks a blank, for which DrawCell writes no number. The counter moves on by two after a
    // spread, so the page after "4-5" is 6.
    c.page = e->IsBlank() ? 0 : page;
    c.pages = pages;
    out.push_back(c);
    if (!e->IsBlank()) page += pages;
    slot += pages;
    rows = row + 1;
  }
  l.height = 2 * kMargin + rows * rowHeight;
  return l;
}

// ---- the view -------------------------------------------------------------------------------------

CStoryHandlerView::~CStoryHandlerView() { CStoryHandlerView::DetachDocHandler(); }

void CStoryHandlerView::SetDocHandler(CStoryDocHandler *handler, HWND parent) {
  // Setting the same handler again skips the reference and registration, but still creates the
  // window if there is none.
  if (handler != m_handler) {
    DetachDocHandler();
    m_handler = handler;
    if (handler) {
      handler->AddRef();
      handler->AddView(this);
    }
  }
  if (!IsValid()) {
    RECT client{0, 0, 0, 0};
    if (parent) ::GetClientRect(parent, &client);
    Create(parent, &client);
  }
}

void CStoryHandlerView::DetachDocHandler() {
  if (!m_handler) return;
  CStoryDocHandler *handler = m_handler;
  // Cleared before the handler is called, so a detach reached again from these calls returns at
  // once and the reference is given back a single time. Release comes last because the handler is
  // still needed for RemoveView.
  m_handler = nullptr;
  handler->RemoveView(this);
  handler->Release();
}

QVStoryDocument *CStoryHandlerView::GetStoryDocument() const {
  return m_handler ? m_handler->GetStoryDocument() : nullptr;
}

void CStoryHandlerView::OnDestroy() {
  DetachDocHandler();
  CBaseWindow::OnDestroy();
}

CStoryView::CStoryView() { SetHorizontalWheel(1); }

// Runs while m_cells and m_scaled still exist. The base destructor's own detach then finds no
// handler and does nothing.
CStoryView::~CStoryView() { CStoryView::DetachDocHandler(); }

void CStoryView::SetDocHandler(CStoryDocHandler *handler, HWND parent) {
  CStoryHandlerView::SetDocHandler(handler, parent);
  // The base call has to come first, as it is what creates the window whose handle is registered
  // for thumbnail messages.
  if (m_handler) m_handler->AddStoryView(m_hWnd);
  Relayout();
}

void CStoryView::DetachDocHandler() {
  // Must precede the base call, which clears m_handler.
  if (m_handler && IsValid()) m_handler->RemoveStoryView(m_hWnd);
  CStoryHandlerView::DetachDocHandler();
  m_cells.clear();
  m_scaled.clear();
}

void CStoryView::SetShowTombow(int on, int update) {
  m_showTombow = on ? 1 : 0;
  if (update == 1) Update(0, nullptr);
}

void CStoryView::SetFitMode(int on) {
  if (m_fit == (on ? 1 : 0)) return;
  m_fit = on ? 1 : 0;
  Relayout();
}

void CStoryView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  // The cache is keyed by entry address, so a removed entry must not leave its pixels behind under
  // an address that a new one may get.
  m_scaled.clear();  // entries may have come or gone
  Relayout();
}

namespace {

// The width the cells may take: the view's, less what the palettes standing in the right half of the
// document area cover of it, so that a right-bound story's first pages, at the right end of its first
// row, are not under them. The whole width where too little would be left.
int unhiddenWidth(HWND view, int width) {
  CBaseApp *app = GetApp();
  HWND client = ucwGetClientWnd();
  if (!app || !client || !view || width <= 0) return width;
  RECT area{}, own{};
  GetClientRect(client, &area);
  // Palette rectangles come in screen coordinates, so both client rectangles are converted to
  // match. A RECT is passed as two points.
  MapWindowPoints(client, nullptr, reinterpret_cast<POINT *>(&area), 2);
  GetClientRect(view, &own);
  MapWindowPoints(view, nullptr, reinterpret_cast<POINT *>(&own), 2);
  LONG limit = own.right;
  UCTArray<CPaletteWindow *, 0> palettes;
  app->GetPalettesInZOrder(palettes);
  for (int i = 0; i < palettes.GetSize(); ++i) {
    HWND p = *palettes[i];
    if (!p || !IsWindowVisible(p)) continue;
    RECT r{};
    GetWindowRect(p, &r);
    // A palette counts when its left edge is in the right half of the document area and it
    // overlaps the view vertically. The smallest left edge among those becomes the limit.
    if (r.left < (area.left + area.right) / 2 || r.bottom <= own.top || r.top >= own.bottom) continue;
    limit = std::min(limit, r.left);
  }
  const int kept = static_cast<int>(limit - own.left);
  // Less than two standard slots with margins is too little to be useful. That also covers a
  // palette standing to the left of the view, where kept is negative.
  return kept >= 2 * CStoryView::kSlotWidth + 2 * CStoryView::kMargin ? std::min(width, kept) : width;
}

}  // namespace

void CStoryView::Relayout() {
  QVStoryDocument *story = GetStoryDocument();
  RECT client{0, 0, 0, 0};
  if (IsValid()) ::GetClientRect(m_hWnd, &client);
  if (story) {
    m_layout = LayoutCells(*story, IsValid() ? unhiddenWidth(m_hWnd, client.right) : client.right, m_fit, m_cells);
  } else {
    m_cells.clear();
    m_layout = Layout();
  }
  // The new layout may be shorter than the old one, so the present position is put through the
  // range check again.
  ScrollTo(m_scrollY);
  if (IsValid()) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStoryView::ScrollTo(int y) {
  RECT client{0, 0, 0, 0};
  if (IsValid()) ::GetClientRect(m_hWnd, &client);
  // The inner maximum keeps the upper bound from falling below zero, which std::clamp does not
  // allow. Content of 900 in a view of 600 scrolls from 0 to 300; content of 400 stays at 0.
  m_scrollY = std::clamp(y, 0, std::max(0, m_layout.height - static_cast<int>(client.bottom)));
}

int CStoryView::HitEntry(POINT pt) const {
  POINT p{pt.x, pt.y + m_scrollY};
  for (const Cell &c : m_cells)
    if (p.x >= c.box.left && p.x < c.box.right && p.y >= c.box.top && p.y < c.number.bottom) return c.index;
  return -1;
}

// Returns a pointer into m_scaled, valid until the entry is scaled again or the cache is cleared.
// The caller must hold the handler's lock, because the worker can replace the picture that is read
// here.
const std::vector<uint32_t> *CStoryView::ScaledThumbnail(QVStoryLayer *entry, int w, int h, int mode) {
  UCVOffscreen *image = entry->GetThumbnail();
  if (!image || w <= 0 || h <= 0) return nullptr;
  Scaled &s = m_scaled[entry];
  // Scrolling and partial repaints come here with the same picture, size and mode and reuse the
  // stored pixels; a difference in any of them scales again.
  if (s.source != image || s.w != w || s.h != h || s.mode != mode) {
    const std::vector<uint32_t> flat = flatten(image);
    s.pixels.assign(static_cast<size_t>(w) * h, 0);
    qvScaleThumbnail(flat.data(), image->GetWidth(), image->GetHeight(), s.pixels.data(), w, h, mode);
    s.source = image;
    s.w = w;
    s.h = h;
    s.mode = mode;
  }
  return &s.pixels;
}

void CStoryView::DrawCell(HDC dc, const Cell &cell, int mode) {
  QVStoryDocument *story = GetStoryDocument();
  QVStoryLayer *entry = story->GetLayer(cell.index);
  UCGdi gdi(dc);
  RECT box = cell.box;
  OffsetRect(&box, 0, -m_scrollY);
  RECT number = cell.number;
  OffsetRect(&number, 0, -m_scrollY);
  if (entry->IsBlank()) {
    gdi.RectFill(box, kBlank);
  } else {
    gdi.RectFill(box, kPaper);
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (const std::vector<uint32_t> *pixels = ScaledThumbnail(entry, w, h, mode)) {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi.bmiHeader.biWidth = w;
      // A negative height marks a bitmap whose first row is the top one, which is how the pixels
      // are stored.
      bi.bmiHeader.biHeight = -h;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bi.bmiHeader.biCompression = BI_RGB;
      SetDIBitsToDevice(dc, box.left, box.top, w, h, 0, 0, 0, h, pixels->data(), &bi, DIB_RGB_COLORS);
    }
    if (m_showTombow) {
      const QVPageInfo *info = entry->GetPageInfo();
      const int pagePixels = info->GetWidthAsPixel();
      if (pagePixels > 0) {
        // The scale from page pixels to the cell: a cell 90 wide for a page of 3000 pixels gives 3
        // percent. The frames come back relative to the box, so its corner is added when they are
        // drawn.
        const double percent = 100.0 * w / pagePixels;
        int leftOn = 0, rightOn = 0;
        UCRect left, right;
        info->GetFinishPos(percent, 2, 1, 0, leftOn, left, rightOn, right);
        if (leftOn) gdi.FrameRect(box.left + left.left, box.top + left.top, box.left + left.right, box.top + left.bottom, 1, kFinish);
        if (rightOn)
          gdi.FrameRect(box.left + right.left, box.top + right.top, box.left + right.right, box.top + right.bottom, 1, kFinish);
      }
    }
    gdi.FrameRect(box.left, box.top, box.right, box.bottom, 1, RGB(96, 96, 96));
  }
  // Drawn 3 pixels outside the box, so OnPaint has to allow for that margin when it decides which
  // cells to redraw.
  if (entry->IsSelected()) gdi.FrameRect(box.left - 3, box.top - 3, box.right + 3, box.bottom + 3, 2, kSelected);
  if (entry->IsCurrent()) gdi.RectFill(box.left - 3, number.top + 2, box.left + 3, number.top + 8, kCurrent);
  if (cell.page > 0) {
    char text[24];
    pageText(text, sizeof text, cell.page, cell.pages);
    gdi.DrawStringEx(UCRect(number), text, kText, 2);
  }
}

void CStoryView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  {
    UCGdi gdi(dc);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    gdi.RectFill(client, kBackground);
  }
  if (m_handler && GetStoryDocument()) {
    const int mode = thumbnailMode();
    // The worker writes thumbnails under this lock.
    UCCriticalSectionAutoLeave guard(&m_handler->GetLock());
    for (const Cell &c : m_cells) {
      RECT shown = c.box;
      shown.bottom = c.number.bottom;
      // Widened by 4 to take in the selection frame, which reaches 3 pixels beyond the box;
      // otherwise an update touching just the frame would skip the cell.
      InflateRect(&shown, 4, 4);
      OffsetRect(&shown, 0, -m_scrollY);
      RECT meet;
      if (IntersectRect(&meet, &shown, &ps.rcPaint)) DrawCell(dc, c, mode);
    }
  }
  EndPaint(m_hWnd, &ps);
}

void CStoryView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  Relayout();
}

int CStoryView::OnLButtonDown(POINT pt, int doubleClick) {
  QVStoryDocument *story = GetStoryDocument();
  const int index = HitEntry(pt);
  if (!story || index < 0) return 0;
  QVStoryLayer *entry = story->GetLayer(index);
  if (doubleClick) {
    if (entry->IsBlank()) return 1;
    if (CDocWindow *owner = GetDocWindowFromHandle(::GetParent(m_hWnd))) owner->OpenStoryPage(entry, autoSave(), 0);
    return 1;
  }
  // The click is applied before the entry's state is read below, so a click that deselects the
  // entry does not prepare a drag.
  story->ClickPage(story->IndexToPage(index, 0));
  m_handler->UpdateAllViews(nullptr, 0, nullptr);
  m_pressed = entry->IsSelected();
  m_dragging = 0;
  m_pressPoint = pt;
  // With the mouse captured, moves and the release still arrive when the pointer leaves the view,
  // which dragging to another window needs.
  if (m_pressed) SetCapture(nullptr);
  return 1;
}

void CStoryView::OnMouseMove(POINT pt) {
  CBaseWindow::OnMouseMove(pt);
  if (!m_pressed) return;
  // A movement of 3 pixels both ways is still a click; 4 in either direction starts the drag. Once
  // started, the distance is no longer checked, so returning to the press point does not interrupt
  // it.
  if (!m_dragging && std::abs(pt.x - m_pressPoint.x) < kDragDistance && std::abs(pt.y - m_pressPoint.y) < kDragDistance)
    return;
  m_dragging = 1;
  POINT screen = pt;
  ::ClientToScreen(m_hWnd, &screen);
  const intptr_t keys = keyState();
  // The pointer argument carries the Ctrl and Shift flags as a number and must not be
  // dereferenced. The 0 before it marks a move; OnLButtonUp sends 1 for the drop.
  SendDragEvent(QV_DRAG_STORY_ENTRIES, screen, 0, reinterpret_cast<void *>(keys), this);
}

int CStoryView::OnLButtonUp(POINT pt) {
  if (!m_pressed) return 0;
  const int dragged = m_dragging;
  // The drag state is reset before the drop is sent, so anything the drop sets off finds the view
  // idle.
  m_pressed = m_dragging = 0;
  ReleaseCapture();
  if (dragged) {
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    const intptr_t keys = keyState();
    SendDragEvent(QV_DRAG_STORY_ENTRIES, screen, 1, reinterpret_cast<void *>(keys), this);
  }
  return 1;
}

int CStoryView::OnMouseWheel(POINT, int notches, int, int, int, int) {
  // Both wheels scroll the rows: a tilt is as good as a turn in a list that wraps.
  const int step = (m_layout.boxHeight + kNumberHeight + kGap) / 2;
  // One notch moves half a row, and positive notches move towards the top. ScrollTo keeps the
  // result in range.
  ScrollTo(m_scrollY - notches * std::max(step, 1));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  return 1;
}

BOOL CStoryView::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  if (msg == QV_STORY_THUMBNAIL_READY && hwnd == m_hWnd) {
    const int index = static_cast<int>(lParam);
    // The message carries a story index, so it is compared with the cells' indexes and not used as
    // a position in m_cells. A late message for an entry that has no cell any more matches nothing
    // and is still reported as handled.
    for (const Cell &c : m_cells) {
      if (c.index != index) continue;
      RECT r = c.box;
      OffsetRect(&r, 0, -m_scrollY);
      ::InvalidateRect(m_hWnd, &r, FALSE);
    }
    result = 0;
    return TRUE;
  }
  return CBaseWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- page information -----------------------------------------------------------------------------

void CPageInfoPane::SetDocHandler(CStoryDocHandler *handler, HWND parent) {
  CStoryHandlerView::SetDocHandler(handler, parent);
  Update(0, nullptr);
}

void CPageInfoPane::DetachDocHandler() {
  // The base call drops the handler; the lines are copies of its story's text and would otherwise
  // stay on display.
  CStoryHandlerView::DetachDocHandler();
  m_lines.clear();
}

// Produces either nothing, for no selection or a blank entry, or eight lines in fixed order: page
// number, four page descriptions, resolution, file time and memo.
void CPageInfoPane::GetLines(QVStoryDocument &story, std::vector<UCString> &out) {
  out.clear();
  QVStoryLayer *entry = story.GetFirstSelectedLayer();
  if (!entry || entry->IsBlank()) return;
  int page = 0;
  story.GetPageNumberFromLayer(page, entry, 1);
  char text[64];
  // The page number is counted from 0, hence the added 1: a spread found at 3 is shown as "4-5".
  pageText(text, sizeof text, page + 1, entry->IsDoubleStructure() ? 2 : 1);
  out.emplace_back(text);
  const QVPageInfo *info = entry->GetPageInfo();
  for (int kind = 0; kind < 4; ++kind) {
    UCString line;
    info->FormatString(line, kind);
    out.push_back(line);
  }
  std::snprintf(text, sizeof text, "%d dpi", static_cast<int>(info->GetBaseResolution() + 0.5));
  out.emplace_back(text);
  UCFilePath file;
  entry->GetPageFilePath(file);
  UCString when;
  if (!file.IsEmpty() && file.IsExistence()) {
    UCTime t;
    file.GetTime(t);
    UCTime::GetTimeFormatedString(t, when);
  }
  // Added even when the file does not exist and the text is empty, so the memo keeps its place on
  // the last line.
  out.push_back(when);
  UCString memo;
  entry->GetMemo(memo, story.GetPageView() == 1 ? 1 : 0);
  out.push_back(memo);
}

void CPageInfoPane::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  QVStoryDocument *story = m_handler ? m_handler->GetStoryDocument() : nullptr;
  if (story) {
    // The text is gathered here and kept, so OnPaint draws without touching the story.
    GetLines(*story, m_lines);
  } else {
    m_lines.clear();
  }
  if (IsValid()) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPageInfoPane::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  UCGdi gdi(dc);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  gdi.RectFill(client, RGB(236, 236, 236));
  int top = 4;
  for (const UCString &line : m_lines) {
    // Lines sit at a fixed pitch from 4 down, so an empty one leaves a visible gap, and text is
    // given the width up to 4 short of the right edge.
    gdi.DrawStringEx(UCRect(6, top, client.right - 4, top + kLineHeight), line.GetStr(), kText, 0);
    top += kLineHeight;
  }
  EndPaint(m_hWnd, &ps);
}
