// Where a printed page lands on the paper, at which resolution it renders, and which piece of it each
// sheet shows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/fileio/fileexportrender.h"
#include "app/fileio/fileexportrender_p.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/storydochandler.h"
#include "common/length/uclength.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

namespace {

constexpr int kMillimetre = 2;

// A resolution of zero or less gives 0 rather than a division by zero, so a rectangle measured
// without a resolution collapses to no size. 300 pixels at 300 per inch are 25.4 mm.
double ToMm(double pixels, double resolution) { return resolution > 0 ? pixels * 25.4 / resolution : 0; }
// Rounds to the nearest pixel, so 10 mm at 300 per inch (118.11) becomes 118. A length taken to
// millimetres and back can therefore differ slightly, which CalcCallerRects allows for when it
// splits a page.
int ToPixels(double mm, double resolution) { return static_cast<int>(std::lround(mm * resolution / 25.4)); }
int Pixels(const UCLength &length, double resolution) { return length.GetAsPixel(resolution); }

// The page's own rectangle for an area, in pixels at the base resolution and in millimetres, with the
// crop-mark and bleed switches that go with it.
struct AreaSize {
  int width = 0, height = 0;
  double widthMm = 0, heightMm = 0;
  // Passed on to GetFinishPos, so that the position asked for there belongs to the same area as
  // the size held here.
  int tombow = 0, bleed = 0;
};

// Area 3, the selection, has no case of its own here and would be sized as area 0. CalcPrintLayout
// replaces it beforehand and UnprintedParts returns before it gets here.
AreaSize SizeForArea(const QVPageInfo &info, uint32_t area) {
  AreaSize a;
  const double base = info.GetBaseResolution();
  if (area == 2) {
    // One page of a spread: 4000 pixels over two pages give 2000. The height is shared by both
    // pages and stays undivided.
    a.width = Pixels(info.GetWidth(), base) / info.GetPageCount();
    a.height = Pixels(info.GetHeight(), base);
  } else if (area == 1) {
    a.width = Pixels(info.GetOutTombowWidth(), base);
    a.height = Pixels(info.GetOutTombowHeight(), base);
    a.tombow = a.bleed = 1;
  } else {
    a.width = Pixels(info.GetTombowWidth(), base);
    // Without the dimension switch only the width comes from the crop-mark size; the height is the
    // plain page height. GetPrinterPageInfo makes the same choice, and the two must agree.
    a.height = info.IsEnableDimension() ? Pixels(info.GetTombowHeight(), base) : Pixels(info.GetHeight(), base);
    a.tombow = 1;
  }
  a.widthMm = ToMm(a.width, base);
  a.heightMm = ToMm(a.height, base);
  return a;
}

// Stores centre and size instead of edges, so a sheet can share a page's centre and differ only in
// size. Edges 100 to 300 at 254 per inch give a centre of 20 mm and a width of 20 mm.
QVPrintPlacement Placement(const UCRect &r, double resolution) {
  return QVPrintPlacement{1, ToMm((r.left + r.right) / 2.0, resolution), ToMm((r.top + r.bottom) / 2.0, resolution),
                          ToMm(r.Width(), resolution), ToMm(r.Height(), resolution)};
}

// The inverse of Placement. The far edge is the near edge plus the full size, so an odd size
// survives the halving: centre 100 and width 5 give 98 to 103.
UCRect RectOf(const QVPrintPlacement &p, double resolution) {
  const int cx = ToPixels(p.centerX, resolution), cy = ToPixels(p.centerY, resolution);
  const int w = ToPixels(p.width, resolution), h = ToPixels(p.height, resolution);
  return UCRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
}

// Slot 0 holds the page's own rectangle, slots 1 and up the sheets laid over it. Side 0 is left,
// anything else right.
QVPrintPlacement &Slot(QVPrintSettings &s, int side, int i) { return side ? s.GetRightData(i) : s.GetLeftData(i); }
const QVPrintPlacement &Slot(const QVPrintSettings &s, int side, int i) {
  return side ? s.GetRightData(i) : s.GetLeftData(i);
}

// The page's selection in page pixels, or empty.
UCRect SelectionOf(CPageView *view) {
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CSelectArea *area = handler ? handler->GetSelectArea() : nullptr;
  UCRect r;
  if (!area || !area->GetRect(r, 0) || r.IsRectEmpty()) return UCRect();
  // The selection is relative to its layer until this conversion; with no layer it is used as it
  // stands.
  if (QVLayer *layer = area->GetLayer(0)) r = layer->LayerToPage(r);
  return r;
}

// Sheets of e by d in rows and columns over the whole rectangle, as few as cover it; neighbours overlap
// evenly and a single sheet in a direction is centred.
struct SheetGrid {
  UCRect area;
  int e = 1, d = 1, columns = 1, rows = 1;
  int Count() const { return columns * rows; }
  // Row by row from the top, each row from the left.
  std::vector<UCRect> Sheets() const {
    // Start of sheet k out of n. The surplus of n sheets over the length is shared among the n - 1
    // joins: length 250 with three sheets of 100 overlaps by 25, so they start at 0, 75 and 150.
    // The division rounds the overlap down, so the last sheet may run slightly past the end but
    // never stops short of it.
    const auto at = [](int start, int length, int sheet, int n, int k) {
      // Kept apart because the formula below would divide by zero for one sheet. A sheet larger
      // than the length starts before it: length 80 and sheet 100 start at -10.
      if (n == 1) return start + (length - sheet) / 2;
      return start + k * (sheet - (sheet * n - length) / (n - 1));
    };
    std::vector<UCRect> out;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i) {
        const int x = at(area.left, area.Width(), e, columns, i), y = at(area.top, area.Height(), d, rows, j);
        out.emplace_back(x, y, x + e, y + d);
      }
    return out;
  }
};

