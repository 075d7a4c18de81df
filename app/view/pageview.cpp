/*
 * Turns points, rectangles, lengths and matrices between window, canvas, page and layer pixels for
 * one displayed page, and picks zoom steps. Window and canvas differ by the scroll positions and
 * the ruler strip; canvas and page by the scale, a fixed-point rotation and mirror matrix and the
 * page origin; page and layer by resolution and offset. RecalcLayout derives the shared matrix,
 * offsets and margins that the canvas conversions read, so it has to run after a change of scale,
 * rotation, mirroring, view size or page size and before the next conversion. The remaining
 * methods answer questions about the bound document handler, with null or zero when none is bound.
 */
#include "app/view/pageview.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/canvas/bitmapcontrol.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulmath.h"

namespace {

// Height of a horizontal scroll bar, read once.
int ScrollBarHeight() {
  static const int height = GetSystemMetrics(SM_CYHSCROLL);
  return height;
}

// Starts the bounds with the first point and stretches them to the others; right and bottom hold the
// extreme points themselves.
void Stretch(UCRect &r, int first, int32_t x, int32_t y) {
  if (first) {
    r.SetRect(x, y, x, y);
    return;
  }
  r.left = std::min(r.left, x);
  r.top = std::min(r.top, y);
  r.right = std::max(r.right, x);
  r.bottom = std::max(r.bottom, y);
}

// The bounds of the four corners of (w, h) under the matrix.
void ExtentOf(const int32_t m[4], int w, int h, UCRect &out) {
  // 64-bit corners keep the products from overflowing: a coefficient can be 4096, which would pass
  // 32 bits from a size of 524288 on.
  const int64_t xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
  for (int i = 0; i < 4; ++i)
    Stretch(out, i == 0, static_cast<int32_t>((m[0] * xs[i] + m[2] * ys[i]) >> 12),
            static_cast<int32_t>((m[1] * xs[i] + m[3] * ys[i]) >> 12));
}

// Drops the fraction towards zero, so 151.5 gives 151 and -1.5 gives -1.
int32_t Trunc(double v) { return static_cast<int32_t>(v); }

// The smallest rectangle holding the four corners of r, each converted.
template <class Convert>
void CornerBounds(UCRect &out, const UCRect &r, Convert convert) {
  // The corners are copied before out is written, so out may be the same rectangle as r.
  const UCPoint corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.left, r.bottom}, {r.right, r.bottom}};
  for (int i = 0; i < 4; ++i) {
    UCPoint p;
    convert(p, corners[i].x, corners[i].y);
    Stretch(out, i == 0, p.x, p.y);
  }
}

// Largest first, as NextZoomScale expects of a list. The entries not named here are 0, and the
// first of them ends the list.
constexpr int32_t kDefaultZoomList[PAGEVIEW_ZOOM_STEPS] = {32768, 16384, 8192, 6144, 4096, 2730, 2048,
                                                           1365,  1024,  512,  256,  128,  64,   32};
// Must stay ascending: the searches in NextZoomScale take the first rung above a scale or the last
// one below it.
constexpr int32_t kZoomLadder[] = {32, 64, 128, 256, 512, 1024, 1365, 2048, 2730, 4096, 6144, 8192, 16384, 32768};

}  // namespace

// The registration holds a plain pointer to this view, so the destructor has to take it back.
CPageView::CPageView() {
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CPageView::~CPageView() {
  // A virtual call made in a destructor runs CPageView's own version, so a subclass's override of
  // DetachDocHandler is not reached from here.
  DetachDocHandler();
  DeleteLifeObjects();
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

// ---- refresh entry points the overlay issue fills


void CPageView::UpdateViewControls() {
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w)) {
    // Compared as CBaseWindow pointers, because the view has two base classes and their addresses
    // within the object can differ.
    if (static_cast<CBaseWindow *>(w->GetPageView()) == this) {
      w->UpdateViewControls();
      return;
    }
  }
}

// ---- page access

QVPageInfo *CPageView::PageInfo() {
  QVPageDocument *page = GetPageDocument();
  return page ? page->GetPageInfo() : nullptr;
}

double CPageView::BaseResolution() {
  QVPageInfo *info = PageInfo();
  return info ? info->GetBaseResolution() : 0;
}

