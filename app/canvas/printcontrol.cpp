/*
 * Lays out the area to print and the paper sheets over it, for a left and a right side of the
 * page, and lets the user drag them. LayoutSheets computes both groups from the settings and
 * remembers those settings; pointer handling and drawing do nothing until then, nor after
 * EndLayout. DistributeSheets spreads several sheets over the area. StoreLayout writes the
 * rectangles into the settings in millimetres, and ApplyStoredLayout reads them back for the same
 * paper. Drags change the rectangles in page pixels, and OnRelease stores them. Drawing shades the
 * window and leaves clear what falls on a sheet.
 */
#include "app/canvas/printcontrol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/canvas/controlviews.h"
#include "app/controls/resourceid.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/length/uclength.h"
#include "common/geometry/ulgeometry.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/layers/qvlayer.h"
#include "core/render/qvbitmap.h"

namespace {

// Page pixels. The floor holds for a dragged sheet's width and for both sides of a dragged area; a
// sheet's height follows from the paper's proportions and can be smaller.
constexpr int kSmallestSheet = 100;

// The rectangle of size (w, h) that has its corner c (0 top-left, 1 bottom-left, 2 bottom-right,
// 3 top-right) at p.
UCRect RectAtCorner(const UCPoint &p, int c, int w, int h) {
  // The numbers match the corners of _CTRLINFOS, so (c + 2) % 4 is the opposite corner. Corner 2
  // at (500, 700) with a size of 200 x 300 gives (300, 400, 500, 700).
  switch (c) {
    case 0: return UCRect(p.x, p.y, p.x + w, p.y + h);
    case 1: return UCRect(p.x, p.y - h, p.x + w, p.y);
    case 2: return UCRect(p.x - w, p.y - h, p.x, p.y);
    default: return UCRect(p.x - w, p.y, p.x, p.y + h);
  }
}

// The right edge is the left plus w, not the centre plus w / 2, so odd sizes survive: 101 about x
// 200 runs from 150 to 251.
UCRect RectAtCentre(const UCPoint &c, int w, int h) { return UCRect(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h); }

UCPoint Centre(const UCRect &r) { return UCPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The page rectangle as drawn in the window: a polygon on a turned view.
void FillPageRect(QVBitmap &target, CPageView *view, const UCRect &r, uint32_t colour, int turned) {
  const UCPoint at[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
  UCPoint w[4];
  for (int k = 0; k < 4; ++k) view->PageToWindowPoint(w[k], at[k].x, at[k].y);
  if (turned) {
    target.FillPolygon(w, 4, colour, 0);
    return;
  }
  // Corners 0 and 2 are opposite, but a mirrored view can swap which has the smaller coordinate,
  // hence the minimum and maximum.
  const UCRect box(std::min(w[0].x, w[2].x), std::min(w[0].y, w[2].y), std::max(w[0].x, w[2].x),
                   std::max(w[0].y, w[2].y));
  target.RectFill(box, colour, 0);
}

void OutlinePageRect(QVBitmap &target, CPageView *view, const UCRect &r, uint32_t colour, int blend) {
  const UCPoint at[4] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}};
  UCPoint w[4];
  for (int k = 0; k < 4; ++k) {
    view->PageToWindowPoint(w[k], at[k].x, at[k].y);
    w[k] = UCPoint(w[k].x - 1, w[k].y - 1);
  }
  for (int k = 0; k < 4; ++k) target.DrawSegment(w[k].x, w[k].y, w[(k + 1) % 4].x, w[(k + 1) % 4].y, 2, colour, blend);
}

}  // namespace

// ---- rectangles

UCRect CPrintControl::_CTRLINFOS::GetRect() const {
  // Two opposite corners are enough, as the rectangle stays upright in page coordinates.
  return UCRect(corners[0].pos.x, corners[0].pos.y, corners[2].pos.x, corners[2].pos.y);
}

// Moves the corners and leaves their selection and drag state alone, so a rectangle can be resized
// in the middle of a drag.
void CPrintControl::_CTRLINFOS::SetRect(const UCRect &r) {
  corners[0].pos = UCPoint(r.left, r.top);
  corners[1].pos = UCPoint(r.left, r.bottom);
  corners[2].pos = UCPoint(r.right, r.bottom);
  corners[3].pos = UCPoint(r.right, r.top);
}

// ---- settings

int CPrintControl::IsActive(CPageView *view) { return view && view->IsShowPrintControl() && m_settings ? 1 : 0; }

// Paper reduction means a single sheet that the pointer cannot grab and that Relayout builds anew.
int CPrintControl::Reduces() const { return m_settings && m_settings->IsPaperReduction(); }