// Rounds the sheet counts up: 250 over 100 is 349 / 100, so 3. Sizes below 1 are raised to 1 to
// keep the divisions valid, and an empty area still gets one sheet.
SheetGrid GridOver(const UCRect &area, int e, int d) {
  SheetGrid g;
  g.area = area;
  g.e = std::max(1, e);
  g.d = std::max(1, d);
  g.columns = std::max(1, (area.Width() + g.e - 1) / g.e);
  g.rows = std::max(1, (area.Height() + g.d - 1) / g.d);
  return g;
}

// Swaps the sheet's sides, not the page's, so callers go on in the page's orientation and learn
// from the flag that the sheet was turned. Mode 1 turns regardless, mode 2 only when the
// orientations differ; a square counts as portrait.
void Rotate(const QVPrintSettings &s, int pageWidth, int pageHeight, int &w, int &h, int &rotated) {
  rotated = 0;
  const bool pageLandscape = pageHeight < pageWidth, areaLandscape = h < w;
  if (s.m_rotate == 1 || (s.m_rotate == 2 && pageLandscape != areaLandscape)) {
    std::swap(w, h);
    rotated = 1;
  }
}

}  // namespace

// Reads the wishes from job and writes the layout to pc, except that the sides to lay out come
// from pc.m_outputPage, which must be set before the call. Returns 0 once the slots are filled.
// Output sizes 2, 4, 5 and 6 return their own number instead, with only the area in pc changed.
int CFileExportRender::CalcPrintLayout(QVPageDocument *page, QVPrintSettings &pc, const QVPrintSettings &job) {
  const QVPageInfo &info = *page->GetPageInfo();
  pc.m_details.m_area = job.m_details.m_area == 3 ? 1 : job.m_details.m_area;
  const AreaSize a = SizeForArea(info, pc.m_details.m_area);
  const double base = info.GetBaseResolution();
  const int paperW = job.m_paperWidth, paperH = job.m_paperHeight;
  const double paperRes = job.m_paperResolution;
  // Scale of the page in percent of its base resolution. Output size 0 renders at the paper's
  // resolution, so 600 over a base of 300 gives 200; output size 3 keeps 100.
  double K = 100;
  switch (job.m_outputSize) {
    case 0: K = paperRes * 100 / base; break;
    case 1:
      K = 100.0 * std::min(a.width ? paperW / a.width : 0, a.height ? paperH / a.height : 0);
      break;
    case 2:
    case 4:
    case 5:
    case 6: return static_cast<int>(job.m_outputSize);
    default: break;
  }
  const int P = static_cast<int>(K * a.width / 100), Q = static_cast<int>(K * a.height / 100);
  // The resolution at which the scaled page keeps its real size; it turns scaled pixels back into
  // millimetres.
  const double finishRes = base * K / 100;
  const bool left = pc.m_outputPage == 0 || pc.m_outputPage == 2, right = pc.m_outputPage == 1 || pc.m_outputPage == 2;
  // Finds one side's rectangle at scale K. The right side falls back to the left rectangle when
  // only that one is reported. False leaves rect untouched, and the callers then skip the side.
  const auto finish = [&](int side, UCRect &rect) {
    int l = 0, r = 0;
    UCRect lr, rr;
    info.GetFinishPos(K, side, a.tombow, a.bleed, l, lr, r, rr);
    if (side == 0 && l) rect = lr;
    else if (side == 1 && r) rect = rr;
    else if (side == 1 && l) rect = lr;
    else return false;
    return true;
  };
  // Takes the centre from the scaled rectangle but the size from the base resolution, so the
  // truncation of scaled pixels does not enter the stored size.
  const auto own = [&](int side, const UCRect &rect) {
    QVPrintPlacement p = Placement(rect, finishRes);
    p.width = a.widthMm;
    p.height = a.heightMm;
    Slot(pc, side, 0) = p;
  };

  // One sheet per side is enough when no split is wanted or the page fits the paper upright. The
  // m_separateCount of 2 set here does not mean two sheets: CalcCallerRects ignores it while
  // m_separate is not 1.
  if (!job.m_separate || (paperW >= P && paperH >= Q)) {
    pc.m_separate = 0;
    pc.m_rotate = 0;
    pc.m_separateCount = 2;
    // Output size 3 puts one page pixel on one paper pixel, so the paper is measured at the page's
    // base resolution: 2400 paper pixels at a base of 300 count as 203.2 mm, whatever the
    // printer's own resolution.
    const double sheetRes = job.m_outputSize == 3 ? base : paperRes;
    for (int side = 0; side < 2; ++side) {
      UCRect rect;
      if (!(side ? right : left) || !finish(side, rect)) continue;
      own(side, rect);
      // Copying slot 0 keeps its centre, so the paper lies centred on the page.
      QVPrintPlacement sheet = Slot(pc, side, 0);
      sheet.width = ToMm(paperW, sheetRes);
      sheet.height = ToMm(paperH, sheetRes);
      Slot(pc, side, 1) = sheet;
    }
    return 0;
  }

  pc.m_separate = 1;
  // Sheets turned across the page when that takes fewer of them.
  const SheetGrid upright = GridOver(UCRect(0, 0, P, Q), paperW, paperH),
                  across = GridOver(UCRect(0, 0, P, Q), paperH, paperW);
  // A tie stays upright. A page of 2000 by 1000 on paper of 1000 by 2000 takes two upright sheets
  // but one turned sheet, so it is turned.
  const int turned = across.Count() < upright.Count() ? 1 : 0;
  pc.m_rotate = static_cast<uint32_t>(turned);
  pc.m_separateCount = (turned ? across : upright).Count();
  const int e = turned ? paperH : paperW, d = turned ? paperW : paperH;
  for (int side = 0; side < 2; ++side) {
    UCRect f;
    if (!(side ? right : left) || !finish(side, f)) continue;
    own(side, f);
    // The slots hold the first sheets only; the print itself lays every sheet out again.
    const std::vector<UCRect> sheets = GridOver(f, e, d).Sheets();
    // Slot 0 is taken by the page, which leaves QVPRINT_PLACEMENTS - 1 slots for sheets;
    // m_separateCount can be larger than that.
    for (int k = 0; k + 1 < QVPRINT_PLACEMENTS && k < static_cast<int>(sheets.size()); ++k)
      Slot(pc, side, k + 1) = Placement(sheets[static_cast<size_t>(k)], finishRes);
  }
  return 0;
}

