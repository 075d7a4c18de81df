/*
 * Warps pixels through a grid of control points: forward mapping turns a source pixel into a small
 * quadrilateral on a smooth surface and fills it with that pixel's value. SetGrid lays the points
 * and must run before they are moved, drawn or rendered; moves change points, set a flag and
 * redraw the overlay. BeginRender takes a snapshot of the grid, and ContinueRender passes it to
 * Render in time slices until the block index comes back as -1. Render extends the grid and hands
 * the source blocks to RenderBlocks. Undo and redo swap whole grids.
 */
#include "app/view/transformmesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "app/commands/transformdata.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucpixelmixer.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvblendrenderer.h"
#include "core/render/qvpixelblender.h"
#include "platform/win/winuser.h"

namespace {

// Milliseconds a timed render may run before RenderBlocks stops at the next block. The elapsed
// time is an unsigned difference, so it stays right when the counter wraps: from 0xFFFFFFF0 to
// 0x10 gives 32.
constexpr uint32_t kSliceMs = 100;
constexpr int kHandleHalf = 6;

uint32_t SystemClock() { return timeGetTime(); }

void CopyPoints(const UCTArray<UCPoint> &from, UCTArray<UCPoint> &to) {
  to.SetSize(from.GetSize());
  for (int i = 0; i < from.GetSize(); ++i) to[i] = from[i];
}

// An empty operand is left out instead of merged, so a running union can start from (0, 0, 0, 0)
// without drawing in the page origin.
UCRect Union(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

// As in the frame: the display pixel's colour exclusive-or'ed with the complement of the guide colour.
class QVPixelBlenderMeshInvert : public QVPixelBlender {
 public:
  // Keeps the top byte and changes the low 24 bits. With the guide colour 0xFF0000FF a black pixel
  // turns into 0xFFFF00 in those bits and a white one into 0x0000FF, so a line stands out on both.
  uint32_t GetColor(const unsigned char *source, const unsigned char *, uint32_t colour) override {
    const uint32_t px = uint32_t(source[2]) | uint32_t(source[1]) << 8 | uint32_t(source[0]) << 16 |
                        uint32_t(source[3]) << 24;
    return (px & 0xFF000000u) | ((px ^ ~colour) & 0x00FFFFFFu);
  }
};

// Whether a source pixel carries anything to move; its value goes to the painter.
bool ReadSource(UCVOffscreen *src, int bits, int distortion, uint32_t &value) {
  const unsigned char *p = src->GetCurrentAddress();
  if (!p) return false;
  // A distortion map holds pairs of signed offsets, so this test has to come before the depth
  // switch. The pair (0, 0) shifts nothing and counts as empty.
  if (distortion) {
    int16_t dx, dy;
    static_cast<QVDistortionOffscreen *>(src)->GetDistortPixel(dx, dy);
    value = QVDistortionOffscreen::Pack(dx, dy);
    return dx || dy;
  }
  switch (bits) {
    case 1: value = src->Get1BitColor(); return value != 0;
    case 2: value = src->Get2BitColor(); return value != 0;
    case 8: value = *p; return value != 0;
    // The alpha in the top byte decides alone: a pixel with colour but alpha 0 is not painted.
    case 32: std::memcpy(&value, p, 4); return (value >> 24) != 0;
    default: return false;
  }
}

}  // namespace

const TRANSFORM_MESH_GRID_SIZE &qvGetTransformMeshGridSize() {
  static const TRANSFORM_MESH_GRID_SIZE size;
  return size;
}

CTransformMesh::CTransformMesh(CTransform *o)
    : owner(o), columns(qvGetTransformMeshGridSize().standard), rows(qvGetTransformMeshGridSize().standard) {}

CTransformMesh::~CTransformMesh() {
  ClearItems(undoList);
  ClearItems(redoList);
}

// The lists own their items. Undo and Redo move a pointer from one list to the other, so an item
// sits in one list at a time and is deleted once.
void CTransformMesh::ClearItems(UCTArray<TRANSFORM_MESH_ITEM *> &list) {
  for (int i = 0; i < list.GetSize(); ++i) delete list[i];
  list.SetSize(0);
}

void CTransformMesh::Redraw() const {
  CPageView *view = owner ? owner->GetView() : nullptr;
  if (view) view->Update(PAGEVIEW_OVERLAY, nullptr);
}

// Lays the points evenly over the begin rectangle and drops earlier moves. The integer division
// still reaches both edges exactly: 10 to 40 with 4 columns gives 10, 20, 30 and 40.
void CTransformMesh::SetGrid(int c, int r) {
  // Fewer than two points a side gives no cell to warp.
  c = std::max(2, c), r = std::max(2, r);
  columns = c, rows = r;
  points.SetSize(c * r);
  const UCRect b = owner->GetBeginRect();
  const int w = b.right - b.left, h = b.bottom - b.top;
  for (int j = 0; j < r; ++j)
    for (int i = 0; i < c; ++i) points[j * c + i] = UCPoint(b.left + i * w / (c - 1), b.top + j * h / (r - 1));
  bounds = b;
  active = 1;
  // An image rendered through moved points must be rendered again; the flag is cleared first, so
  // the preview already finds an unmodified grid. An unmoved grid shows the same image at any grid
  // size, so a history item and a redraw are enough.
  if (modified) {
    modified = 0;
    owner->UpdatePreview(0, 9, 1, 0);
  } else {
    PushHistory();
    owner->RefreshProperty();
    Redraw();
  }
}

int CTransformMesh::HitTest(const UCPoint &windowPoint) const {
  if (!active) return 0;
  CPageView *view = owner->GetView();
  UCPoint page = windowPoint;
  int tolerance = 0;
  if (view) {
    UCPointD d;
    view->WindowToPagePointD(d, windowPoint.x, windowPoint.y);
    page = UCPoint(int(std::trunc(d.x)), int(std::trunc(d.y)));
    // Six view pixels, the half size of a drawn handle, as a page length. The 1 keeps the
    // tolerance above zero when the conversion gives 0.
    tolerance = view->ViewToPageLength(6) + 1;
  }
  return HitTestPage(page, tolerance);
}

int CTransformMesh::HitTestPage(const UCPoint &p, int t) const {
  if (!active) return 0;
  if (owner->IsHandlesEnabled())
    for (int i = 0; i < points.GetSize(); ++i) {
      const UCPoint &q = points[i];
      // The square is half open: with t = 4 a point at 50 takes 46 to 53. Points are tried before
      // the outline, so a handle on the border can be grabbed from outside too.
      if (p.x >= q.x - t && p.x < q.x + t && p.y >= q.y - t && p.y < q.y + t) return TRANSFORM_HANDLE_MESH + i;
    }
  // Collects the border points as a ring: top row rightwards, right column down, bottom row
  // leftwards, left column up. Corners enter once, so a 3 x 3 grid gives 3 + 2 + 2 + 1 = 8 points.
  // Inner points do not shape the outline.
  UCTArray<UCPoint> outline;
  for (int i = 0; i < columns; ++i) outline.Add(points[i]);
  for (int j = 1; j < rows; ++j) outline.Add(points[j * columns + columns - 1]);
  for (int i = columns - 2; i >= 0; --i) outline.Add(points[(rows - 1) * columns + i]);
  for (int j = rows - 2; j > 0; --j) outline.Add(points[j * columns]);
  int crossings = 0;
  const int n = outline.GetSize();
  for (int k = 0; k < n; ++k) {
    const UCPoint &a = outline[k], &b = outline[(k + 1) % n];
    // An edge counts only when its ends lie on different sides of p.y. This drops horizontal
    // edges, which would divide by zero below, and counts a corner where the outline passes
    // through the row once. An odd number of crossings to the left of p means inside.
    if ((a.y <= p.y) == (b.y <= p.y)) continue;
    const double x = a.x + double(b.x - a.x) * (p.y - a.y) / double(b.y - a.y);
    if (x < p.x) ++crossings;
  }
  return crossings & 1 ? TRANSFORM_HANDLE_INSIDE : TRANSFORM_HANDLE_NONE;
}

void CTransformMesh::MoveAll(int dx, int dy) {
  for (int i = 0; i < points.GetSize(); ++i) points[i] = UCPoint(points[i].x + dx, points[i].y + dy);
  modified = 1;
  Redraw();
}

// An index outside the grid is ignored. No history item is made here, so many small moves can
// become one undo step.
void CTransformMesh::MovePoint(int index, int dx, int dy) {
  if (index < 0 || index >= points.GetSize()) return;
  points[index] = UCPoint(points[index].x + dx, points[index].y + dy);
  modified = 1;
  Redraw();
}

// Returns where the points are now joined with where they were at the last call or SetGrid, so a
// refresh also covers the old place. The call replaces the remembered box: a second call without a
// move returns only the new place. Right and bottom are exclusive, so a point at 40 gives 41.
void CTransformMesh::GetBounds(UCRect &out) {
  UCRect box(0, 0, 0, 0);
  for (int i = 0; i < points.GetSize(); ++i) {
    const UCPoint &p = points[i];
    if (i == 0) {
      box = UCRect(p.x, p.y, p.x + 1, p.y + 1);
      continue;
    }
    box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x + 1), box.bottom = std::max(box.bottom, p.y + 1);
  }
  out = Union(box, bounds);
  bounds = box;
}