// Falls back to 600 without a page or a positive resolution, so the conversions to and from
// millimetres have a usable value.
double CPrintControl::PageResolution() const {
  QVPageDocument *page = GetPageDocument();
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600.0;
}

// The result stays within 1 to 4, the number of corners that DistributeSheets and ResizeAll can
// assign: a stored 0 gives 1 and a 9 gives 4.
int CPrintControl::SheetCount() const {
  if (!m_settings || !m_settings->m_separate || m_settings->IsPaperReduction()) return 1;
  return std::clamp(static_cast<int>(m_settings->m_separateCount), 1, 4);
}

// Setting 1 turns the paper in every case, and 2 turns it when area and paper lie in different
// directions, such as a 2000 x 1000 area on 2100 x 2970 paper. A square area or square paper is
// not turned. Needs m_settings.
int CPrintControl::SheetRotated(const UCRect &area) const {
  if (m_settings->m_rotate == 1) return 1;
  if (m_settings->m_rotate != 2) return 0;
  const int aw = area.Width(), ah = area.Height();
  return (aw > ah && m_paperHeight > m_paperWidth) || (ah > aw && m_paperWidth > m_paperHeight);
}

// Size of one sheet in page pixels, cut to whole numbers. The paper's own size is in pixels at the
// paper's resolution, so most branches work out how many paper pixels go to one page pixel.
UCSize CPrintControl::SheetSize(const UCRect &area, int side) const {
  double pw = m_paperWidth, ph = m_paperHeight;
  if (SheetRotated(area)) std::swap(pw, ph);
  const double aw = area.Width(), ah = area.Height();
  const PageGroup &group = side == 0 ? m_left : m_right;
  auto size = [](double w, double h) { return UCSize(static_cast<int>(w), static_cast<int>(h)); };
  switch (m_settings->m_outputSize) {
    case 1: {
      // An area or paper of no size is not fitted.
      if (aw <= 0 || ah <= 0 || pw <= 0 || ph <= 0) return size(pw, ph);
      // The smaller factor wins, so the area fits on the sheet both ways: 1000 x 2000 on 3000 x
      // 4000 paper gives factors 3 and 2, and the sheet becomes 1500 x 2000.
      const double k = std::min(pw / aw, ph / ah);
      return size(pw / k, ph / k);
    }
    case 2:
    case 4:
    case 5: {
      if (aw <= 0 || ah <= 0 || pw <= 0 || ph <= 0) return size(pw, ph);
      // Here the area has half the paper's width, or the whole width for a spread of both pages,
      // and with size 5 half the height too. A 1000 x 1000 area on 4000 x 3000 paper gives 2 and
      // 3, so 2000 x 1500; with size 5 it gives 2 and 1.5, so 2666 x 2000.
      double kx = (pw / 2) / aw;
      if (m_settings->m_outputPage == 2 && m_settings->m_spread) kx *= 2;
      const double ky = (m_settings->m_outputSize == 5 ? ph / 2 : ph) / ah;
      const double k = std::min(kx, ky);
      return size(pw / k, ph / k);
    }
    case 3: return size(pw, ph);
    case 6:
      // Keeps the size the user has dragged. With no sheet yet, the real paper size below is the
      // start.
      if (!group.sheets.empty()) {
        const UCRect r = group.sheets[0].GetRect();
        return UCSize(r.Width(), r.Height());
      }
      [[fallthrough]];
    default: {
      // The real paper size at the page's resolution: 2000 pixels at 300 dpi cover 4000 on a 600
      // dpi page.
      const double scale = m_paperResolution > 0 ? PageResolution() / m_paperResolution : 1.0;
      return size(pw * scale, ph * scale);
    }
  }
}

// Output size 0 centres on the page instead of the area. Unless the structure is 1, the page
// counts as two halves: at a width of 4000, side 0 centres on 1000 and side 1 on 3000.
UCPoint CPrintControl::SheetCentre(const UCRect &area, int side, CPageView *view) const {
  QVPageDocument *page = GetPageDocument();
  if (m_settings->m_outputSize != 0 || !page) return Centre(area);
  const QVPageInfo *info = page->GetPageInfo();
  if (view && !view->GetTargetLayer() && info->IsTombowMerge()) return Centre(area);
  const int w = page->GetWidthAsPixel(), h = page->GetHeightAsPixel();
  if (info->GetStructure() == 1) return UCPoint(w / 2, h / 2);
  return UCPoint(side == 0 ? w / 4 : w * 3 / 4, h / 2);
}