// Reports the printable sheet as W by H, already swapped if rotated, the page size, and the
// resolution to render at. Output sizes 1, 2 and 4 give the page size at the base resolution, not
// at the returned one. Output size 5 leaves the page size as the caller set it, and an unknown one
// leaves the resolution too. Returns 0 only when output size 6 lacks a usable slot.
int CFileExportRender::GetPrinterPageInfo(const QVPrintSettings &s, HDC dc, int &W, int &H, int &pageWidth,
                                          int &pageHeight, double &resolution, int &rotated) {
  // HORZRES and VERTRES give the printable area in device pixels, not the physical paper with its
  // margins.
  W = GetDeviceCaps(dc, HORZRES);
  H = GetDeviceCaps(dc, VERTRES);
  rotated = 0;
  const int logX = GetDeviceCaps(dc, LOGPIXELSX), logY = GetDeviceCaps(dc, LOGPIXELSY);
  const QVPageInfo &info = *m_page->GetPageInfo();
  const double base = info.GetBaseResolution();
  const uint32_t area = s.m_details.m_area;
  // Page size for the area at a given resolution. Halving a spread affects area 2 only; the other
  // areas ignore the flag.
  const auto sizeAt = [&](double res, int halveSpread, int &w, int &h) {
    const int pages = halveSpread ? info.GetPageCount() : 1;
    if (area == 2) {
      w = Pixels(info.GetWidth(), res) / pages;
      h = Pixels(info.GetHeight(), res);
    } else if (area == 1) {
      w = Pixels(info.GetTombowWidth(), res) + 2 * Pixels(info.GetTombowDitch(), res);
      h = (info.IsEnableDimension() ? Pixels(info.GetTombowHeight(), res) : Pixels(info.GetHeight(), res)) +
          2 * Pixels(info.GetTombowDitch(), res);
    } else if (area == 3) {
      const UCRect r = SelectionOf(m_view);
      // The selection is held in base-resolution pixels, hence the scaling by res / base.
      w = static_cast<int>(r.Width() * res / base);
      h = static_cast<int>(r.Height() * res / base);
    } else {
      w = Pixels(info.GetTombowWidth(), res);
      h = info.IsEnableDimension() ? Pixels(info.GetTombowHeight(), res) : Pixels(info.GetHeight(), res);
    }
  };
  // The tighter direction decides. With a base of 300, a page of 3000 by 4000 on 1500 by 1000 has
  // ratios 2 and 4, so it renders at 75 per inch. Must run after Rotate, as it relies on the
  // swapped sheet sides.
  const auto fit = [&](int fitWidth) {
    const double scale = std::max(static_cast<double>(pageWidth) / fitWidth, static_cast<double>(pageHeight) / H);
    resolution = base / scale;
  };
  switch (s.m_outputSize) {
    case 0:
    case 3:
      // A printer with unequal resolutions uses the lower one for both directions, since a single
      // value is returned.
      resolution = s.m_outputSize == 0 ? std::min(logX, logY) : base;
      // Asks for the full spread, not one page: CalcCallerRects halves the page width itself to
      // find the printed side.
      sizeAt(resolution, 0, pageWidth, pageHeight);
      Rotate(s, pageWidth, pageHeight, W, H, rotated);
      return 1;
    case 1:
    case 4: {
      sizeAt(base, 1, pageWidth, pageHeight);
      if (area == 2 && s.m_srcKind == 2 && m_view && m_view->HasFrameTarget()) {
        UCSize size;
        m_view->GetPageSizeAt(size, base, 1);
        pageWidth = size.cx;
        pageHeight = size.cy;
      }
      Rotate(s, pageWidth, pageHeight, W, H, rotated);
      // Output size 4 places pages in halves of the sheet, so each may take only half the width.
      fit(s.m_outputSize == 4 ? W / 2 : W);
      return 1;
    }
    case 2:
      pageWidth = Pixels(info.GetTombowWidth(), base);
      pageHeight = info.IsEnableDimension() ? Pixels(info.GetTombowHeight(), base) : Pixels(info.GetHeight(), base);
      Rotate(s, pageWidth, pageHeight, W, H, rotated);
      fit(W / 2);
      return 1;
    case 5: resolution = base; return 1;
    case 6: {
      resolution = std::min(logX, logY);
      int side = 0;
      // The left side is used unless its slot 0 is off, or the right one is on and the right page
      // was asked for.
      if (!s.GetLeftData(0).enable || (s.GetRightData(0).enable && s.m_outputPage == 1)) side = 1;
      const QVPrintPlacement &own = Slot(s, side, 0);
      // The orientation is the page's own rectangle's.
      Rotate(s, static_cast<int>(own.width * 100), static_cast<int>(own.height * 100), W, H, rotated);
      int sheet = 0;
      // Stops at the first enabled sheet slot; slot 0 is the page itself and does not count.
      for (int i = 1; i < QVPRINT_PLACEMENTS && !sheet; ++i)
        if (Slot(s, side, i).enable) sheet = i;
      if (!own.enable || !sheet) return 0;
      const QVPrintPlacement &p = Slot(s, side, sheet);
      const double scale = std::max(ToPixels(p.width, resolution) / static_cast<double>(W),
                                    ToPixels(p.height, resolution) / static_cast<double>(H));
      // Makes the sheet slot just fit the printable area. 254 mm at 600 per inch are 6000 pixels;
      // on 4800 printable pixels the scale is 1.25 and the resolution drops to 480. A scale below
      // 1 raises it instead. The page size below must use the adjusted value.
      if (scale > 0) resolution /= scale;
      pageWidth = ToPixels(own.width, resolution);
      pageHeight = ToPixels(own.height, resolution);
      return 1;
    }
    default: return 1;
  }
}

