/*
 * Lays out, paints and tracks a strip of overlapping tabs with one slanted side, an optional arrow
 * button and a close box on the selected tab. Changes to the row end in Update, which renders the
 * whole strip into m_image and presents it. Render calls Layout for the positions, then DrawTab,
 * which also builds the region that HitTest reads, so hits follow the last rendering. A press runs
 * the loop in Track until the button is released, and the outcome goes to the owner as a
 * notification record.
 */
#include "app/controls/tabctrl.h"

#include <algorithm>
#include <vector>

#include "app/controls/cachedctrl.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"

namespace {

// How far a tab reaches into the one before it in the row.
constexpr int kOverlap = 8;
// The least caption width that squeezing leaves a tab.
constexpr int kMinCaption = 22;
// The gap between the row and the end of the strip where the layout starts.
constexpr int kEdge = 6;

}  // namespace

CTabCtrl::CTabCtrl(uint32_t style) : CBaseControl(0), m_tabStyle(style) {}

// The strip owns its TABINFO records; the array holds bare pointers, so whoever takes one out must
// delete it.
CTabCtrl::~CTabCtrl() {
  for (int i = 0; i < m_tabs.GetSize(); ++i) delete m_tabs[i];
}

void CTabCtrl::AddTab(const char *text, uint32_t data) { InsertTab(text, m_tabs.GetSize(), data); }

void CTabCtrl::InsertTab(const char *text, int index, uint32_t data) {
  auto *tab = new TABINFO;
  tab->text = text ? text : "";
  tab->data = data;
  // An index outside the row is moved to its nearest end: in a row of 3 tabs, -5 becomes 0 and 99
  // becomes 3, which appends.
  index = std::clamp(index, 0, m_tabs.GetSize());
  // The hints are keyed by index: the old ones go before the row moves.
  RemoveToolHints();
  m_tabs.InsertAt(index, tab);
  Update();
}

void CTabCtrl::AddTabFromResource(UINT id, uint32_t data) {
  UCString text;
  text.LoadStringA(id);
  AddTab(text, data);
}

// The index goes straight into the array, here as in EnableTab, SetTabClose and RemoveTab, so the
// caller must pass one from 0 to the tab count less 1.
void CTabCtrl::SetTabText(int index, const char *text) {
  m_tabs[index]->text = text ? text : "";
  Update();
}

void CTabCtrl::EnableTab(int index, int enabled) {
  // Reduced to 0 or 1 first, so that different nonzero values compare equal and cause no needless
  // rendering.
  enabled = enabled ? 1 : 0;
  if (m_tabs[index]->enabled == enabled) return;
  m_tabs[index]->enabled = enabled;
  Update();
}

void CTabCtrl::SetTabClose(int index, int hasClose) {
  m_tabs[index]->hasClose = hasClose ? 1 : 0;
  Update();
}

void CTabCtrl::RemoveTab(int index) {
  // Must run while the row still has its old length, because the hints are removed by counting the
  // tabs.
  RemoveToolHints();
  delete m_tabs[index];
  m_tabs.RemoveAt(index);
  // A selection past the end falls back to the new last tab, and the owner is told before the
  // strip is redrawn. Removing the sole tab while it is selected gives -1, which is reported too.
  if (m_selected > m_tabs.GetSize() - 1) {
    m_selected = m_tabs.GetSize() - 1;
    Notify(1, m_selected, 0, 0);
  }
  Update();
}

void CTabCtrl::DeleteAllTabs() {
  RemoveToolHints();
  for (int i = 0; i < m_tabs.GetSize(); ++i) delete m_tabs[i];
  m_tabs.SetSize(0);
  // The next tab added at the front is thus selected without a notification. Until then 0 is out
  // of range, which Render and HitTest treat as no selection.
  m_selected = 0;
  Update();
}

// Passing -1 clears the selection, and the owner is not told. Otherwise the owner hears of the
// change only with notify equal to 1, after the strip already shows it.
void CTabCtrl::SetCurSel(int index, int notify) {
  if (index == m_selected) return;
  m_selected = index;
  Update();
  if (index != -1 && notify == 1) Notify(1, index, 0, 0);
}

void CTabCtrl::SetTabStyle(uint32_t style, int redraw) {
  m_tabStyle = style;
  if (redraw) Update();
}