double CPageView::OffsetResolution() {
  QVPageInfo *info = PageInfo();
  return info ? info->GetOffsetResolution() : 0;
}

QVPageDocument *CPageView::GetPageDocument() { return docHandler ? docHandler->GetPageDocument() : nullptr; }

QVLayerArray *CPageView::GetLayerArray() {
  QVPageDocument *page = GetPageDocument();
  return page ? page->GetLayerArray() : nullptr;
}

// With edit mode 0 and layers held by the status keeper, the keeper's current layer goes before
// the page's own.
QVLayer *CPageView::GetCurrentLayer() {
  QVLayerArray *layers = GetLayerArray();
  if (!layers) return nullptr;
  // docHandler needs no test here: a layer array was found, and that is reached only through a
  // handler.
  if (docHandler->GetEditMode() == 0 && statusKeeper.GetCount() > 0) {
    QVLayer *kept = statusKeeper.GetKeptCurrent();
    // The kept layer counts only while the page still contains it; otherwise the page's current
    // layer is the answer.
    if (kept && layers->IsContainLayer(kept)) return kept;
  }
  return layers->GetCurrentLayer();
}

QVSelectArea *CPageView::GetSelectArea() { return docHandler ? docHandler->GetSelectArea() : nullptr; }

int CPageView::HasSelection() {
  CSelectArea *area = docHandler ? docHandler->GetSelectArea() : nullptr;
  return area && area->GetState() != 0;
}

int CPageView::IsTransforming() { return docHandler && docHandler->GetTransform() != nullptr; }

// The running transform's floating image, while it shows one.
QVLayer *CPageView::GetFloatingLayer() {
  const CTransform *transform = docHandler ? docHandler->GetTransform() : nullptr;
  return transform ? transform->GetFloatingLayer() : nullptr;
}

// The base view has no tool of its own; a subclass that has one overrides this and fills
// temporary.
CTool *CPageView::GetActiveTool(int *temporary) {
  if (temporary) *temporary = 0;
  return nullptr;
}

// ---- view rectangle, scrolling and layout

void CPageView::GetViewRect(UCRect &out, int excludeScrollBars) {
  // Without a window the rectangle starts empty, and the deductions below then leave right and
  // bottom negative unless this is the navigator. Callers that need a real area have to test for
  // that, as StoreCenterPagePoint does.
  out.SetRectEmpty();
  if (m_hWnd) GetClientRect(out);
  if (excludeScrollBars && !isNavigator) {
    out.right -= ScrollBarHeight();
    out.bottom -= ScrollBarHeight();
  }
  // The ruler bars take 22 pixels at the left and the top, which moves the origin that each window
  // and canvas conversion uses.
  if (showRuler) {
    out.left += 22;
    out.top += 22;
  }
}

void CPageView::GetViewCenter(UCPoint &out, int excludeScrollBars) {
  UCRect r;
  GetViewRect(r, excludeScrollBars);
  out = r.CenterPoint();
}

void CPageView::GetViewOrigin(UCPoint &out) {
  UCRect r;
  // Leaving out the scroll bars changes only right and bottom, so the origin is (22, 22) with the
  // ruler and (0, 0) without it.
  GetViewRect(r, 1);
  out = UCPoint(r.left, r.top);
}

int CPageView::GetHScrollPos() {
  // The scroll bars are child controls, id 0 horizontal and id 1 vertical, hence SB_CTL. A missing
  // window or bar reads as position 0, so conversions still give a result.
  HWND bar = m_hWnd ? GetDlgItem(m_hWnd, 0) : nullptr;
  return bar ? GetScrollPos(bar, SB_CTL) : 0;
}

int CPageView::GetVScrollPos() {
  HWND bar = m_hWnd ? GetDlgItem(m_hWnd, 1) : nullptr;
  return bar ? GetScrollPos(bar, SB_CTL) : 0;
}

void CPageView::SetHScrollPos(int pos) {
  if (HWND bar = m_hWnd ? GetDlgItem(m_hWnd, 0) : nullptr) SetScrollPos(bar, SB_CTL, pos, TRUE);
}

void CPageView::SetVScrollPos(int pos) {
  if (HWND bar = m_hWnd ? GetDlgItem(m_hWnd, 1) : nullptr) SetScrollPos(bar, SB_CTL, pos, TRUE);
}