// First finds which sides are printed and their areas, then brings both groups into line. Sheets
// that exist are resized about their centres, and new ones are placed. Null settings are
// remembered too, which makes the control inactive.
void CPrintControl::LayoutSheets(QVPrintSettings *settings, CPageView *view) {
  m_settings = settings;
  QVPageDocument *page = GetPageDocument();
  if (!settings || !page) return;
  const QVPageInfo *info = page->GetPageInfo();
  const double res = PageResolution();
  const int outputPage = static_cast<int>(settings->m_outputPage);
  int on[2] = {0, 0};
  UCRect area[2];
  const int range = settings->m_details.m_area;
  auto one = [&](const UCRect &r) {
    const int side = outputPage == 1 ? 1 : 0;
    on[side] = !r.IsRectEmpty();
    area[side] = r;
  };
  if (range == 0 || range == 1) {
    info->GetFinishPos(100, outputPage, 1, range, on[0], area[0], on[1], area[1]);
    if (info->GetStructure() != 1 && outputPage == 2 && info->IsTombowMerge()) {
      UCRect u;
      if (on[0] && on[1]) u.UnionRect(&area[0], &area[1]);
      else u = on[0] ? area[0] : area[1];
      int m = info->GetTombowMerge().GetAsPixel(res);
      if (range == 1 && info->IsEnableDimension()) m -= info->GetTombowDitch().GetAsPixel(res);
      // Splits the union down the middle and pushes the halves apart by m: from x 100 to 2100 with
      // m at 50, the left half becomes 50 to 1050 and the right 1150 to 2150.
      const int mid = (u.left + u.right) / 2;
      area[0] = UCRect(u.left - m, u.top, mid - m, u.bottom);
      area[1] = UCRect(mid + m, u.top, u.right + m, u.bottom);
      on[0] = on[1] = 1;
    }
  } else if (range == 2) {
    if (settings->m_srcKind == 2 && view) {
      UCPoint origin;
      UCSize size;
      view->GetPageOriginAt(origin, res, 0);
      view->GetPageSizeAt(size, res, 0);
      one(UCRect(origin.x, origin.y, origin.x + size.cx, origin.y + size.cy));
    } else {
      info->GetFinishPos(100, outputPage, 0, 0, on[0], area[0], on[1], area[1]);
    }
  } else if (range == 3) {
    CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
    CSelectArea *select = handler ? handler->GetSelectArea() : nullptr;
    UCRect bounds;
    // Without a selection both sides stay off, and the loop below hides both groups.
    if (select && select->GetRect(bounds, 0)) {
      // A selection that belongs to a layer is in that layer's coordinates, while the areas here
      // are in page pixels.
      if (QVLayer *layer = select->GetLayer(0)) bounds = layer->LayerToPage(bounds);
      one(bounds);
    }
  }
  // Both pages on one paper become one area, kept in the left group. If the right page alone is
  // on, the left group takes it over.
  if (outputPage == 2 && settings->IsMultiInPaper() && on[1]) {
    if (on[0]) area[0].UnionRect(&area[0], &area[1]);
    else area[0] = area[1];
    on[0] = 1;
    on[1] = 0;
  }

  const int n = SheetCount();
  for (int side = 0; side < 2; ++side) {
    PageGroup &g = side == 0 ? m_left : m_right;
    // A side that is off is hidden, but its sheets and its valid flag stay, so the placement is
    // there again when the side returns.
    if (!on[side]) {
      g.flag = g.shown = 0;
      for (_CTRLINFOS &s : g.sheets) s.moving = 0;
      continue;
    }
    // With output size 6 the area is the user's own and survives a new layout; a group that is not
    // valid still takes the computed one.
    if (settings->m_outputSize != 6 || !g.valid) g.area.SetRect(area[side]);
    g.area.inUse = g.area.shown = 1;
    const UCRect a = g.area.GetRect();
    const UCSize size = SheetSize(a, side);
    for (_CTRLINFOS &s : g.sheets) s.SetRect(RectAtCentre(Centre(s.GetRect()), size.cx, size.cy));
    if (static_cast<int>(g.sheets.size()) > n) {
      g.sheets.resize(static_cast<size_t>(n));
      for (_CTRLINFOS &s : g.sheets) s.selected = s.moving = 0;
    }
    for (int k = 0; static_cast<int>(g.sheets.size()) < n; ++k) {
      // New sheets are staggered by 10 window pixels to the right and down, so that sheets on the
      // same spot can be told apart and grabbed by their outlines.
      const int d = view ? view->WindowToPageLength(10 * k) : 10 * k;
      const int sheetSide = outputPage;
      const int os = static_cast<int>(settings->m_outputSize);
      const UCPoint c = Centre(a);
      UCRect r;
      if (os == 2 || (os == 4 && outputPage != 2)) {
        // The sheet shares an outer edge with the area, which puts the area on one half of it: for
        // x from 1000 to 2000 and a 2000 wide sheet, the left side gives 1000 to 3000 and the
        // other 0 to 2000.
        const int left = sheetSide == 0 ? a.left + d : a.right + d - size.cx;
        const int top = c.y - size.cy / 2 + d;
        r = UCRect(left, top, left + size.cx, top + size.cy);
      } else if (os == 5) {
        const int left = sheetSide == 0 ? a.left + d : sheetSide == 1 ? a.right + d - size.cx : c.x - size.cx / 2 + d;
        r = UCRect(left, a.top + d, left + size.cx, a.top + d + size.cy);
      } else {
        const UCPoint at = SheetCentre(a, side, view);
        r = RectAtCentre(UCPoint(at.x + d, at.y + d), size.cx, size.cy);
      }
      _CTRLINFOS s;
      s.inUse = s.shown = 1;
      s.SetRect(r);
      g.sheets.push_back(s);
    }
    for (_CTRLINFOS &s : g.sheets) s.inUse = s.shown = 1;
    g.valid = g.flag = g.shown = 1;
  }
}