// Returns flags for what an unsplit print at output size 0 or 3 would cut off. Zero also covers
// the cases it does not judge: a split print, a selection, other output sizes, or missing sizes
// and resolutions.
int CFileExportRender::UnprintedParts(const QVPrintSettings &s) {
  const uint32_t mode = s.m_outputSize, area = s.m_details.m_area;
  if (!m_page || (mode != 0 && mode != 3) || s.m_separate == 1 || area == 3) return 0;
  const QVPageInfo &info = *m_page->GetPageInfo();
  const double base = info.GetBaseResolution(), resolution = mode == 0 ? s.m_paperResolution : base;
  if (base <= 0 || resolution <= 0 || s.m_paperWidth <= 0 || s.m_paperHeight <= 0) return 0;
  const AreaSize a = SizeForArea(info, area);
  // Brings the sheet into base-resolution page pixels, the unit of everything compared below: 4800
  // pixels at 600 become 2400 at a base of 300.
  double sheetWidth = s.m_paperWidth * base / resolution, sheetHeight = s.m_paperHeight * base / resolution;
  // Same rule as Rotate, repeated because these sizes are fractional.
  if (s.m_rotate == 1 || (s.m_rotate == 2 && (a.height < a.width) != (sheetHeight < sheetWidth)))
    std::swap(sheetWidth, sheetHeight);
  // Each printed side's sheet, centred on its part of the page as the print centres it, and cut by the
  // side's half of a spread.
  const UCRect whole(0, 0, Pixels(info.GetWidth(), base), Pixels(info.GetHeight(), base));
  const int spread = info.GetPageCount() == 2;
  const auto part = [&](int side, int tombow, int bleed, UCRect &out) {
    int l = 0, r = 0;
    UCRect lr, rr;
    info.GetFinishPos(100, side, tombow, bleed, l, lr, r, rr);
    if (side == 0 && l) out = lr;
    else if (side == 1 && r) out = rr;
    else if (side == 1 && l) out = lr;
    else return false;
    return true;
  };
  // One pixel of slack on each edge, so that rounding the sheet's edges does not report a loss.
  const auto inside = [](const UCRect &r, const UCRect &outer) {
    return r.left >= outer.left - 1 && r.top >= outer.top - 1 && r.right <= outer.right + 1 &&
           r.bottom <= outer.bottom + 1;
  };
  const QVOutputDetails &d = s.m_details;
  std::vector<UCRect> sheets;
  int unprinted = 0;
  for (int side = 0; side < 2; ++side) {
    // Side 0 prints unless m_outputPage is 1; side 1 prints only for 1 and 2.
    if (side == 0 ? s.m_outputPage == 1 : (s.m_outputPage != 1 && s.m_outputPage != 2)) continue;
    UCRect content, marks;
    if (!part(side, a.tombow, a.bleed, content)) continue;
    const double cx = (content.left + content.right) / 2.0, cy = (content.top + content.bottom) / 2.0;
    UCRect sheet(static_cast<int>(std::lround(cx - sheetWidth / 2)), static_cast<int>(std::lround(cy - sheetHeight / 2)),
                 static_cast<int>(std::lround(cx + sheetWidth / 2)), static_cast<int>(std::lround(cy + sheetHeight / 2)));
    UCRect own = whole;
    if (spread) own = side ? UCRect(whole.Width() / 2, 0, whole.right, whole.bottom) : UCRect(0, 0, whole.Width() / 2, whole.bottom);
    sheet = sheet & own;
    sheets.push_back(sheet);
    if (!inside(content, sheet)) unprinted |= QVPRINT_UNPRINTED_EDGES;
    // Crop marks count only when they are to be printed, and are measured by their own rectangle,
    // as the chosen area may not include them.
    if (d.m_tombow && part(side, 1, 0, marks) && !inside(marks, sheet)) unprinted |= QVPRINT_UNPRINTED_CROP_MARKS;
  }
  if (!d.m_paper || sheets.empty()) return unprinted;
  // The story's marks as the print draws them: the page's own, else those its story gives it.
  CStoryMarks given;
  QVLayerArray made(0);
  given.AddTo(made, *m_page, m_story ? m_story->GetStoryDocument() : nullptr);
  // A reference into made or the page's array, so made has to outlive the loop.
  QVLayerArray &own = made.GetCount() ? made : *m_page->GetLayerArray();
  for (int i = 0; i < own.GetCount(); ++i) {
    QVLayer *layer = own.GetLayer(i);
    const uint32_t kind = layer->GetTextAttribute();
    if (kind < 1 || kind > 8 || !layer->IsVisibility()) continue;
    // Kinds 1, 4, 5 and 8 are story names, 2 and 6 nombres, and the remaining 3 and 7 page
    // numbers. Each group has its own print switch and its own flag.
    const bool story = kind == 1 || kind == 4 || kind == 5 || kind == 8, nombre = kind == 2 || kind == 6;
    const int flag = story ? QVPRINT_UNPRINTED_STORY_NAME : nombre ? QVPRINT_UNPRINTED_NOMBRE : QVPRINT_UNPRINTED_PAGE_NUMBER;
    if (!(story ? d.m_storyName : nombre ? d.m_nombre : d.m_pageNumber)) continue;
    RECT extent{};
    layer->GetExtentRect(extent);
    const UCRect rect(extent.left, extent.top, extent.right, extent.bottom);
    if (rect.IsRectEmpty()) continue;
    // A mark is lost only if no printed side's sheet holds it whole; one cut by a sheet's edge
    // counts as lost.
    if (std::none_of(sheets.begin(), sheets.end(), [&](const UCRect &sheet) { return inside(rect, sheet); }))
      unprinted |= flag;
  }
  return unprinted;
}