// Order matters: the page size and scale give the scaled size, the matrix turns that size into the
// extent, and the extent gives the offsets. Nothing is redrawn or queued here.
void CPageView::RecalcLayout() {
  UCRect view;
  GetViewRect(view, 1);
  UCSize page;
  GetPageSize(page);
  // Three quarters of the view on each side is empty canvas around the page: a view 800 wide gets
  // margins of 600, so the page can be scrolled well off centre.
  scrollMargin = UCSize(ulDouble2Int(0.75 * view.Width()), ulDouble2Int(0.75 * view.Height()));
  scaledPageSize = UCSize(static_cast<int32_t>(int64_t{scale} * page.cx / 4096),
                          static_cast<int32_t>(int64_t{scale} * page.cy / 4096));
  renderPageSize = UCSize(static_cast<int32_t>(int64_t{renderScale} * page.cx / 4096),
                          static_cast<int32_t>(int64_t{renderScale} * page.cy / 4096));
  // The matrix holds cosine and sine times 4096. At 90 degrees c is 0 and s is 4096, so m is {0,
  // 4096, -4096, 0}, and a page point maps to x = m[0]*x + m[2]*y, y = m[1]*x + m[3]*y.
  const double radians = rotation * 3.14159265358979323846 / 180.0;
  const auto c = static_cast<int32_t>(std::lround(std::cos(radians) * 4096));
  const auto s = static_cast<int32_t>(std::lround(std::sin(radians) * 4096));
  cosSin[0] = c;
  cosSin[1] = s;
  int32_t *m = toViewMatrix;
  m[0] = c;
  m[1] = s;
  m[2] = -s;
  m[3] = c;
  // Mirroring negates the column that page x feeds, and the vertical mirror below the column of
  // page y, so the page is flipped along its own axes before it is rotated.
  if (reverseH) {
    m[0] = -c;
    m[1] = -s;
  }
  if (reverseV) {
    m[2] = s;
    m[3] = -c;
  }
  isTransformed = rotation != 0 || reverseH || reverseV;
  // A scaled page of 100 x 200 turned by 90 degrees spans x from -200 to 0 and y from 0 to 100, an
  // extent of 200 x 100.
  UCRect e;
  ExtentOf(m, scaledPageSize.cx, scaledPageSize.cy, e);
  extentSize = UCSize(e.Width(), e.Height());
  pageOffset = UCPoint(scrollMargin.cx, scrollMargin.cy);
  // Shifts the turned page so that its bounds begin at (0, 0). For the 100 x 200 page at 90
  // degrees this is (819200, 0), which is 200 pixels times 4096.
  toViewOffset = UCPoint(-e.left * 4096, -e.top * 4096);
  // The same shift seen from the page. The inverse of a rotation or mirror matrix is its
  // transpose, so the way back reuses m with its two middle coefficients swapped; the 90-degree
  // example gives (0, 819200).
  toPageOffset = UCPoint(m[0] * e.left + m[1] * e.top, m[2] * e.left + m[3] * e.top);
  // What was worked out for the old layout no longer fits.
  if (selectionMask) selectionMask->Destroy();
  selectionMaskValid = 0;
  // Pending rectangles belong to the old cache layout and would point at the wrong pixels; whoever
  // changes the layout has to queue the redraw anew.
  pendingBlocks.SetSize(0);
  if (showRuler) rulerRedraw = 4096;
}

void CPageView::StoreCenterPagePoint() {
  if (!docHandler) return;
  UCRect r;
  GetViewRect(r, 1);
  // An empty view, such as a minimised window, keeps the centre stored before. The conversion uses
  // the scale and scroll of this moment, so the centre has to be stored before those change.
  if (r.IsRectEmpty()) return;
  const UCPoint c = r.CenterPoint();
  WindowToPagePoint(centerPagePoint, c.x, c.y);
}

// ---- window and canvas

void CPageView::WindowToCanvas(UCPoint &out, int x, int y) {
  UCPoint o;
  GetViewOrigin(o);
  // With the ruler shown and a scroll position of 100, window x 122 becomes canvas x 122 + 100 -
  // 22 = 200.
  out = UCPoint(x + GetHScrollPos() - o.x, y + GetVScrollPos() - o.y);
}