// Spreads the sheets so that together they reach the edges of the area. Unless forced, a group
// that already has the right number keeps its placement.
void CPrintControl::DistributeSheets(CPageView *view, int force) {
  if (!m_settings) return;
  const int n = SheetCount();
  for (int side = 0; side < 2; ++side) {
    PageGroup &g = side == 0 ? m_left : m_right;
    if (!g.valid || (static_cast<int>(g.sheets.size()) == n && !force)) continue;
    const UCRect a = g.area.GetRect();
    // The size has to be read before the sheets are cleared, so that a size the user dragged is
    // kept.
    UCSize first = g.sheets.empty() ? SheetSize(a, side) : UCSize(g.sheets[0].GetRect().Width(), g.sheets[0].GetRect().Height());
    const int w = first.cx, h = first.cy, W = a.Width(), H = a.Height();
    g.sheets.clear();
    for (int k = 0; k < n; ++k) {
      UCRect r;
      if (n == 1) {
        r = RectAtCentre(SheetCentre(a, side, view), w, h);
      } else if (W < w && H > h) {
        // Even steps from the top edge to the bottom: for H 3000, h 1200 and three sheets, the
        // offsets are 0, 900 and 1800. The divisor is not zero, as a single sheet was handled
        // above.
        const int top = a.top + (H - h) * k / (n - 1);
        r = UCRect(Centre(a).x - w / 2, top, Centre(a).x - w / 2 + w, top + h);
      } else if (W > w && H < h) {
        const int left = a.left + (W - w) * k / (n - 1);
        r = UCRect(left, Centre(a).y - h / 2, left + w, Centre(a).y - h / 2 + h);
      } else {
        // Two sheets lie on a diagonal and so reach all four edges. ResizeAll holds the same
        // corner for the same index, so the two orders have to change together.
        static const int kOrder[4] = {0, 2, 1, 3};  // top-left, bottom-right, bottom-left, top-right
        const int c = kOrder[k % 4];
        const UCPoint at[4] = {{a.left, a.top}, {a.left, a.bottom}, {a.right, a.bottom}, {a.right, a.top}};
        r = RectAtCorner(at[c], c, w, h);
      }
      _CTRLINFOS s;
      s.inUse = s.shown = 1;
      s.SetRect(r);
      g.sheets.push_back(s);
    }
  }
  StoreLayout();
}

// Millimetres keep the placement independent of the page's resolution. The paper's size and
// resolution go along, because ApplyStoredLayout accepts the placement for that paper alone.
void CPrintControl::StoreLayout() {
  if (!m_settings) return;
  m_settings->m_paperWidth = m_paperWidth;
  m_settings->m_paperHeight = m_paperHeight;
  m_settings->m_paperResolution = m_paperResolution;
  const double res = PageResolution();
  auto mm = [res](double px) { return UCLength(px, 0, res).GetAs(2); };
  auto put = [&](QVPrintPlacement &p, const UCRect &r) {
    p.enable = 1;
    p.centerX = mm((r.left + r.right) / 2.0);
    p.centerY = mm((r.top + r.bottom) / 2.0);
    p.width = mm(r.Width());
    p.height = mm(r.Height());
  };
  for (int side = 0; side < 2; ++side) {
    const PageGroup &g = side == 0 ? m_left : m_right;
    // The settings keep what they already hold for a hidden side.
    if (!g.shown) continue;
    auto data = [&](int i) -> QVPrintPlacement & {
      return side == 0 ? m_settings->GetLeftData(i) : m_settings->GetRightData(i);
    };
    put(data(0), g.area.GetRect());
    // Slot 0 is the area and the sheets follow from slot 1. Unused slots are cleared, or sheets
    // removed since the last store would come back on reading.
    for (int i = 1; i < QVPRINT_PLACEMENTS; ++i) {
      if (i - 1 < static_cast<int>(g.sheets.size())) put(data(i), g.sheets[static_cast<size_t>(i - 1)].GetRect());
      else data(i) = QVPrintPlacement{0, 0, 0, 0, 0};
    }
  }
}