// Stores a deep copy, since the points go on changing. The redo items are dropped because they
// follow from a state that has been left.
void CTransformMesh::PushHistory() {
  auto *item = new TRANSFORM_MESH_ITEM;
  item->columns = columns, item->rows = rows, item->modified = modified;
  CopyPoints(points, item->points);
  undoList.Add(item);
  ClearItems(redoList);
}

void CTransformMesh::RestoreItem(const TRANSFORM_MESH_ITEM &item) {
  columns = item.columns, rows = item.rows, modified = item.modified;
  CopyPoints(item.points, points);
}

void CTransformMesh::Undo() {
  // The last item stands for the current grid, so a single item leaves nothing to go back to. With
  // A and B in the list, B moves to the redo list, while A is restored and stays as the new last
  // item.
  if (undoList.GetSize() < 2) return;
  const int last = undoList.GetSize() - 1;
  redoList.Add(undoList[last]);
  undoList.RemoveAt(last);
  RestoreItem(*undoList[last - 1]);
  owner->UpdatePreview(0, 0, 0, 0);
}

void CTransformMesh::Redo() {
  if (!redoList.GetSize()) return;
  const int last = redoList.GetSize() - 1;
  TRANSFORM_MESH_ITEM *item = redoList[last];
  redoList.RemoveAt(last);
  undoList.Add(item);
  RestoreItem(*item);
  owner->UpdatePreview(0, 0, 0, 0);
}