void CPageView::WindowToCanvasD(UCPointD &out, double x, double y) {
  UCPoint o;
  GetViewOrigin(o);
  out = UCPointD(x + GetHScrollPos() - o.x, y + GetVScrollPos() - o.y);
}

void CPageView::WindowToCanvasRect(UCRect &out, const UCRect &r) {
  UCPoint a, b;
  WindowToCanvas(a, r.left, r.top);
  WindowToCanvas(b, r.right, r.bottom);
  out.SetRect(a.x, a.y, b.x, b.y);
}

void CPageView::CanvasToWindowD(UCPointD &out, double x, double y) {
  UCPoint o;
  GetViewOrigin(o);
  out = UCPointD(x - GetHScrollPos() + o.x, y - GetVScrollPos() + o.y);
}

void CPageView::AppendCanvasToWindow(UCMatrix2D &m) {
  UCPoint o;
  GetViewOrigin(o);
  m.Transfer(o.x - GetHScrollPos(), o.y - GetVScrollPos());
}

// ---- canvas and page

void CPageView::PageToCanvas(UCPoint &out, int x, int y) {
  UCPoint origin;
  GetPageOriginAt(origin, BaseResolution(), 0);
  // Scaling comes first and drops the fraction, so at scale 2048 page pixel 101 lands on 50, and
  // CanvasToPage returns 100 for it. Use the D forms where such a loss matters.
  const int64_t dx = int64_t{scale} * (x - origin.x) / 4096;
  const int64_t dy = int64_t{scale} * (y - origin.y) / 4096;
  const int32_t *m = toViewMatrix;
  out.x = static_cast<int32_t>(((m[0] * dx + m[2] * dy + toViewOffset.x) >> 12) + pageOffset.x);
  out.y = static_cast<int32_t>(((m[1] * dx + m[3] * dy + toViewOffset.y) >> 12) + pageOffset.y);
}

void CPageView::PageToCanvasD(UCPointD &out, double x, double y) {
  UCPoint origin;
  GetPageOriginAt(origin, BaseResolution(), 0);
  const double dx = (x - origin.x) * scale / 4096.0, dy = (y - origin.y) * scale / 4096.0;
  const int32_t *m = toViewMatrix;
  out.x = (m[0] * dx + m[2] * dy + toViewOffset.x) / 4096.0 + pageOffset.x;
  out.y = (m[1] * dx + m[3] * dy + toViewOffset.y) / 4096.0 + pageOffset.y;
}

void CPageView::CanvasToPage(UCPoint &out, int x, int y) {
  UCPoint origin;
  GetPageOriginAt(origin, BaseResolution(), 0);
  const int64_t u = x - pageOffset.x, v = y - pageOffset.y;
  const int32_t *m = toViewMatrix;
  // Rotates back, drops the part below one scaled pixel, then multiplies by 4096 so that dividing
  // by scale undoes the zoom. The scale must not be 0.
  const int64_t px = ((m[0] * u + m[1] * v + toPageOffset.x) >> 12) << 12;
  const int64_t py = ((m[2] * u + m[3] * v + toPageOffset.y) >> 12) << 12;
  out.x = static_cast<int32_t>(px / scale + origin.x);
  out.y = static_cast<int32_t>(py / scale + origin.y);
}

void CPageView::CanvasToPageD(UCPointD &out, double x, double y) {
  UCPoint origin;
  GetPageOriginAt(origin, BaseResolution(), 0);
  const double u = x - pageOffset.x, v = y - pageOffset.y;
  const int32_t *m = toViewMatrix;
  out.x = (m[0] * u + m[1] * v + toPageOffset.x) / 4096.0 * 4096.0 / scale + origin.x;
  out.y = (m[2] * u + m[3] * v + toPageOffset.y) / 4096.0 * 4096.0 / scale + origin.y;
}

void CPageView::PageToCanvasRect(UCRect &out, const UCRect &r) {
  UCPoint a, b;
  PageToCanvas(a, r.left, r.top);
  PageToCanvas(b, r.right, r.bottom);
  out.SetRect(a.x, a.y, b.x, b.y);
}