// Under paper reduction the groups are emptied first, since LayoutSheets would otherwise keep the
// sheets at their old centres.
void CPrintControl::Relayout(CPageView *view) {
  if (Reduces()) {
    for (PageGroup *g : {&m_left, &m_right}) {
      g->valid = 0;
      g->sheets.clear();
    }
  }
  LayoutSheets(m_settings, view);
  StoreLayout();
}

// Starts from a computed layout, which stands if the paper differs from the stored one or is
// reduced, and for a side with no stored area.
void CPrintControl::ApplyStoredLayout(QVPrintSettings *settings, CPageView *view) {
  LayoutSheets(settings, view);
  if (!settings || settings->m_paperWidth != m_paperWidth || settings->m_paperHeight != m_paperHeight ||
      settings->m_paperResolution != m_paperResolution || settings->IsPaperReduction())
    return;
  const double res = PageResolution();
  auto px = [res](double mm) { return UCLength(mm, 2, res).GetAsPixelD(res); };
  auto rect = [&](const QVPrintPlacement &p) {
    const double w = px(p.width), h = px(p.height), cx = px(p.centerX), cy = px(p.centerY);
    // Rounds the edges, because the way through millimetres can return 99.9999 for 100, and a
    // plain cast would lose a pixel.
    return UCRect(static_cast<int>(std::lround(cx - w / 2)), static_cast<int>(std::lround(cy - h / 2)),
                  static_cast<int>(std::lround(cx + w / 2)), static_cast<int>(std::lround(cy + h / 2)));
  };
  const int most = settings->m_separate ? std::clamp(static_cast<int>(settings->m_separateCount), 1, 4) : 1;
  for (int side = 0; side < 2; ++side) {
    PageGroup &g = side == 0 ? m_left : m_right;
    const QVPrintPlacement &stored = side == 0 ? settings->GetLeftData(0) : settings->GetRightData(0);
    if (!stored.enable) continue;
    g.area.SetRect(rect(stored));
    g.area.inUse = g.area.shown = 1;
    g.sheets.clear();
    for (int i = 1; i < QVPRINT_PLACEMENTS && static_cast<int>(g.sheets.size()) < most; ++i) {
      const QVPrintPlacement &p = side == 0 ? settings->GetLeftData(i) : settings->GetRightData(i);
      if (!p.enable) continue;
      _CTRLINFOS s;
      s.inUse = s.shown = 1;
      s.SetRect(rect(p));
      g.sheets.push_back(s);
    }
  }
  QVPageDocument *page = GetPageDocument();
  const int single = page && page->GetPageInfo()->GetStructure() == 1;
  // Placements of a side that is no longer printed may still be enabled, as StoreLayout skips
  // hidden sides; the group is emptied so they do not show.
  if (single || settings->m_outputPage == 0) m_right = PageGroup();
  if (settings->m_outputPage == 1) m_left = PageGroup();
}

// Discards the groups of the printed sides and spreads the sheets anew. Output size 6 keeps its
// area and sheet size, and just the positions are reset.
void CPrintControl::ResetLayout(CPageView *view) {
  if (!m_settings) return;
  if (m_settings->m_outputSize != 6) {
    const uint32_t out = m_settings->m_outputPage;
    if (out == 0 || out == 2) {
      m_left.valid = 0;
      m_left.sheets.clear();
    }
    if (out == 1 || out == 2) {
      m_right.valid = 0;
      m_right.sheets.clear();
    }
  }
  LayoutSheets(m_settings, view);
  DistributeSheets(view, 1);
  StoreLayout();
}

// The settings are let go of, not deleted. Clearing the valid flags makes the next LayoutSheets
// take a fresh area even with output size 6.
void CPrintControl::EndLayout() {
  m_left.valid = m_right.valid = 0;
  m_settings = nullptr;
}

// ---- pointer