void CTransformMesh::FillCommandData(CCommandTransformMeshData &data) const {
  data.columns = columns, data.rows = rows;
  data.option = owner->IsKeepInPlace();
  const UCRect b = owner->GetBeginRect();
  const int w = b.right - b.left, h = b.bottom - b.top;
  data.points.SetSize(0);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const int k = j * columns + i;
      // The even place comes from the same integer division as in SetGrid, so an unmoved point
      // gives exactly 0. A begin rectangle without width or height also gives 0 instead of
      // dividing by zero.
      const int ex = b.left + i * w / (columns - 1), ey = b.top + j * h / (rows - 1);
      data.points.Add(UCPointD(w ? double(points[k].x - ex) / w : 0, h ? double(points[k].y - ey) / h : 0));
    }
}

// Surrounds the mesh with a ring of reflected points, so mesh point (j, i) lands at (j + 1, i +
// 1). A border point at 0 with its inner neighbour at 10 gets an outer one at -10. At least two
// rows and columns are needed, because the second line from each border is read.
void CTransformMesh::ExtendMeshGrid(const UCPoint *p, int c, int r, UCTArray<UCPoint> &e) {
  const int ew = c + 2;
  e.SetSize(ew * (r + 2));
  auto P = [&](int j, int i) { return p[j * c + i]; };
  auto reflect = [](const UCPoint &a, const UCPoint &b) { return UCPoint(2 * a.x - b.x, 2 * a.y - b.y); };
  for (int j = 0; j < r; ++j)
    for (int i = 0; i < c; ++i) e[(j + 1) * ew + i + 1] = P(j, i);
  for (int i = 0; i < c; ++i) {
    e[i + 1] = reflect(P(0, i), P(1, i));
    e[(r + 1) * ew + i + 1] = reflect(P(r - 1, i), P(r - 2, i));
  }
  for (int j = 0; j < r; ++j) {
    e[(j + 1) * ew] = reflect(P(j, 0), P(j, 1));
    e[(j + 1) * ew + c + 1] = reflect(P(j, c - 1), P(j, c - 2));
  }
  e[0] = reflect(P(0, 0), P(1, 1));
  e[c + 1] = reflect(P(0, c - 1), P(1, c - 2));
  e[(r + 1) * ew] = reflect(P(r - 1, 0), P(r - 2, 1));
  e[(r + 1) * ew + c + 1] = reflect(P(r - 1, c - 1), P(r - 2, c - 2));
}