// Under rotation two opposite corners no longer give an ordered rectangle. With the 100 x 200 page
// at 90 degrees, and margins left aside, they land on (200, 0) and (0, 100), so left would exceed
// right; the bounds of all four corners are (0, 0, 200, 100).
void CPageView::PageToCanvasBounds(UCRect &out, const UCRect &r) {
  if (!isTransformed) {
    PageToCanvasRect(out, r);
    return;
  }
  CornerBounds(out, r, [this](UCPoint &p, int x, int y) { PageToCanvas(p, x, y); });
}

// Takes the steps of PageToCanvasD in the same order: origin, scale, then rotation with its
// offset. Changing one without the other would part drawing from hit testing.
void CPageView::AppendPageToCanvas(UCMatrix2D &m) {
  UCPoint origin;
  GetPageOriginAt(origin, BaseResolution(), 0);
  m.Transfer(-origin.x, -origin.y);
  m.Scale(scale / 4096.0, scale / 4096.0);
  const int32_t *v = toViewMatrix;
  // toViewMatrix is stored by columns and this constructor is filled by rows, so v[2] comes second
  // and v[1] fourth.
  const UCMatrix2D toView(v[0] / 4096.0, v[2] / 4096.0, toViewOffset.x / 4096.0 + pageOffset.x, v[1] / 4096.0,
                          v[3] / 4096.0, toViewOffset.y / 4096.0 + pageOffset.y, 0, 0, 1);
  m *= toView;
}

// ---- window and page

void CPageView::WindowToPagePointD(UCPointD &out, double x, double y) {
  UCPointD c;
  WindowToCanvasD(c, x, y);
  CanvasToPageD(out, c.x, c.y);
}

// Goes through doubles and becomes whole pixels once at the end, which avoids the two truncations
// of the integer canvas conversion.
void CPageView::WindowToPagePoint(UCPoint &out, int x, int y) {
  UCPointD p;
  WindowToPagePointD(p, x, y);
  out = UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y));
}

void CPageView::WindowToPageRect(UCRect &out, const UCRect &r) {
  UCPoint a, b;
  WindowToPagePoint(a, r.left, r.top);
  WindowToPagePoint(b, r.right, r.bottom);
  out.SetRect(a.x, a.y, b.x, b.y);
}

void CPageView::WindowToPageBounds(UCRect &out, const UCRect &r) {
  if (!isTransformed) {
    WindowToPageRect(out, r);
    return;
  }
  CornerBounds(out, r, [this](UCPoint &p, int x, int y) { WindowToPagePoint(p, x, y); });
}

void CPageView::PageToWindowPointD(UCPointD &out, double x, double y) {
  UCPointD c;
  PageToCanvasD(c, x, y);
  CanvasToWindowD(out, c.x, c.y);
}

void CPageView::PageToWindowPoint(UCPoint &out, int x, int y) {
  UCPointD p;
  PageToWindowPointD(p, x, y);
  out = UCPoint(ulDouble2Int(p.x), ulDouble2Int(p.y));
}

void CPageView::PageToWindowRect(UCRect &out, const UCRect &r) {
  UCPoint a, b;
  PageToWindowPoint(a, r.left, r.top);
  PageToWindowPoint(b, r.right, r.bottom);
  out.SetRect(a.x, a.y, b.x, b.y);
}

void CPageView::PageToWindowBounds(UCRect &out, const UCRect &r) {
  if (!isTransformed) {
    PageToWindowRect(out, r);
    return;
  }
  CornerBounds(out, r, [this](UCPoint &p, int x, int y) { PageToWindowPoint(p, x, y); });
}

void CPageView::MultiplyPageToWindow(UCMatrix2D &m) {
  AppendPageToCanvas(m);
  AppendCanvasToWindow(m);
}

// Scale alone counts here, not rotation or origin: at scale 2048, 100 window pixels are 200 page
// pixels. The 64-bit product keeps long lengths from overflowing.
int CPageView::WindowToPageLength(int n) { return static_cast<int>(int64_t{n} * 4096 / scale); }

int CPageView::PageToWindowLength(int n) { return static_cast<int>(int64_t{n} * scale / 4096); }

// ---- page and layer