void CTabCtrl::SetArrowDirection(int right, int redraw) {
  m_arrowRight = right ? 1 : 0;
  if (redraw) Update();
}

// The hint functions return at once while m_toolTips is 0, so the flag is set before hints are
// added and cleared after they are removed.
void CTabCtrl::EnableToolTips(int on) {
  on = on ? 1 : 0;
  if (on == m_toolTips) return;
  if (on) {
    m_toolTips = 1;
    UpdateToolHints();
  } else {
    RemoveToolHints();
    m_toolTips = 0;
  }
}

// Fills a record, sends it and returns its result field, which starts as veto and which the owner
// can change. Code 1 follows a change of selection, 3 a press on the selected tab, 4 a click on
// the arrow and 5 one on a close box; OnLButtonDown sends code 2 itself, before a click changes
// the selection.
int CTabCtrl::Notify(int code, int value, int veto, int extra) {
  TABCTRLNOTIFY record{};
  record.code = code;
  record.value = value;
  record.result = veto;
  record.extra = extra;
  SendNotify(&record);
  return record.result;
}

int CTabCtrl::NaturalCaption(const TABINFO &tab) const {
  HDC dc = GetDC(nullptr);
  // Measured in the font DrawTab uses for the selected tab, so a tab keeps its width when the
  // selection moves.
  HGDIOBJ old = SelectObject(dc, GetSharedUIFont(1));
  SIZE size{};
  GetTextExtentPoint32A(dc, tab.text, tab.text.GetLength(), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx + 6;
}

// Places one tab, starting from its straight side at edge. With TABCTRL_LEFT, an edge of 6 and a
// caption of 40, textEdge is 46, a close box spans 48 to 62, and the slanted side ends m_slant
// further right. Without that style the same steps run from right to left.
void CTabCtrl::Measure(TABINFO &tab, int edge, int caption) {
  const int mid = m_rect.Height() / 2;
  if (m_tabStyle & TABCTRL_LEFT) {
    tab.left = edge;
    tab.textEdge = edge + caption;
    if (tab.hasClose) {
      tab.closeRect = UCRect(tab.textEdge + 2, mid - 7, tab.textEdge + 16, mid + 7);
      tab.right = tab.closeRect.right + m_slant;
    } else {
      tab.right = tab.textEdge + m_slant;
    }
  } else {
    tab.right = edge;
    tab.textEdge = edge - caption;
    if (tab.hasClose) {
      tab.closeRect = UCRect(tab.textEdge - 16, mid - 7, tab.textEdge - 2, mid + 7);
      tab.left = tab.closeRect.left - m_slant;
    } else {
      tab.left = tab.textEdge - m_slant;
    }
  }
  // Cleared on each measurement, so Layout sets the flag only after Chain has run.
  tab.compressed = 0;
}

// Sets the tabs side by side, each starting 8 pixels inside the one before. It runs from the first
// tab rightwards with TABCTRL_LEFT, else from the last tab leftwards, so tab 0 is leftmost in both
// cases. It needs one caption width for each tab.
void CTabCtrl::Chain(const int *captions) {
  const int n = m_tabs.GetSize();
  if (m_tabStyle & TABCTRL_LEFT) {
    int edge = (m_tabStyle & TABCTRL_ARROW ? 14 : 0) + kEdge;
    for (int i = 0; i < n; ++i) {
      Measure(*m_tabs[i], edge, captions[i]);
      edge = m_tabs[i]->right - kOverlap;
    }
  } else {
    int edge = m_rect.Width() - kEdge;
    for (int i = n - 1; i >= 0; --i) {
      Measure(*m_tabs[i], edge, captions[i]);
      edge = m_tabs[i]->left + kOverlap;
    }
  }
}

// Mode 0 fits the row into the strip, 1 squeezes all captions to the minimum, and 2 only measures
// the natural length, without shifting tabs or touching hints. Every mode overwrites the stored
// positions. The result is the length the row takes up, 0 for an empty row.
int CTabCtrl::Layout(int mode) {
  const int n = m_tabs.GetSize();
  if (n == 0) return 0;
  const int x0 = m_tabStyle & TABCTRL_ARROW ? 14 : 0, width = m_rect.Width();
  std::vector<int> natural(n), captions(n);
  for (int i = 0; i < n; ++i) natural[i] = NaturalCaption(*m_tabs[i]);
  // The test for fitting below reads the positions this call stores.
  Chain(natural.data());
  const auto compressAll = [&] {
    std::fill(captions.begin(), captions.end(), kMinCaption);
    Chain(captions.data());
    for (int i = 0; i < n; ++i) m_tabs[i]->compressed = 1;
  };
  const bool fits = m_tabs[0]->left >= 0 && m_tabs[n - 1]->right <= width;
  if (mode == 1) {
    compressAll();
  } else if (mode == 0 && !fits) {
    // Without a selection the tabs are cut alike as with one: squeezing them all to the least caption
    // would throw away room that keeps their titles readable.
    const bool selected = m_selected >= 0 && m_selected < n;
    {
      // What a tab adds to the row beyond its caption.
      const int o = m_slant - kOverlap;
      int e, f;
      if (n > 1 && (m_tabStyle & TABCTRL_KEEP_SELECTED) && selected) {
        // The selected tab keeps its natural caption if it can, and the others share the rest.
        // With width 300, slant 16, 4 tabs and a selected caption of 60, e is 218 / 3 - 8 = 64 and
        // f is 300 - 3 * 72 - 22 = 62, enough for the 60.
        e = std::max(kMinCaption, (width - m_slant - kEdge - natural[m_selected]) / (n - 1) - o);
        f = width - (n - 1) * (e + o) - m_slant - kEdge;
      } else {
        // All tabs get the same limit: with width 300, slant 16 and 4 tabs it is 286 / 4 - 8 = 63,
        // and the row ends at 298.
        e = f = std::max(kMinCaption, (width + o - m_slant - kEdge) / n - o);
      }
      // The limits only cut; a tab with a short title does not grow to use spare room.
      for (int i = 0; i < n; ++i) captions[i] = std::min(natural[i], i == m_selected ? f : e);
      Chain(captions.data());
      // A cut of up to 6 pixels, the margin NaturalCaption adds, does not count: 80 cut to 74 is
      // not compressed, 80 cut to 73 is, and gets a tool hint.
      for (int i = 0; i < n; ++i) m_tabs[i]->compressed = natural[i] - captions[i] > 6 ? 1 : 0;
    }
  }
  if (mode == 2) return (m_tabStyle & TABCTRL_LEFT) ? m_tabs[n - 1]->right + 4 : m_tabs[n - 1]->right - m_tabs[0]->left + 12;
  // A right-aligned row that is too long would lose its first tabs; it moves right instead and is
  // cut at the far end. With the arrow shown, a first tab at -30 moves by 44 to 14.
  if (!(m_tabStyle & TABCTRL_LEFT) && m_tabs[0]->left < x0) {
    const int shift = x0 - m_tabs[0]->left;
    ShiftTabs(shift);
  }
  UpdateToolHints();
  return (m_tabStyle & TABCTRL_LEFT) ? m_tabs[n - 1]->right + 4 : m_tabs[n - 1]->right - m_tabs[0]->left + 12;
}

// Moves only the stored positions; the regions follow when DrawTab builds them again.
void CTabCtrl::ShiftTabs(int shift) {
  for (int i = 0; i < m_tabs.GetSize(); ++i) {
    TABINFO &t = *m_tabs[i];
    t.left += shift;
    t.right += shift;
    t.textEdge += shift;
    OffsetRect(&t.closeRect, shift, 0);
  }
}

void CTabCtrl::RemoveToolHints() {
  if (!m_toolTips || !m_owner) return;
  // Hint ids come from the tab's position, and the added 1 keeps them apart from the id of the
  // control itself.
  for (int i = 0; i < m_tabs.GetSize(); ++i) m_owner->RemoveToolHint(m_id + i + 1);
}

void CTabCtrl::UpdateToolHints() {
  if (!m_toolTips || !m_owner) return;
  RemoveToolHints();
  const int n = m_tabs.GetSize();
  const bool left = m_tabStyle & TABCTRL_LEFT;
  for (int i = 0; i < n; ++i) {
    TABINFO &t = *m_tabs[i];
    t.toolId = m_id + i + 1;
    // A title that is shown in full needs no hint.
    if (!t.compressed) continue;
    int from = t.left, to = t.right;
    // Hint areas stop where the neighbour begins, so that two of them do not claim the overlap.
    if (left && i + 1 < n) to = m_tabs[i + 1]->left;
    if (!left && i > 0) from = m_tabs[i - 1]->right;
    // Tab positions are relative to the strip, while the hint area is given with the strip's own
    // offset added.
    const RECT r{m_rect.left + from, m_rect.top + 1, m_rect.left + to, m_rect.bottom - 1};
    m_owner->SetToolHint(t.toolId, t.text, &r, 0);
  }
}

UCRect CTabCtrl::GetArrowRect() const {
  const int mid = m_rect.Height() / 2;
  return UCRect(2, mid - 7, 16, mid + 7);
}

int CTabCtrl::HitTest(POINT pt, int *index) const {
  if (index) *index = -1;
  if ((m_tabStyle & TABCTRL_ARROW) && GetArrowRect().PtInRect(pt)) return HIT_ARROW;
  // Neighbouring tabs overlap: the point belongs to the one drawn on top of it, the selected tab first
  // and then the others from the last drawn back; a disabled tab on top keeps it from those below.
  const int n = m_tabs.GetSize();
  const bool selected = m_selected >= 0 && m_selected < n;
  for (int k = -1; k < n; ++k) {
    // Reverses the drawing order of Render. With TABCTRL_LEFT, 3 tabs and tab 1 selected, the
    // order tried is 1, 2, 0.
    const int i = k < 0 ? m_selected : (m_tabStyle & TABCTRL_LEFT) ? n - 1 - k : k;
    if (k < 0 ? !selected : i == m_selected) continue;
    TABINFO &t = *m_tabs[i];
    // A tab that has not been drawn yet has no region and cannot be hit.
    if (!t.region.IsValid() || !t.region.PtInRgn(pt)) continue;
    if (!t.enabled) return 0;
    if (index) *index = i;
    // Only the selected tab shows a close box, so only there can it be hit.
    if (i == m_selected && t.hasClose && t.closeRect.PtInRect(pt)) return HIT_TAB | HIT_CLOSE;
    return HIT_TAB;
  }
  return 0;
}

void CTabCtrl::Update() {
  if (!IsVisible()) return;
  Render();
  Draw(nullptr, nullptr);
}

void CTabCtrl::Draw(UCGdi *gdi, const RECT *clip) {
  // The owner may move the strip without a redraw (its layout on a resize): the old image would show
  // the tabs where they were, cut at the new edge.
  if (IsVisible() && (!m_image.IsValid() || m_image.GetWidth() != m_rect.Width() || m_image.GetHeight() != m_rect.Height()))
    Render();
  PresentControlImage(*this, gdi, clip, m_image.IsValid() ? static_cast<HBITMAP>(m_image) : nullptr);
}

void CTabCtrl::Render() {
  if (!PrepareControlImage(m_image, m_rect)) return;
  UCAutoGDI gdi(m_owner, m_image);
  if (!gdi) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  gdi->RectFill(RECT{0, 0, w, h}, GetSysColor(COLOR_BTNFACE));
  if (m_tabStyle & TABCTRL_ARROW) DrawArrowButton(gdi, m_arrowPressed);
  // DrawTab reads the edges set here, so the layout comes before any tab is drawn.
  Layout(0);
  const int n = m_tabs.GetSize();
  const bool selected = m_selected >= 0 && m_selected < n;
  // Drawn in the direction of the chain, so that a later tab covers the overlap with the one
  // before; the selected tab comes last and lies on top of both neighbours.
  for (int k = 0; k < n; ++k) {
    const int i = (m_tabStyle & TABCTRL_LEFT) ? k : n - 1 - k;
    if (i != m_selected) DrawTab(gdi, i);
  }
  if (selected) DrawTab(gdi, m_selected);
  const COLORREF dark = GetSysColor(COLOR_3DDKSHADOW);
  if (!selected) {
    gdi->RectFill(0, h - 1, w, h, dark);
  } else {
    const TABINFO &s = *m_tabs[m_selected];
    // The base line is left open below the selected tab, which joins it to the area underneath.
    gdi->RectFill(0, h - 1, s.left + 1, h, dark);
    gdi->RectFill(s.right, h - 1, w, h, dark);
  }
}

void CTabCtrl::DrawTab(UCGdi *gdi, int index) {
  TABINFO &t = *m_tabs[index];
  const int top = 1, bottom = m_rect.Height() - 1;
  const bool left = m_tabStyle & TABCTRL_LEFT;
  POINT pts[4];
  if (left)
    pts[0] = {t.left, bottom}, pts[1] = {t.left, top}, pts[2] = {t.textEdge + (t.hasClose ? 16 : 0) - 2, top},
    pts[3] = {t.right, bottom};
  else
    pts[0] = {t.right, bottom}, pts[1] = {t.right, top}, pts[2] = {t.textEdge + 2, top}, pts[3] = {t.left, bottom};
  // The region uses the same corners as the painted shape, so a click on the slanted side goes to
  // the tab seen there.
  t.region.CreatePolygonRgn(pts, 4);
  const bool pressed = index == m_pressedTab, isSelected = index == m_selected;
  const COLORREF fill = GetSysColor(pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  gdi->PolygonFill(pts, 4, 1, fill, fill, 1);
  const COLORREF text =
      GetSysColor(!t.enabled ? COLOR_GRAYTEXT : pressed ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  gdi->PushFont(GetSharedUIFont(isSelected ? 1 : 0));
  if (left)
    gdi->DrawStringEx(t.left + 2, top + 4, t.textEdge, t.text, text, 2, 0, 0);
  else
    gdi->DrawStringEx(t.textEdge, top + 4, t.right, t.text, text, 2, 0, 0);
  gdi->PopFont();
  JoinPoints(*gdi, pts, 4, GetSysColor(COLOR_3DDKSHADOW));
  if (isSelected) {
    // The light inner line lies one pixel inside the outline, which is to the right of the
    // straight side or, in the mirrored form, to its left.
    const int side = left ? 1 : -1;
    const POINT inner[3] = {{pts[0].x + side, bottom}, {pts[1].x + side, top + 1}, {pts[2].x - side, top + 1}};
    JoinPoints(*gdi, inner, 3, GetSysColor(COLOR_BTNHIGHLIGHT));
    if (t.hasClose) DrawClose(gdi, t.closeRect, fill, m_closePressed, m_closeHot == index, t.enabled);
  }
}

void CTabCtrl::DrawClose(UCGdi *gdi, const UCRect &r, COLORREF back, int pressed, int hot, int enabled) {
  gdi->RectFill(r, back);
  if (hot) {
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    gdi->RectFill(r, BlendControlColor(back, highlight, pressed ? 180 : 70));
    gdi->FrameRect(r.left, r.top, r.right, r.bottom, 1, highlight);
  }
  const COLORREF colour =
      !enabled ? GetSysColor(COLOR_GRAYTEXT) : (pressed || hot) ? RGB(230, 230, 230) : RGB(32, 32, 32);
  // In the 14 by 14 box from Measure, the cross runs from 4 to 10 across and from 3 to 9 down.
  gdi->DrawLine(r.right - 10, r.top + 3, r.right - 4, r.bottom - 5, 2, colour);
  gdi->DrawLine(r.right - 10, r.bottom - 5, r.right - 4, r.top + 3, 2, colour);
}

void CTabCtrl::DrawArrowButton(UCGdi *gdi, int pressed) {
  const UCRect r = GetArrowRect();
  const COLORREF face = GetSysColor(COLOR_BTNFACE), highlight = GetSysColor(COLOR_HIGHLIGHT);
  gdi->RectFill(r, face);
  // The pressed look appears only together with the hot one, which is why OnLButtonDown sets both
  // flags.
  if (m_arrowHot) {
    gdi->RectFill(r, BlendControlColor(face, highlight, pressed ? 180 : 70));
    gdi->FrameRect(r.left, r.top, r.right, r.bottom, 1, highlight);
  }
  const COLORREF colour = m_arrowHot ? highlight : GetSysColor(COLOR_3DDKSHADOW);
  POINT pts[4];
  if (m_arrowRight) {
    const POINT shape[4] = {{0, 0}, {3, 3}, {3, 4}, {0, 7}};
    // Centres the small shape: in the 14 by 14 button the right arrow starts 5 pixels in and 3
    // down.
    for (int i = 0; i < 4; ++i) pts[i] = {r.left + r.Width() / 2 - 2 + shape[i].x, r.top + r.Height() / 2 - 4 + shape[i].y};
  } else {
    const POINT shape[4] = {{0, 0}, {7, 0}, {4, 3}, {3, 3}};
    for (int i = 0; i < 4; ++i) pts[i] = {r.left + r.Width() / 2 - 4 + shape[i].x, r.top + r.Height() / 2 - 2 + shape[i].y};
  }
  gdi->PolygonFill(pts, 4, 1, colour, colour, 1);
}

// Holds control until the button is released and returns whether the last position was inside. It
// starts from true because the press itself hit the part, and show is called only when the pointer
// crosses the border. The coordinates given to inside are relative to the strip.
bool CTabCtrl::Track(const std::function<bool(POINT)> &inside, const std::function<void(bool)> &show) {
  POINT last{INT32_MIN, INT32_MIN};
  bool in = true;
  while (IsPrimaryButtonDown()) {
    POINT p;
    m_owner->GetCursorPos(&p, 1);
    if (p.x == last.x && p.y == last.y) continue;
    last = p;
    const bool now = inside(ToStrip(p));
    if (now != in) {
      in = now;
      show(in);
      Update();
      // Paints the new state at once, while the loop is still running.
      m_owner->UpdateWindow();
    }
  }
  return in;
}

int CTabCtrl::OnLButtonDown(POINT pt, int) {
  if (!IsVisible() || !IsEnabled()) return 1;
  int index;
  const int hit = HitTest(ToStrip(pt), &index);
  const auto redraw = [this] {
    Update();
    m_owner->UpdateWindow();
  };
  if (hit & HIT_ARROW) {
    m_arrowHot = m_arrowPressed = 1;
    redraw();
    const bool in = Track([this](POINT p) { return GetArrowRect().PtInRect(p) != 0; },
                          [this](bool now) { m_arrowPressed = now ? 1 : 0; });
    m_arrowPressed = 0;
    // The direction flips before the owner is notified, so the owner already finds the new one.
    if (in) m_arrowRight = m_arrowRight ? 0 : 1;
    redraw();
    if (in) Notify(4, -1, 1, 0);
  } else if (hit & HIT_CLOSE) {
    const UCRect close = m_tabs[index]->closeRect;
    m_closeHot = index;
    m_closePressed = 1;
    redraw();
    const bool in = Track([close](POINT p) { return close.PtInRect(p) != 0; },
                          [this](bool now) { m_closePressed = now ? 1 : 0; });
    m_closePressed = 0;
    m_closeHot = in ? index : -1;
    redraw();
    // Sent last, with no tab used afterwards, so the owner can remove the tab while handling it.
    if (in) Notify(5, index, 1, 0);
  } else if (hit & HIT_TAB) {
    if (index == m_selected) {
      Notify(3, index, 1, 0);
      return 1;
    }
    m_pressedTab = index;
    redraw();
    TABINFO &tab = *m_tabs[index];
    // Held by reference because each redraw builds the region anew; the record stays at its
    // address while the row is unchanged.
    const bool in = Track([&tab](POINT p) { return tab.region.PtInRgn(p) != 0; },
                          [this, index](bool now) { m_pressedTab = now ? index : -1; });
    m_pressedTab = -1;
    redraw();
    if (!in) return 1;
    TABCTRLNOTIFY record{};
    record.code = 2;
    record.value = index;
    record.result = 0;
    record.extra = 1;
    SendNotify(&record);
    // A nonzero result from the owner refuses the change, and the old selection stays.
    if (record.result) return 1;
    m_selected = index;
    Update();
    // The same record goes out again, now as the report of the change. Its extra of 1 tells a
    // click from a change through SetCurSel, which sends 0.
    record.code = 1;
    SendNotify(&record);
  }
  return 1;
}

void CTabCtrl::OnMouseMove(POINT pt) {
  int index;
  const int hit = HitTest(ToStrip(pt), &index);
  const int arrow = hit & HIT_ARROW ? 1 : 0;
  // Moves within the same part change nothing here and so cost no rendering.
  bool changed = arrow != m_arrowHot;
  m_arrowHot = arrow;
  if ((hit & HIT_CLOSE) && m_closeHot == -1) {
    m_closeHot = index;
    changed = true;
  } else if (!(hit & HIT_CLOSE) && m_closeHot != -1) {
    m_closeHot = -1;
    changed = true;
  }
  if (changed) Update();
}

void CTabCtrl::OnMouseLeave() {
  // Without a hot part there is nothing to put back, and the rendering is skipped.
  if (!m_arrowHot && m_closeHot == -1) return;
  m_arrowHot = 0;
  m_closeHot = -1;
  Update();
}