UCPointD CTransformMesh::EvalMeshSpline(const UCTArray<UCPoint> &e, int c, int r, double u, double v) {
  // Coarse cells reach past the last grid line; the surface is only defined up to it.
  u = std::clamp(u, 0.0, double(c - 1));
  v = std::clamp(v, 0.0, double(r - 1));
  // ci is the grid line nearest to u. Because of the ring, the extended columns ci to ci + 2 are
  // the mesh columns ci - 1 to ci + 1. At u = c - 1 the last one read is c + 1, the final extended
  // column.
  const int ci = int(u + 0.5), ei = int(v + 0.5);
  const double m = u + 0.5 - ci, l = v + 0.5 - ei;
  // Quadratic B-spline weights, which add up to 1. Evenly spaced points give a result linear in u,
  // so an unmoved mesh reproduces the image. At u = 0, m is 0.5 and the weights are 0.125, 0.75
  // and 0.125: points at -10, 0 and 10 blend to 0.
  const double bu[3] = {(1 - m) * (1 - m) / 2, -m * m + m + 0.5, m * m / 2};
  const double bv[3] = {(1 - l) * (1 - l) / 2, -l * l + l + 0.5, l * l / 2};
  const int ew = c + 2;
  double x = 0, y = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const UCPoint &q = e[(ei + j) * ew + ci + i];
      const double w = bu[i] * bv[j];
      x += w * q.x, y += w * q.y;
    }
  return UCPointD(x, y);
}

void CTransformMesh::BeginRender(UCVOffscreen *destination, UCVOffscreen *source, int scale, const UCPoint &offset,
                                 UCVOffscreen *mask, const UCPoint &sourceOrigin, int distortion) {
  render.destination = destination;
  render.source = source;
  // The slices of one render must agree on the surface, so they work from this copy and not from
  // points that may move meanwhile. The destination and source are borrowed and must stay valid
  // until ContinueRender sets them to null.
  CopyPoints(points, render.points);
  render.busy = 1;
  render.columns = columns, render.rows = rows;
  const UCRect b = owner->GetBeginRect();
  render.left = b.left, render.top = b.top, render.right = b.right, render.bottom = b.bottom;
  render.scale = scale;
  render.offset = offset;
  render.mask = mask;
  render.sourceOrigin = sourceOrigin;
  render.distortion = distortion;
  render.blockIndex = 0;
  render.passFlag = 0;
}