void CPageView::LayerWindowToPagePointD(UCPointD &out, double x, double y, QVLayer *layer) {
  const double b = BaseResolution(), o = OffsetResolution();
  if (!docHandler || !layer || b <= 0 || o <= 0) {
    // Without a usable resolution this form answers (0, 0), while the integer form below hands the
    // point back unchanged.
    out = UCPointD(0, 0);
    return;
  }
  const double r = layer->GetResolution();
  const UCPoint &off = layer->GetOffset();
  out = UCPointD(r / b * x - r * off.x / o, r / b * y - r * off.y / o);
}

void CPageView::LayerWindowToPagePoint(UCPoint &out, int x, int y, QVLayer *layer) {
  const double b = BaseResolution(), o = OffsetResolution();
  if (!docHandler || !layer || b <= 0 || o <= 0) {
    out = UCPoint(x, y);
    return;
  }
  const double r = layer->GetResolution();
  const UCPoint &off = layer->GetOffset();
  out = UCPoint(Trunc(r * x / b - r * off.x / o), Trunc(r * y / b - r * off.y / o));
}

void CPageView::LayerWindowToPageRectD(UCRectD &out, const UCRectD &r, int, QVLayer *layer) {
  UCPointD a, b;
  LayerWindowToPagePointD(a, r.left, r.top, layer);
  LayerWindowToPagePointD(b, r.right, r.bottom, layer);
  out = UCRectD(a.x, a.y, b.x, b.y);
}

void CPageView::LayerWindowToPageRect(UCRect &out, const UCRect &r, QVLayer *layer) {
  UCPoint a, b;
  LayerWindowToPagePoint(a, r.left, r.top, layer);
  LayerWindowToPagePoint(b, r.right, r.bottom, layer);
  out.SetRect(a.x, a.y, b.x, b.y);
}

// Takes a layer point to page pixels, the way back of LayerWindowToPagePointD: 150 * 300 / 150 +
// 100 = 400 in its example.
void CPageView::LayerPageToWindowPointD(UCPointD &out, double x, double y, QVLayer *layer) {
  const double b = BaseResolution(), o = OffsetResolution();
  if (!docHandler || !layer || b <= 0 || o <= 0 || layer->GetResolution() <= 0) {
    out = UCPointD(x, y);
    return;
  }
  const double r = layer->GetResolution();
  const UCPoint &off = layer->GetOffset();
  // Only the offset is cut to whole page pixels, as in the integer form, so both place the layer's
  // corner on the same pixel while the point keeps its fraction.
  out = UCPointD(x * b / r + Trunc(off.x * b / o), y * b / r + Trunc(off.y * b / o));
}

void CPageView::LayerPageToWindowPoint(UCPoint &out, int x, int y, QVLayer *layer) {
  const double b = BaseResolution(), o = OffsetResolution();
  if (!docHandler || !layer || b <= 0 || o <= 0 || layer->GetResolution() <= 0) {
    out = UCPoint(x, y);
    return;
  }
  const double r = layer->GetResolution();
  const UCPoint &off = layer->GetOffset();
  out = UCPoint(Trunc(x * b / r) + Trunc(off.x * b / o), Trunc(y * b / r) + Trunc(off.y * b / o));
}

void CPageView::LayerPageToWindowRectD(UCRectD &out, const UCRectD &r, int, QVLayer *layer) {
  UCPointD a, b;
  LayerPageToWindowPointD(a, r.left, r.top, layer);
  LayerPageToWindowPointD(b, r.right, r.bottom, layer);
  out = UCRectD(a.x, a.y, b.x, b.y);
}

void CPageView::LayerPageToWindowRect(UCRect &out, const UCRect &r, QVLayer *layer) {
  UCPoint a, b;
  LayerPageToWindowPoint(a, r.left, r.top, layer);
  LayerPageToWindowPoint(b, r.right, r.bottom, layer);
  out.SetRect(a.x, a.y, b.x, b.y);
}

void CPageView::GetLayerMatrix(UCMatrix2D &out, QVLayer *layer) {
  const double b = BaseResolution(), o = OffsetResolution();
  // Leaves the matrix as it was passed when there is nothing to convert, so callers should hand in
  // one that is already valid.
  if (!docHandler || !layer || b <= 0 || o <= 0 || layer->GetResolution() <= 0) return;
  const double k = b / layer->GetResolution();
  out.Scale(k, k);
  // The offset keeps its fraction here, so a result can differ by less than a page pixel from
  // LayerPageToWindowPointD.
  out.Transfer(layer->GetOffset().x * b / o, layer->GetOffset().y * b / o);
}