int CPrintControl::HitRect(_CTRLINFOS &info, const UCPoint &pt, int tolerance) {
  // A rectangle is grabbed by its outline; a press well inside it misses. Corners react with
  // output size 6 alone and come before the edges, as a point at a corner is close to two edges as
  // well.
  if (!info.inUse || !info.shown) return 0;
  if (m_settings->m_outputSize == 6) {
    for (Corner &c : info.corners) {
      if (std::abs(c.pos.x - pt.x) > tolerance || std::abs(c.pos.y - pt.y) > tolerance) continue;
      c.saved = c.pos;
      c.selected = 1;
      c.state = 1;
      return 1;
    }
  }
  for (int k = 0; k < 4; ++k) {
    const UCPoint &a = info.corners[k].pos, &b = info.corners[(k + 1) % 4].pos;
    double t = 0;
    const double d = ulPtPosOnLine(pt.x, pt.y, a.x, a.y, b.x, b.y, nullptr, &t);
    // t is the place along the edge from 0 to 1. The test shuts out points that are near the line
    // but beyond its ends.
    if (d <= tolerance && t > 0 && t < 1) {
      info.selected = info.moving = 1;
      return 1;
    }
  }
  return 0;
}

int CPrintControl::OnPress(const UCPoint &pt, CPageView *view) {
  if (!m_settings || SpaceHeld() || Reduces()) return 0;
  for (PageGroup *g : {&m_left, &m_right}) {
    // Runs once, for the area.
    for (_CTRLINFOS *info = &g->area; info; info = nullptr) {
      info->selected = info->moving = 0;
      for (Corner &c : info->corners) c.selected = c.state = 0;
    }
    for (_CTRLINFOS &s : g->sheets) {
      s.selected = s.moving = 0;
      for (Corner &c : s.corners) c.selected = c.state = 0;
    }
  }
  if (!IsActive(view)) return 0;
  const int tol = ControlTolerance(view, 5);
  for (PageGroup *g : {&m_left, &m_right}) {
    if (!g->shown) continue;
    bool hit = false;
    // Sheets are tried before the area, so a sheet edge that lies on the area's edge is the one
    // grabbed. The first hit ends the search.
    for (_CTRLINFOS &s : g->sheets)
      if (!hit && HitRect(s, pt, tol)) hit = true;
    if (!hit && m_settings->m_outputSize == 6 && HitRect(g->area, pt, tol)) hit = true;
    if (!hit) continue;
    // The move in OnDrag measures its first step from here.
    m_lastPoint = m_pressPoint = pt;
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return 1;
  }
  return 0;
}

// Gives the other sheets of both groups the size of the dragged one. A lone sheet keeps the corner
// opposite the dragged one; among several, a sheet keeps the corner that DistributeSheets placed
// it by.
void CPrintControl::ResizeAll(const _CTRLINFOS *dragged, int corner, int width, int height) {
  for (PageGroup *g : {&m_left, &m_right}) {
    const int count = static_cast<int>(g->sheets.size());
    for (int i = 0; i < count; ++i) {
      _CTRLINFOS &s = g->sheets[static_cast<size_t>(i)];
      if (&s == dragged) continue;
      const UCRect r = s.GetRect();
      int fixed;
      if (count == 1) fixed = (corner + 2) % 4;
      else if (i == 0) fixed = 0;
      else if (i == 1) fixed = 2;
      else if (i == 2) fixed = 1;
      else if (i == 3) fixed = 3;
      else fixed = -1;
      if (fixed < 0) s.SetRect(RectAtCentre(Centre(r), width, height));
      else s.SetRect(RectAtCorner(s.corners[fixed].pos, fixed, width, height));
    }
  }
}