// Runs one slice of the render set up by BeginRender and returns 0 when none is pending. The block
// index and pass flag are handed over by address, so Render goes on where it stopped.
int CTransformMesh::ContinueRender() {
  if (!render.destination || !render.source) return 0;
  TRANSFORM_MESH_RENDER_REQUEST r;
  r.destination = render.destination;
  r.source = render.source;
  r.columns = render.columns, r.rows = render.rows;
  r.points = render.points.GetData();
  r.begin = UCRect(render.left, render.top, render.right, render.bottom);
  r.scale = render.scale;
  r.offset = render.offset;
  r.sourceOrigin = render.sourceOrigin;
  r.mask = render.mask;
  UCRect changed(0, 0, 0, 0);
  r.changed = &changed;
  r.blockIndex = &render.blockIndex;
  r.passFlag = &render.passFlag;
  r.distortion = render.distortion;
  Render(r);
  CPageView *view = owner->GetView();
  if (render.blockIndex == -1) {
    render.destination = render.source = nullptr;
    render.busy = 0;
    if (CPageDocHandler *h = view ? view->GetDocHandler() : nullptr) h->UpdateAllViews(10, 0x30000, nullptr);
    return 1;
  }
  if (view) {
    if (!changed.IsRectEmpty()) {
      const int s = std::max(1, render.scale);
      // Inverts destination pixel = page / s - offset: with s = 2 and offset 10, pixel 5 lies at
      // page (5 + 10) * 2 = 30.
      const UCRect area((changed.left + render.offset.x) * s, (changed.top + render.offset.y) * s,
                        (changed.right + render.offset.x) * s, (changed.bottom + render.offset.y) * s);
      CPageViewRefresh batch(view);
      batch.Begin();
      batch.AddRect(area);
      batch.Flush();
    }
    if (view->IsCreated()) SetTimer(static_cast<HWND>(*view), PAGEVIEW_TIMER_PREVIEW, 30, nullptr);
  }
  return 1;
}

namespace {

// One destination pixel row of a quadrilateral: the first two different edge crossings.
bool QuadSpan(const UCPointD q[4], double y, int &x0, int &x1) {
  int n = 0, xs[2] = {0, 0};
  for (int k = 0; k < 4 && n < 2; ++k) {
    const UCPointD &a = q[(k + 3) & 3], &b = q[k];
    if (!((a.y > y && b.y <= y) || (b.y > y && a.y <= y))) continue;
    // Rounding up makes the span half open: crossings at 2.3 and 5.1 give 3 and 6, so pixels 3 to
    // 5 are painted, and a cell that begins at 5.1 starts at 6.
    const int x = int(std::ceil(a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y)));
    // Two crossings on the same pixel would give an empty span, so the search goes on; a folded
    // cell can have another crossing further along.
    if (n == 1 && x == xs[0]) continue;
    xs[n++] = x;
  }
  if (n < 2) return false;
  x0 = std::min(xs[0], xs[1]), x1 = std::max(xs[0], xs[1]);
  return true;
}

template <int Bits>
void PaintSpan(UCVOffscreen *dst, int y, int x0, int x1, uint32_t value, int merge, int distortion,
               UCPixelMixerBlend &blend) {
  // One and two bit pixels do not fill a byte, so there is no pointer to step along and the cursor
  // moves for each pixel. Distortion offsets are added to those already there instead of replacing
  // them.
  if (distortion || Bits < 8) {
    for (int x = x0; x < x1; ++x) {
      dst->MoveCursor(x, y);
      if (distortion) {
        auto *d = static_cast<QVDistortionOffscreen *>(dst);
        int16_t ox, oy;
        d->GetDistortPixel(ox, oy);
        d->SetDistortPixelRangeCheck(ox + QVDistortionOffscreen::UnpackX(value), oy + QVDistortionOffscreen::UnpackY(value));
      } else if (Bits == 1) {
        dst->Set1BitColor(1);
      } else {
        dst->Set2BitColor(static_cast<unsigned char>(value));
      }
    }
    return;
  }
  constexpr int bytes = Bits / 8;
  unsigned char *q = nullptr;
  for (int x = x0; x < x1; ++x, q += bytes) {
    // One cursor move per block the span enters.
    if (x == x0 || !(x & (UCVOffscreen::kBlockSize - 1))) {
      dst->MoveCursor(x, y);
      q = dst->GetCurrentAddress();
    }
    if (!q) continue;
    // Merging combines the complements: 100 over 100 gives 255 - 155 * 155 / 256 = 255 - 93 = 162.
    // Without merge the new value replaces the old one.
    if constexpr (Bits == 8) {
      *q = static_cast<unsigned char>(merge ? 255 - (255 - int(value)) * (255 - int(*q)) / 256 : int(value));
    } else {
      uint32_t d;
      std::memcpy(&d, q, 4);
      if (merge)
        blend.Do32Bit(&d, value, 255);
      else
        d = value;
      std::memcpy(q, &d, 4);
    }
  }
}