void CPageView::GetPageToLayerMatrix(UCMatrix2D &out, QVLayer *layer) {
  const double b = BaseResolution(), o = OffsetResolution();
  if (!docHandler || !layer || b <= 0 || o <= 0) return;
  const double r = layer->GetResolution();
  out.Scale(r / b, r / b);
  out.Transfer(-layer->GetOffset().x * r / o, -layer->GetOffset().y * r / o);
}

int CPageView::PageToLayerLength(int n, QVLayer *layer) {
  const double b = BaseResolution();
  if (!docHandler || !layer || b <= 0) return n;
  // A length ignores the layer's offset: 400 page pixels at 300 are 200 on a layer at 150. Without
  // a layer or a resolution the length comes back unchanged.
  return Trunc(n * layer->GetResolution() / b);
}

double CPageView::LengthToPagePixels(double length) { return docHandler ? length * BaseResolution() : 0; }

double CPageView::PagePixelsToLength(int pixels) {
  const double b = BaseResolution();
  return docHandler && b > 0 ? pixels / b : 0;
}

// ---- page origin and size, the target frame's while it stands for the page

void CPageView::GetPageOrigin(UCPoint &out) {
  if (!docHandler) {
    out = UCPoint(0, 0);
    return;
  }
  // Counted at the offset resolution, unlike GetPageSize and GetPageRect, which use the base
  // resolution; the two mix only when those resolutions are equal.
  GetPageOriginAt(out, OffsetResolution(), 0);
}

void CPageView::GetPageOriginAt(UCPoint &out, double resolution, int ignoreOutside) {
  out = UCPoint(0, 0);
  const double b = BaseResolution(), o = OffsetResolution();
  QVLayer *target = Target();
  if (!docHandler || !IsFrameView(ignoreOutside) || b <= 0 || o <= 0 || target->GetResolution() <= 0) return;
  const UCRect area = target->GetFrameArea();
  // Scaled by the exact ratio, as the frame's size is: a whole-number factor would drop the fraction of
  // a layer finer than the page, or not a whole fraction of it.
  const double k = b / target->GetResolution();
  const UCPoint &off = target->GetOffset();
  // With a base and offset resolution of 600 and a layer at 400, k is 1.5: an area starting at 101
  // with offset 50 begins at 151 + 50 = 201.
  UCPoint p(Trunc(k * area.left) + Trunc(off.x * b / o), Trunc(k * area.top) + Trunc(off.y * b / o));
  // The corner is first fixed in base pixels and only then converted, so it follows the position
  // used for display.
  if (resolution != b) p = UCPoint(Trunc(p.x * resolution / b), Trunc(p.y * resolution / b));
  // A frame reaching past the page's left or top starts at 0, which matches the size that
  // GetPageSizeAt cuts to the page.
  out = UCPoint(std::max(p.x, 0), std::max(p.y, 0));
}

void CPageView::GetPageSize(UCSize &out) {
  if (!docHandler) {
    out = UCSize(0, 0);
    return;
  }
  GetPageSizeAt(out, BaseResolution(), 0);
}

void CPageView::GetPageSizeAt(UCSize &out, double resolution, int ignoreOutside) {
  out = UCSize(0, 0);
  QVPageInfo *info = PageInfo();
  if (!info) return;
  const UCSize page(info->GetWidth().GetAsPixel(resolution), info->GetHeight().GetAsPixel(resolution));
  if (!IsFrameView(ignoreOutside)) {
    out = page;
    return;
  }
  const double b = info->GetBaseResolution();
  UCRect area;
  LayerToPageRect(area, Target()->GetFrameArea(), Target());
  if (resolution != b && b > 0)
    area.SetRect(Trunc(area.left * resolution / b), Trunc(area.top * resolution / b),
                 Trunc(area.right * resolution / b), Trunc(area.bottom * resolution / b));
  const UCRect whole(0, 0, page.cx, page.cy);
  UCRect shown;
  // A frame from -50 to 400 on a page 1000 wide shows 400 pixels. One wholly off the page leaves
  // the size at (0, 0).
  if (shown.IntersectRect(&area, &whole)) out = UCSize(shown.Width(), shown.Height());
}