int CPrintControl::OnDrag(const UCPoint &pt, CPageView *view) {
  if (!m_settings || SpaceHeld() || Reduces()) return 0;
  m_currentPoint = pt;
  if (IsActive(view) && StillOnPressPixel(pt, view)) return 1;
  const int free = m_settings->m_outputSize == 6;
  // A rectangle grabbed by an edge follows the pointer.
  auto move = [&](_CTRLINFOS &info) {
    info.moving = 2;
    const int dx = pt.x - m_lastPoint.x, dy = pt.y - m_lastPoint.y;
    for (Corner &c : info.corners) c.pos = UCPoint(c.pos.x + dx, c.pos.y + dy);
    // The steps are relative, so the last point has to advance or the next call would add the same
    // distance again.
    m_lastPoint = pt;
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return 1;
  };
  for (int side = 0; side < 2; ++side) {
    PageGroup &g = side == 0 ? m_left : m_right;
    if (!g.valid) continue;
    for (_CTRLINFOS &s : g.sheets) {
      for (int k = 0; k < 4; ++k) {
        if (!s.corners[k].state) continue;
        s.corners[k].state = 2;
        const int opposite = (k + 2) % 4;
        const UCPoint fixedAt = s.corners[opposite].pos;
        // The width follows the pointer's x and the height comes from the paper: on 2000 x 3000
        // paper a width of 1000 gives 1500, or 666 when turned. Past the fixed corner the sheet
        // does not flip over; the distance counts as width on the same side.
        const int width = std::max(kSmallestSheet, std::abs(pt.x - fixedAt.x));
        double ratio = m_paperWidth > 0 ? static_cast<double>(m_paperHeight) / m_paperWidth : 1.0;
        if (SheetRotated(g.area.GetRect()) && ratio > 0) ratio = 1 / ratio;
        const int height = static_cast<int>(width * ratio);
        s.SetRect(RectAtCorner(fixedAt, opposite, width, height));
        s.corners[k].state = 2;
        ResizeAll(&s, k, width, height);
        ControlUpdateView(view, PAGEVIEW_OVERLAY);
        return 1;
      }
      if (s.moving) return move(s);
    }
    if (!free) continue;
    _CTRLINFOS &a = g.area;
    for (int k = 0; k < 4; ++k) {
      if (!a.corners[k].state) continue;
      a.corners[k].state = 2;
      const int opposite = (k + 2) % 4;
      const UCPoint fixedAt = a.corners[opposite].pos;
      const int width = std::max(kSmallestSheet, std::abs(pt.x - fixedAt.x));
      // Unlike a sheet, the area has no fixed proportions, so y sets its height.
      const int height = std::max(kSmallestSheet, std::abs(pt.y - fixedAt.y));
      a.SetRect(RectAtCorner(fixedAt, opposite, width, height));
      a.corners[k].state = 2;
      _CTRLINFOS &other = side == 0 ? m_right.area : m_left.area;
      // The area of the other side takes the same size about its own matching corner, so both
      // pages print equally large areas. Moving an area does not affect the other.
      if (other.inUse) other.SetRect(RectAtCorner(other.corners[opposite].pos, opposite, width, height));
      ControlUpdateView(view, PAGEVIEW_OVERLAY);
      return 1;
    }
    if (a.moving) return move(a);
  }
  return 0;
}

// Ends the grab and writes the layout into the settings, which a drag alone does not touch. The
// result tells whether something had been grabbed.
int CPrintControl::OnRelease(const UCPoint &, CPageView *view) {
  if (!m_settings || SpaceHeld() || !IsActive(view)) return 0;
  int released = 0;
  auto drop = [&released](_CTRLINFOS &info) {
    if (info.moving) released = 1;
    info.moving = 0;
    for (Corner &c : info.corners) {
      if (c.state) released = 1;
      c.state = 0;
    }
  };
  for (PageGroup *g : {&m_left, &m_right}) {
    if (!g->shown) continue;
    for (_CTRLINFOS &s : g->sheets) drop(s);
    if (m_settings->m_outputSize == 6) drop(g->area);
  }
  StoreLayout();
  return released;
}

int CPrintControl::OnHover(const UCPoint &pt, int, CResourceID *cursor, CPageView *view) {
  if (!m_settings || SpaceHeld() || !IsActive(view) || Reduces()) return 0;
  const int tol = ControlTolerance(view, 5);
  const int free = m_settings->m_outputSize == 6;
  auto show = [cursor](int32_t id) {
    if (cursor) *cursor = CResourceID(id, 1);
    return 1;
  };
  auto test = [&](const _CTRLINFOS &info) -> int32_t {
    if (!info.inUse || !info.shown) return 0;
    if (free)
      for (int k = 0; k < 4; ++k) {
        const Corner &c = info.corners[k];
        // A corner being dragged keeps its cursor even when the pointer is away from it, as
        // happens at the smallest size.
        if (c.state || (std::abs(c.pos.x - pt.x) <= tol && std::abs(c.pos.y - pt.y) <= tol))
          return k % 2 == 0 ? QVCURSOR_SIZE_NWSE : QVCURSOR_SIZE_NESW;
      }
    if (info.moving) return QVCURSOR_HANDLE;
    for (int k = 0; k < 4; ++k) {
      const UCPoint &a = info.corners[k].pos, &b = info.corners[(k + 1) % 4].pos;
      double t = 0;
      if (ulPtPosOnLine(pt.x, pt.y, a.x, a.y, b.x, b.y, nullptr, &t) <= tol && t > 0 && t < 1) return QVCURSOR_HANDLE;
    }
    return 0;
  };
  for (PageGroup *g : {&m_left, &m_right}) {
    if (!g->shown) continue;
    // The same order as in OnPress, so the cursor announces what a press would grab.
    for (const _CTRLINFOS &s : g->sheets)
      if (const int32_t id = test(s)) return show(id);
    if (free)
      if (const int32_t id = test(g->area)) return show(id);
  }
  return 0;
}