// The surface along one grid row v at the columns of a block, each point worked out once when first
// needed and shared by the cells on both sides of it.
struct SurfaceRow {
  std::vector<UCPointD> at;
  std::vector<char> known;
  double v = 0;
  void Reset(size_t n, double row) {
    at.resize(n);
    known.assign(n, 0);
    v = row;
  }
};

template <int Bits>
void RenderBlocks(const TRANSFORM_MESH_RENDER_REQUEST &r, const UCTArray<UCPoint> &ext, const UCTArray<tagRECT> &blocks,
                  int first, int step, int timed, uint32_t (*clock)(), uint32_t start, int &stoppedAt) {
  UCVOffscreen *dst = r.destination, *src = r.source;
  const int s = std::max(1, r.scale);
  const double du = double(r.columns - 1) / std::max(1, r.begin.right - r.begin.left);
  const double dv = double(r.rows - 1) / std::max(1, r.begin.bottom - r.begin.top);
  const int dw = dst->GetWidth(), dh = dst->GetHeight();
  UCPixelMixerBlend blend;
  const int count = blocks.GetSize();
  stoppedAt = -1;
  constexpr bool direct = Bits >= 8;
  const int bytes = Bits / 8;
  std::vector<double> us;
  SurfaceRow top, bottom;
  // Gives a surface point in destination pixels. The 0.1 absorbs rounding noise before QuadSpan
  // rounds up: 5.0000001 would become 6, but 4.9000001 becomes 5.
  auto surface = [&](SurfaceRow &row, size_t k) -> const UCPointD & {
    if (!row.known[k]) {
      const UCPointD q = CTransformMesh::EvalMeshSpline(ext, r.columns, r.rows, us[k], row.v);
      row.at[k] = UCPointD(q.x / s - r.offset.x - 0.1, q.y / s - r.offset.y - 0.1);
      row.known[k] = 1;
    }
    return row.at[k];
  };
  auto gridV = [&](int y) { return (s * double(r.offset.y + y - r.sourceOrigin.y) - r.begin.top) * dv; };
  for (int b = first; b < count; ++b) {
    // Time is checked between blocks, so a block is painted whole and stoppedAt names one not yet
    // begun. The last block runs even when the slice is used up.
    if (timed && b != count - 1 && clock() - start > kSliceMs) {
      stoppedAt = b;
      return;
    }
    const tagRECT piece = blocks.GetAt(b);
    if (!src->GetBlockExist(piece.left, piece.top)) continue;
    // Cells across the piece, rounded up, plus one for the closing edge: width 20 at step 8 gives
    // 3 cells with edges at 0, 8, 16 and 24.
    const size_t columns = size_t((piece.right - piece.left + step - 1) / step) + 1;
    us.resize(columns);
    for (size_t k = 0; k < columns; ++k)
      us[k] = (s * double(r.offset.x + piece.left + int(k) * step - r.sourceOrigin.x) - r.begin.left) * du;
    // Holds the first row's upper edge, because the loop begins with a swap. That swap comes
    // before any continue, so skipped rows keep the two edges in step.
    bottom.Reset(columns, gridV(piece.top));
    for (int y = piece.top; y < piece.bottom; y += step) {
      // This row's lower edge is the next row's upper one.
      std::swap(top, bottom);
      bottom.Reset(columns, gridV(y + step));
      int my = 0;
      if (r.mask) {
        my = s * (r.offset.y + y - r.sourceOrigin.y) - r.maskOrigin.y;
        if (my < 0 || my >= r.mask->GetHeight()) continue;
      }
      const unsigned char *rowStart = nullptr;
      if (direct && !r.distortion) {
        src->MoveCursor(piece.left, y);
        rowStart = src->GetCurrentAddress();
        if (!rowStart) continue;
      }
      for (int x = piece.left, k = 0; x < piece.right; x += step, ++k) {
        uint32_t value = 0;
        if (rowStart) {
          const unsigned char *p = rowStart + (x - piece.left) * bytes;
          if constexpr (Bits == 8) {
            value = *p;
            if (!value) continue;
          } else {
            std::memcpy(&value, p, 4);
            if (!(value >> 24)) continue;
          }
        } else {
          src->MoveCursor(x, y);
          if (!ReadSource(src, Bits, r.distortion, value)) continue;
        }
        if (r.mask) {
          const int mx = s * (r.offset.x + x - r.sourceOrigin.x) - r.maskOrigin.x;
          // mx grows with x, so past the mask's right edge the rest of the row can be dropped,
          // while left of the mask later pixels may still hit.
          if (mx >= r.mask->GetWidth()) break;
          if (mx < 0) continue;
          r.mask->MoveCursor(mx, my);
          if (!r.mask->GetCurrentAddress() || r.mask->GetColor() == 0) continue;
        }
        // The corners go around the cell, since QuadSpan joins each one to the one before it.
        const UCPointD q[4] = {surface(top, size_t(k)), surface(top, size_t(k) + 1), surface(bottom, size_t(k) + 1),
                               surface(bottom, size_t(k))};
        const double lo = std::min({q[0].y, q[1].y, q[2].y, q[3].y}), hi = std::max({q[0].y, q[1].y, q[2].y, q[3].y});
        const int y0 = std::max(0, int(std::ceil(lo))), y1 = std::min(dh, int(std::ceil(hi)));
        for (int dy = y0; dy < y1; ++dy) {
          int x0, x1;
          if (!QuadSpan(q, dy, x0, x1)) continue;
          x0 = std::max(0, x0), x1 = std::min(dw, x1);
          if (x0 >= x1) continue;
          PaintSpan<Bits>(dst, dy, x0, x1, value, r.merge, r.distortion, blend);
          if (r.changed) *r.changed = Union(*r.changed, UCRect(x0, dy, x1, dy + 1));
        }
      }
    }
  }
}

}  // namespace