void CPageView::GetPageRect(UCRect &out) { GetPageRectAt(out, BaseResolution(), 0); }

void CPageView::GetPageRectAt(UCRect &out, double resolution, int ignoreOutside) {
  out.SetRectEmpty();
  if (!docHandler) return;
  UCPoint origin;
  UCSize size;
  GetPageOriginAt(origin, resolution, ignoreOutside);
  GetPageSizeAt(size, resolution, ignoreOutside);
  out.SetRect(origin, size);
}

// ---- ruler bars and scales

int CPageView::GetRulerPosition(const UCLength &length, int axis) {
  // A length with a negative unit holds plain pixels already; others are converted at their own
  // resolution.
  const double pixels = length.GetUnit() >= 0 ? length.GetAsPixelD(length.GetResolution()) : length.GetData();
  double v = pixels * scale / 4096.0;
  // Measured from the view's origin, so the ruler's 22 pixels are not included. At scale 2048, 400
  // pixels with page offset 300 and scroll 100 give 200 + 200 + 2 = 402.
  v += axis == 1 ? pageOffset.y - GetVScrollPos() : pageOffset.x - GetHScrollPos();
  return ulDouble2Int(v) + 2;
}

// Above 4096 the scale goes down to a power of two, below it up, within 256 to 32768: 6144 and
// 2730 both give 4096, 1365 gives 2048. A reduced view is thus rendered no smaller than it is
// shown.
int CPageView::QuantiseRenderScale(int s) {
  if (s >= 32768) return 32768;
  if (s >= 16384) return 16384;
  if (s >= 8192) return 8192;
  if (s > 2048) return 4096;
  if (s > 1024) return 2048;
  if (s > 512) return 1024;
  if (s > 256) return 512;
  return 256;
}

// A null list, one that starts with 0, or a scale beyond the list's ends leads to the ladder at
// the bottom.
int CPageView::NextZoomScale(int s, int zoomIn, const int32_t *t) {
  if (t) {
    if (zoomIn) {
      // Finds the first entry not above s and takes the one before it: with the default list both
      // 4096 and 5000 step up to 6144.
      for (int i = 1; i < PAGEVIEW_ZOOM_STEPS; ++i) {
        if (t[i] == 0) {
          // The list ended with s below all its entries, so its smallest entry is the next step
          // up.
          if (t[i - 1] > s) return t[i - 1];
          break;
        }
        // Never a smaller step: above the list's top the ladder takes over.
        if (s >= t[i]) {
          if (t[i - 1] > s) return t[i - 1];
          break;
        }
      }
      // At the top entry itself the zoom stays there. With a list that begins at 8192, a scale of
      // 10000 passes on to the ladder and gets 16384.
      if (t[0] >= s) return t[0];
    } else {
      for (int i = 0; i < PAGEVIEW_ZOOM_STEPS - 1; ++i) {
        if (t[i] == 0) {
          // At the smallest entry the zoom stays put; a scale already below it goes on down the
          // ladder.
          if (i > 0 && t[i - 1] <= s) return t[i - 1];
          break;
        }
        // The first entry under s is the nearest one, as the list descends: 5000 goes to 4096, and
        // 4096 to 2730.
        if (s > t[i]) return t[i];
      }
    }
  }
  if (zoomIn) {
    if (s >= 16384) return 32768;
    for (int32_t rung : kZoomLadder)
      if (rung > s) return rung;
    return 32768;
  }
  if (s > 32768) return 32768;
  if (s <= 64) return 32;
  int32_t below = 32;
  // The rungs ascend, so the last one stored is the largest below s: 100 gives 64.
  for (int32_t rung : kZoomLadder)
    if (rung < s) below = rung;
  return below;
}

int CPageView::NextZoomScale(int s, int zoomIn) {
  CBaseApp *app = GetApp();
  const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  // The default list stands in only when there are no preferences; preferences that return a null
  // list lead to the ladder instead.
  return NextZoomScale(s, zoomIn, prefs ? prefs->GetScaleSteps() : kDefaultZoomList);
}