// ---- drawing

void CPrintControl::BitmapRender(QVBitmap *overlay, QVPageView *qview, const UCRect &) {
  // Builds the picture in a separate bitmap of the overlay's size and depth, so that later fills
  // can replace earlier ones before the result is laid under what the overlay already shows.
  auto *view = static_cast<CPageView *>(qview);
  if (!overlay || !view || view->IsHandlerBlocked() || !IsActive(view)) return;
  const int w = overlay->GetWidth(), h = overlay->GetHeight();
  if (w <= 0 || h <= 0) return;
  QVBitmap shade;
  shade.Create(w, h, overlay->GetBitCount());
  if (!shade.IsValid()) return;
  shade.RectFill(UCRect(0, 0, w, h), 0xE6404040u, 0);
  const int turned = view->GetRotate() != 0;
  for (const PageGroup *g : {&m_left, &m_right}) {
    if (!g->valid || !g->shown) continue;
    const UCRect area = g->area.GetRect();
    // Fills, clear parts and outlines go in separate passes over the sheets. In a single pass, the
    // fill of one sheet would cover the clear part or the outline of another that it overlaps.
    for (const _CTRLINFOS &s : g->sheets)
      if (s.shown) FillPageRect(shade, view, s.GetRect(), 0xC0FFFFFFu, turned);
    for (const _CTRLINFOS &s : g->sheets) {
      UCRect inside;
      const UCRect r = s.GetRect();
      // Alpha 0 takes the shade away where a sheet covers the area, so what will be printed shows
      // unchanged.
      if (s.shown && inside.IntersectRect(&r, &area)) FillPageRect(shade, view, inside, 0x00FFFFFFu, turned);
    }
    for (const _CTRLINFOS &s : g->sheets)
      if (s.shown) OutlinePageRect(shade, view, s.GetRect(), 0xF000FF00u, 1);
    OutlinePageRect(shade, view, area, 0xFF0000FFu, 0);
  }
  CompositeShade(*overlay, shade);
}

void CPrintControl::CompositeShade(QVBitmap &overlay, const QVBitmap &shade) {
  const int w = std::min(overlay.GetWidth(), shade.GetWidth()), h = std::min(overlay.GetHeight(), shade.GetHeight());
  if (overlay.GetBitCount() != shade.GetBitCount() || w <= 0 || h <= 0) return;
  // Without an alpha byte there is nothing to blend, so the rows are copied over the overlay. The
  // two row lengths may differ, hence a copy row by row.
  if (overlay.GetBitCount() != 32) {
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(overlay.GetBitCount() / 8);
    for (int y = 0; y < h; ++y)
      std::memcpy(overlay.GetBaseAddress() + static_cast<ptrdiff_t>(y) * overlay.GetRowBytes(),
                  shade.GetBaseAddress() + static_cast<ptrdiff_t>(y) * shade.GetRowBytes(), bytes);
    return;
  }
  // n / 255 for n up to 255 * 255, without a division.
  auto div255 = [](uint32_t n) { return (n * 0x8081u) >> 23; };
  for (int y = 0; y < h; ++y) {
    unsigned char *o = overlay.GetBaseAddress() + static_cast<ptrdiff_t>(y) * overlay.GetRowBytes();
    const unsigned char *s = shade.GetBaseAddress() + static_cast<ptrdiff_t>(y) * shade.GetRowBytes();
    for (int x = 0; x < w; ++x, o += 4, s += 4) {
      const uint32_t ao = o[3], as = s[3];
      // A fully transparent pixel has no meaningful colour, so it starts from white and the shade
      // darkens it from there.
      if (ao == 0) o[0] = o[1] = o[2] = 255;
      // The shade acts as far as the overlay is transparent: an opaque pixel gives v 0 and keeps
      // its colour. With overlay alpha 0, shade alpha 230 and shade value 64, v is 230, the drop
      // is 172 and white becomes 83.
      const uint32_t v = div255((255 - ao) * as);
      // The shade only darkens: c + v * (s - 255) / 255, truncated toward zero, not below 0.
      for (int c = 0; c < 3; ++c) {
        const uint32_t drop = div255(v * (255u - s[c]));
        o[c] = static_cast<unsigned char>(o[c] > drop ? o[c] - drop : 0);
      }
      // The transparencies multiply: an empty overlay pixel takes the shade's alpha, and an opaque
      // one stays at 255.
      o[3] = static_cast<unsigned char>(255 - div255((255 - as) * (255 - ao)));
    }
  }
}