int CFileExportRender::CalcCallerRects(const QVPrintSettings &s, int side, int a, int b, double zoom,
                                       _PRINT_RENDERINFO &request) {
  const int count = s.m_separate == 1 ? std::max(1, s.m_separateCount) : 1;
  const QVPageInfo &info = *m_page->GetPageInfo();
  // Slots are in millimetres; this resolution turns them into pixels of the zoomed page.
  const double base = info.GetBaseResolution(), res = base * zoom / 100;
  const uint32_t mode = s.m_outputSize, area = s.m_details.m_area;
  const bool focus = s.m_srcKind == 2 && m_view && m_view->HasFrameTarget();
  const int printed = side == 1 ? 1 : 0;
  // The printed side only: a sheet of one page of a spread never shows the other page.
  UCRect whole(0, 0, request.pageWidth, request.pageHeight);
  if (info.GetPageCount() == 2 && (side == 0 || side == 1)) {
    const int half = request.pageWidth / 2;
    whole = side ? UCRect(half, 0, request.pageWidth, request.pageHeight) : UCRect(0, 0, half, request.pageHeight);
  }
  if (!(mode == 2 || mode == 4 || (mode == 1 && !focus)) && Slot(s, printed, 0).enable) {
    const UCRect own = RectOf(Slot(s, printed, 0), res);
    // Output sizes 0 and 3 may show whatever of the printed side falls on the sheet, even outside
    // the slot's rectangle. The others, and a selection, are cut to it.
    const UCRect page = (mode == 0 || mode == 3) && area != 3 ? whole : own & whole;
    std::vector<UCRect> sheets;
    if (s.m_separate == 1 && mode != 6) {
      // A split page: sheets of the printable size over all of it. The page's rectangle comes back from
      // millimetres a pixel off at times; no edge pixel may fall between the sheets for that.
      UCRect covered = own;
      // Only differences of a single pixel are snapped; a larger one is a real margin and stays.
      if (page == whole) {
        if (std::abs(covered.left - whole.left) <= 1) covered.left = whole.left;
        if (std::abs(covered.top - whole.top) <= 1) covered.top = whole.top;
        if (std::abs(covered.right - whole.right) <= 1) covered.right = whole.right;
        if (std::abs(covered.bottom - whole.bottom) <= 1) covered.bottom = whole.bottom;
      }
      sheets = GridOver(covered, a, b).Sheets();
    } else {
      for (int k = 0; k < count; ++k) sheets.push_back(RectOf(Slot(s, printed, k + 1), res));
    }
    for (const UCRect &sheet : sheets) {
      _PRINT_CALLERRECT record;
      UCRect source = page & sheet;
      // Where the page begins on the sheet. A sheet starting at -100 over a page starting at 0
      // gives 100, leaving that strip blank.
      int dx = source.left - sheet.left, dy = source.top - sheet.top;
      if (dx < 0) {
        source.left -= dx;
        dx = 0;
      }
      if (dy < 0) {
        source.top -= dy;
        dy = 0;
      }
      // Same size as the source, so pixels are copied one to one; the zoom has already done the
      // scaling.
      const RECT destination{dx, dy, dx + source.Width(), dy + source.Height()};
      if (printed) {
        record.rightValid = 1;
        record.rightSource = source;
        record.rightDestination = destination;
      } else {
        record.leftValid = 1;
        record.leftSource = source;
        record.leftDestination = destination;
      }
      request.callerRects.Add(record);
    }
    return 1;
  }

  _PRINT_CALLERRECT record;
  UCRect left, right;
  int leftOn = 0, rightOn = 0;
  if (area == 3) {
    const UCRect r = SelectionOf(m_view);
    left = UCRect(static_cast<int>(r.left * zoom / 100), static_cast<int>(r.top * zoom / 100),
                  static_cast<int>(r.right * zoom / 100), static_cast<int>(r.bottom * zoom / 100));
    leftOn = !left.IsRectEmpty();
  } else {
    // Output sizes 0 and 3 both end up with no crop marks and with bleed, whatever the area.
    // Otherwise area 2 has bleed only, area 0 crop marks only, and area 1 both.
    int tombow = area != 2 && mode != 0, bleed = area != 0 || mode == 0;
    if (mode == 3) {
      tombow = 0;
      bleed = 1;
    }
    info.GetFinishPos(zoom, side, tombow, bleed, leftOn, left, rightOn, right);
  }
  record.leftValid = leftOn;
  record.rightValid = rightOn;
  record.leftSource = left;
  record.rightSource = right;
  const auto at = [](const UCRect &r, int x, int y) { return RECT{x, y, x + r.Width(), y + r.Height()}; };
  if (leftOn && rightOn) {
    if (mode == 4) {
      // Facing pages meet at the middle of the sheet. With a = 1000 and a left part 400 wide, they
      // land on 100 to 500 and 500 to 900. The right page takes the left one's size, so both stay
      // level.
      record.leftDestination = at(left, a / 2 - left.Width(), (b - left.Height()) / 2);
      record.rightDestination = at(left, a / 2, (b - left.Height()) / 2);
    }
  } else if (leftOn || rightOn) {
    UCRect &part = leftOn ? left : right;
    RECT &destination = leftOn ? record.leftDestination : record.rightDestination;
    if (mode == 4) {
      const int layout = info.GetPageCount() == 2 ? side : 0;
      // A lone page ends at the middle of the sheet, as a left page would. Layout 1 starts at the
      // middle instead, and a left part in layout 2 is pushed against the sheet's right edge.
      int x = a / 2 - part.Width();
      if (layout == 1) x = a / 2;
      else if (leftOn && info.GetPageCount() == 2 && layout == 2) x = a - part.Width();
      destination = at(part, x, (b - part.Height()) / 2);
    } else if (mode != 2) {
      // Cut to at most the sheet about its centre, then centred on the sheet.
      const int w = std::min(part.Width(), a), h = std::min(part.Height(), b);
      // A part from 0 to 1200 on a sheet 1000 wide is cut to 100 to 1100 and fills the sheet; one
      // 600 wide stays whole and lands on 200 to 800.
      const int cx = (part.left + part.right) / 2, cy = (part.top + part.bottom) / 2;
      // The record took its copy of the source earlier, so the cut rectangle has to be stored in
      // it again.
      part = UCRect(cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
      (leftOn ? record.leftSource : record.rightSource) = part;
      destination = at(part, (a - w) / 2, (b - h) / 2);
    }
  }
  // Each sheet of a split print gets a record here too, all identical, so the number of records
  // still matches the number of sheets.
  for (int k = 0; k < count; ++k) request.callerRects.Add(record);
  return 1;
}