void CTransformMesh::Render(TRANSFORM_MESH_RENDER_REQUEST &r) const {
  // Also runs on the early returns: without the -1 ContinueRender would take an empty render for
  // an unfinished one.
  auto finish = [&] {
    if (r.blockIndex) *r.blockIndex = -1;
    if (r.passFlag) *r.passFlag = 0;
  };
  if (!r.destination || !r.source || !r.points || r.columns < 2 || r.rows < 2) {
    finish();
    return;
  }
  UCTArray<UCPoint> ext;
  ExtendMeshGrid(r.points, r.columns, r.rows, ext);
  UCVOffscreen *src = r.source;
  const int s = std::max(1, r.scale);
  // Solves page = s * (offset + pixel - sourceOrigin) for the pixel: page 40 with s = 2, offset 5
  // and origin 0 gives 20 - 5 = 15.
  const UCPoint move(r.sourceOrigin.x - r.offset.x, r.sourceOrigin.y - r.offset.y);
  UCRect area(r.begin.left / s + move.x, r.begin.top / s + move.y, r.begin.right / s + move.x,
              r.begin.bottom / s + move.y);
  const UCRect all = src->GetRect();
  area = UCRect(std::max(area.left, all.left), std::max(area.top, all.top), std::min(area.right, all.right),
                std::min(area.bottom, all.bottom));
  if (area.IsRectEmpty()) {
    finish();
    return;
  }
  UCTArray<tagRECT> blocks;
  src->GetBlockArea(area, blocks, 1);
  CPageView *view = owner ? owner->GetView() : nullptr;
  int step = 1;
  if (view && r.passFlag && *r.passFlag == 1) {
    const double zoom = view->GetScale();
    // In a coarse pass one source pixel fills a cell of step x step pixels, larger the further the
    // view is zoomed out. The steps shrink with the image scale: 8 at scale 2 becomes 4.
    step = zoom <= 0.125 ? 8 : zoom <= 0.25 ? 4 : zoom <= 0.5 ? 2 : 1;
    step = std::max(1, step / s);
  }
  int first = r.blockIndex ? *r.blockIndex : -1;
  if (first < 0 || first >= blocks.GetSize()) first = 0;
  // Only a render with a block index and a view can be stopped, so the index written after a stop
  // is never null.
  const int timed = r.blockIndex && *r.blockIndex != -1 && view;
  uint32_t (*clock)() = owner && owner->GetClock() ? owner->GetClock() : SystemClock;
  // Taken once before the loop, so a coarse pass and the fine pass after it share one slice.
  const uint32_t start = clock();

  UCVOffscreenAutoLock dl(r.destination, 1), sl(src, 0);
  UCVOffscreenAutoLock ml;
  if (r.mask) ml.Lock(r.mask, 0);
  const int bits = r.distortion ? 32 : src->GetBitCount();
  for (;;) {
    int stopped = -1;
    switch (bits) {
      case 1: RenderBlocks<1>(r, ext, blocks, first, step, timed, clock, start, stopped); break;
      case 2: RenderBlocks<2>(r, ext, blocks, first, step, timed, clock, start, stopped); break;
      case 8: RenderBlocks<8>(r, ext, blocks, first, step, timed, clock, start, stopped); break;
      default: RenderBlocks<32>(r, ext, blocks, first, step, timed, clock, start, stopped); break;
    }
    if (stopped >= 0) {
      *r.blockIndex = stopped;
      // Tells the next call which pass the stored block belongs to: 1 goes on with the coarse one,
      // 0 with the fine one.
      if (r.passFlag) *r.passFlag = step > 1;
      return;
    }
    // A finished coarse pass is followed by a fine one over the blocks from the start, which
    // paints the exact image over it.
    if (step < 2) break;
    step = 1;
    first = 0;
  }
  finish();
}

void CTransformMesh::Draw(QVBitmap *displayBitmap, QVBitmap &bitmap) const {
  CPageView *view = owner->GetView();
  if (!active || !view) return;
  UCTArray<UCPoint> w;
  w.SetSize(points.GetSize());
  for (int i = 0; i < points.GetSize(); ++i) view->PageToWindowPoint(w[i], points[i].x, points[i].y);

  CBaseApp *app = GetApp();
  const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  const uint32_t colour = prefs ? prefs->m_pageTransformGuideColor : 0xFF0000FFu;
  const int width = prefs ? prefs->m_pageTransformGuideWidth : 2;
  QVPixelBlenderMeshInvert invert;
  QVBitmapBlendRenderer renderer(bitmap, &invert);
  auto segment = [&](const UCPoint &a, const UCPoint &b) {
    if (displayBitmap)
      renderer.DrawSegment(*displayBitmap, a.x, a.y, b.x, b.y, width, colour);
    else
      bitmap.DrawSegment(a.x, a.y, b.x, b.y, width, colour, 0);
  };
  // The guides join the control points with straight lines; they do not follow the curved surface.
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i + 1 < columns; ++i) segment(w[j * columns + i], w[j * columns + i + 1]);
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j + 1 < rows; ++j) segment(w[j * columns + i], w[(j + 1) * columns + i]);
  for (int i = 0; i < w.GetSize(); ++i) {
    const int l = w[i].x - kHandleHalf, t = w[i].y - kHandleHalf, r = w[i].x + kHandleHalf, b = w[i].y + kHandleHalf;
    segment(UCPoint(l, t), UCPoint(r, t));
    segment(UCPoint(r, t), UCPoint(r, b));
    segment(UCPoint(r, b), UCPoint(l, b));
    segment(UCPoint(l, b), UCPoint(l, t));
    // Drawn after the guides, so the white inside covers the lines that run into the handle. The
    // inset leaves the border visible: a point at 50 with width 2 has its border at 44 and 56 and
    // its fill from 46.
    bitmap.RectFill(UCRect(l + width, t + width, r - width + 1, b - width + 1), 0xFFFFFFFFu, 0);
  }
}
