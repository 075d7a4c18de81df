// Device contexts: memory, window and screen DCs, their state and clipping, and the pixel targets
// drawing calls write through.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/win/core/surface_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/windriver.h"
#include "platform/win/gdi/gdi_p.h"

namespace qvw {

// Keeps the process's device contexts in a locked table keyed by handle, and turns each one into
// something drawing code can write pixels through. A DC is built, put in the table by addDC, then
// given its default objects by initState. Drawing calls beginTarget, writes spans through fillSpan
// or fillSpanRop3, and ends with endTarget, which copies converted pixels back or flushes the
// window surface. The clip used is the device area cut by the DC's own clip region and, for a
// paint DC, by the paint region. Pens, brushes, fonts and bitmaps carry a selection count, which
// selecting, saving, restoring and deleting must keep balanced.
HBITMAP defaultBitmap();  // objects.cpp

namespace {

struct DCTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::unique_ptr<DC>> dcs;
  // Handles grow by 4 and are not reused, so the first DC is 0x30000 and the second 0x30004, and a
  // stale handle does not come to name a newer DC.
  uintptr_t next = 0x30000;
};

DCTable &dcTable() {
  // Allocated once and never deleted, so lookups made while static objects are being destroyed
  // still find a live table.
  static DCTable *t = new DCTable;
  return *t;
}

// Takes ownership and sets dc->handle. Moving the unique_ptr does not move the DC itself, so a raw
// pointer taken by the caller beforehand stays good.
HDC addDC(std::unique_ptr<DC> dc) {
  std::lock_guard<std::mutex> g(dcTable().lock);
  HDC h = reinterpret_cast<HDC>(dcTable().next);
  dcTable().next += 4;
  dc->handle = h;
  dcTable().dcs[reinterpret_cast<uintptr_t>(h)] = std::move(dc);
  return h;
}

// Adds one selection count, which a later releaseSelected must pay back. A handle that findObject
// does not know is ignored.
void select(HGDIOBJ h) {
  if (GdiObject *o = findObject(h)) ++o->selected;
}

// Needs kind and handle already set: kind decides whether a bitmap is selected, and the handle is
// recorded on that bitmap. That is why it runs after addDC.
void initState(DC *dc) {
  dc->s.pen = GetStockObject(BLACK_PEN);
  dc->s.brush = GetStockObject(WHITE_BRUSH);
  dc->s.font = GetStockObject(SYSTEM_FONT);
  select(dc->s.pen);
  select(dc->s.brush);
  select(dc->s.font);
  if (dc->kind == DC::Memory) {
    dc->s.bitmap = defaultBitmap();
    select(dc->s.bitmap);
    if (Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap)) b->selectedIn = dc->handle;
  }
}

// Leaves the bitmap out, because SaveDC takes no count on it for saved copies; removeDC releases
// the one in the live state separately.
void releaseState(DCState &s) {
  releaseSelected(s.pen);
  releaseSelected(s.brush);
  releaseSelected(s.font);
}

void removeDC(HDC h) {
  // The DC is moved out under the lock but torn down after the lock is dropped, so releasing
  // objects does not happen while the table is held. The DC dies when this function returns, and
  // pointers obtained from findDC die with it.
  std::unique_ptr<DC> gone;
  {
    std::lock_guard<std::mutex> g(dcTable().lock);
    auto it = dcTable().dcs.find(reinterpret_cast<uintptr_t>(h));
    if (it == dcTable().dcs.end()) return;
    gone = std::move(it->second);
    dcTable().dcs.erase(it);
  }
  releaseState(gone->s);
  // Each saved level holds its own counts on pen, brush and font, so levels that were never
  // restored are paid back here.
  for (DCState &s : gone->saved) releaseState(s);
  if (Bitmap *b = objectAs<Bitmap>(gone->s.bitmap, ObjKind::Bitmap)) {
    if (b->selectedIn == h) b->selectedIn = nullptr;
    releaseSelected(gone->s.bitmap);
  }
}

// Device coordinates of the area a DC may draw in, before its own clip region.
QRegion deviceArea(DC *dc) {
  switch (dc->kind) {
    case DC::Memory: {
      Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
      return b ? QRegion(0, 0, b->width, b->height) : QRegion();
    }
    case DC::WindowDC: {
      Window *w = findWindow(dc->hwnd);
      if (!w) return QRegion();
      POINT o = surfaceOrigin(w, dc->whole);
      QRegion vis = visibleRegion(w, dc->whole);
      // visibleRegion is in surface coordinates, so the DC's origin is taken off. With an origin
      // of (8, 30), a visible area starting at (8, 30) starts at (0, 0) for the DC.
      vis.translate(-o.x, -o.y);
      return vis;
    }
    case DC::Screen: return QRegion(0, 0, metric(SM_CXVIRTUALSCREEN), metric(SM_CYVIRTUALSCREEN));
  }
  return QRegion();
}

int regionKind(const QRegion &r) { return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION; }

// Accepts corners in either order and shifts them into device coordinates. With l = 50, r = 10 and
// a viewport origin of x = 5, the result starts at x = 15 and is 40 wide.
QRegion logicalRect(DC *dc, int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return QRegion(l + dc->s.viewportOrg.x, t + dc->s.viewportOrg.y, r - l, b - t);
}

// Surface rows are 0xFFRRGGBB; drawing writes 24-bit colour, so each surface pixel keeps its opaque top.
// Only the part r of the bitmap, which the drawing may touch, is converted.
void toScratch(Target &t, Bitmap &b, const QRect &r, bool read) {
  t.scratch.resize(static_cast<size_t>(r.width()) * static_cast<size_t>(r.height()));
  // Without read the buffer stays zeroed, which is right only when the drawing writes every pixel
  // that endTarget will copy back.
  for (int y = 0; read && y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x)
      t.scratch[static_cast<size_t>(y) * static_cast<size_t>(r.width()) + static_cast<size_t>(x)] =
          readPixel(b, r.left() + x, r.top() + y);
  t.stride = r.width();
  // The origin is moved back so that bitmap coordinates index the smaller buffer directly. For r
  // at (10, 20) and 30 wide the shift is 20 * 30 + 10 = 610, so pixel (12, 21), at offset 642,
  // lands on element 32: row 1, column 2.
  t.origin = t.scratch.data() - (static_cast<ptrdiff_t>(r.top()) * t.stride + r.left());
}

}  // namespace

// Worked out afresh on each call, so a resized window or a newly selected bitmap takes effect at
// once. The parts are all in device coordinates; the viewport origin plays no role here.
QRegion effectiveClip(DC *dc) {
  QRegion r = deviceArea(dc);
  if (dc->s.hasClip) r &= dc->s.clip;
  if (dc->paint) r &= dc->paintClip;
  return r;
}

// Returns a bare pointer after the lock is released. It stays valid until removeDC runs for the
// handle, so callers must not keep it past a delete.
DC *findDC(HDC h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> g(dcTable().lock);
  auto it = dcTable().dcs.find(reinterpret_cast<uintptr_t>(h));
  return it == dcTable().dcs.end() ? nullptr : it->second.get();
}

HDC createWindowDC(Window *w, bool whole, const QRegion *paintClip) {
  auto dc = std::make_unique<DC>();
  dc->kind = DC::WindowDC;
  dc->hwnd = w->handle;
  dc->whole = whole;
  // A paint DC copies the paint region and from then on collects its dirty area instead of
  // flushing after each drawing call.
  if (paintClip) {
    dc->paint = true;
    dc->paintClip = *paintClip;
  }
  DC *raw = dc.get();
  HDC h = addDC(std::move(dc));
  initState(raw);
  Window *top = topLevelOf(w);
  // beginTarget refuses a window whose top level has no surface, so one is made here, before the
  // first drawing.
  if (!top->surface) surfaceResize(top);
  return h;
}

void destroyWindowDC(HDC h) {
  DC *dc = findDC(h);
  if (!dc) return;
  // What a paint DC collected reaches the surface here, in one flush. It must come before
  // removeDC, which destroys the dirty region, and it is skipped when the window is no longer
  // found.
  if (!dc->dirty.isEmpty())
    if (Window *w = findWindow(dc->hwnd)) surfaceFlush(topLevelOf(w), dc->dirty);
  removeDC(h);
}

void forgetWindowDCs(HWND hwnd) {
  // Handles are gathered first because findDC takes the same lock, and a std::mutex cannot be
  // locked twice by one thread.
  std::vector<HDC> mine;
  {
    std::lock_guard<std::mutex> g(dcTable().lock);
    for (auto &[k, dc] : dcTable().dcs)
      if (dc->hwnd == hwnd) mine.push_back(dc->handle);
  }
  // A DC that outlives its window draws nothing; the handle stays valid until it is released.
  for (HDC h : mine) findDC(h)->hwnd = nullptr;
}

// Returns false when there is nothing to draw on, such as an empty clip, a bitmap without bits or
// a lost window; endTarget is then not called for it. The within rectangle is in device
// coordinates and limits only bitmaps that need converting. Passing overwrites promises that each
// pixel inside within and the clip will be written.
bool beginTarget(DC *dc, Target &t, const QRect *within, bool overwrites) {
  t.dc = dc;
  QRegion clip = effectiveClip(dc);
  if (clip.isEmpty()) return false;
  switch (dc->kind) {
    case DC::Memory: {
      Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
      if (!b || !b->bits) return false;
      t.width = b->width;
      t.height = b->height;
      if (b->bpp == 32) {
        t.origin = reinterpret_cast<uint32_t *>(b->row(0));
        // The stride counts pixels, not bytes, and is negative for a bottom-up bitmap, so going
        // down a row moves back in memory. A bottom-up bitmap with 400-byte rows gets -100.
        t.stride = (b->topDown ? 1 : -1) * (b->stride / 4);
      } else {
        // Converting costs a pass over every pixel it takes, so only the part the drawing may touch.
        if (within) clip &= *within;
        if (clip.isEmpty()) return false;
        t.scratchOf = b;
        // Pixels the drawing writes without reading need no converting; with a clip of several
        // rectangles, some between them would be written back unwritten.
        toScratch(t, *b, within ? clip.boundingRect() : QRect(0, 0, b->width, b->height),
                  !(within && overwrites && clip.rectCount() == 1));
      }
      break;
    }
    case DC::WindowDC: {
      Window *w = findWindow(dc->hwnd);
      if (!w) return false;
      Window *top = topLevelOf(w);
      if (!top->surface) return false;
      QImage &img = top->surface->Image();
      POINT o = surfaceOrigin(w, dc->whole);
      t.stride = img.bytesPerLine() / 4;
      // Moves the origin to the DC's corner in the shared top-level surface, so drawing code can
      // use the DC's own coordinates and (0, 0) is the corner of the client area or of the whole
      // window.
      t.origin = reinterpret_cast<uint32_t *>(img.bits()) + o.y * t.stride + o.x;
      t.width = img.width() - o.x;
      t.height = img.height() - o.y;
      t.alpha = 0xFF000000u;
      break;
    }
    case DC::Screen: return false;  // the screen is read-only
  }
  t.clip.assign(clip.begin(), clip.end());
  // Lets eachClipped reject a row with two comparisons before it walks the clip rectangles.
  t.bounds = clip.boundingRect();
  return true;
}

// Must follow a successful beginTarget. If no pixel was touched, nothing is written back or
// flushed.
void endTarget(Target &t) {
  if (t.touched.isEmpty()) return;
  if (t.scratchOf) {
    Bitmap &b = *t.scratchOf;
    // touched is one bounding rectangle, so pixels between separate spans are written back too.
    // They keep their values because toScratch read them in, except where the caller promised to
    // overwrite them all.
    QRect r = t.touched & QRect(0, 0, b.width, b.height);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) writePixel(b, x, y, *t.at(x, y));
  }
  if (t.dc && t.dc->kind == DC::WindowDC) {
    Window *w = findWindow(t.dc->hwnd);
    if (!w) return;
    POINT o = surfaceOrigin(w, t.dc->whole);
    // From DC to top-level surface coordinates, the form in which both surfaceFlush and the dirty
    // region of a paint DC expect it.
    QRegion r(t.touched.translated(o.x, o.y));
    if (t.dc->paint)
      t.dc->dirty |= r;
    else
      surfaceFlush(topLevelOf(w), r);
  }
}

namespace {
inline uint32_t paintAt(const Paint &p, int x, int y) {
  if (p.pattern.empty()) return p.colour;
  // The pattern repeats from p.org. In C++ the remainder keeps the sign of the dividend, so pixels
  // left of or above the origin need a step up: with a pattern 8 wide, org.x = 3 and x = 0, -3 % 8
  // is -3 and becomes column 5.
  int px = (x - p.org.x) % p.pw, py = (y - p.org.y) % p.ph;
  if (px < 0) px += p.pw;
  if (py < 0) py += p.ph;
  return p.pattern[static_cast<size_t>(py) * p.pw + px];
}

template <class F>
void eachClipped(Target &t, int y, int x0, int x1, F &&f) {
  if (x1 <= x0 || y < t.bounds.top() || y > t.bounds.bottom()) return;
  // The rectangles of a QRegion do not overlap, so f sees each pixel once. Codes such as XOR
  // depend on this, since a second pass would undo the first.
  for (const QRect &r : t.clip) {
    if (y < r.top() || y > r.bottom()) continue;
    // The span is half open while QRect::right() is the last pixel inside, hence the + 1. A clip
    // rectangle at x = 10 and 5 wide has right() = 14, so b is at most 15.
    int a = std::max(x0, r.left()), b = std::min(x1, r.right() + 1);
    if (a >= b) continue;
    uint32_t *row = t.at(0, y);
    for (int x = a; x < b; ++x) f(row[x], x);
    t.touched |= QRect(a, y, b - a, 1);
  }
}
}  // namespace

void fillSpan(Target &t, int y, int x0, int x1, const Paint &p, int rop) {
  // Returning before eachClipped leaves touched alone, so a null pen or brush causes no flush.
  if (p.null || rop == R2_NOP) return;
  const uint32_t alpha = t.alpha;
  // A solid copy needs neither the old pixel nor a pattern lookup, so its value is worked out once
  // for the span.
  if (rop == R2_COPYPEN && p.pattern.empty()) {
    const uint32_t c = p.colour | alpha;
    eachClipped(t, y, x0, x1, [c](uint32_t &px, int) { px = c; });
    return;
  }
  eachClipped(t, y, x0, x1, [&](uint32_t &px, int x) { px = rop2(rop, paintAt(p, x, y), px) | alpha; });
}

void fillSpanRop3(Target &t, int y, int x0, int x1, const Paint &p, DWORD rop) {
  const uint32_t alpha = t.alpha;
  eachClipped(t, y, x0, x1, [&](uint32_t &px, int x) {
    // A null paint does not end the call as it does in fillSpan, because a code such as DSTINVERT
    // uses only the destination. The source operand is 0, so only codes that ignore the source
    // make sense here.
    uint32_t pat = p.null ? 0 : paintAt(p, x, y);
    px = rop3(rop, pat, 0, px) | alpha;
  });
}

}  // namespace qvw

using namespace qvw;

HDC GetDCEx(HWND hwnd, HRGN, DWORD) {
  // The region and the flags are not used. Without a window the result is a screen DC, which can
  // be queried but not drawn on, since beginTarget refuses it.
  if (hwnd) return GetDC(hwnd);
  auto dc = std::make_unique<DC>();
  dc->kind = DC::Screen;
  DC *raw = dc.get();
  HDC h = addDC(std::move(dc));
  initState(raw);
  return h;
}

HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<DC>();
  dc->kind = DC::Memory;
  DC *raw = dc.get();
  // The handle must exist before initState, which selects the default bitmap and stores this
  // handle on it.
  HDC h = addDC(std::move(dc));
  initState(raw);
  return h;
}

BOOL DeleteDC(HDC h) {
  DC *dc = findDC(h);
  if (!dc) {
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A window DC goes through destroyWindowDC so that its collected dirty area is flushed. After
  // either branch dc points to freed memory, so only the handle is used below.
  if (dc->kind == DC::WindowDC)
    destroyWindowDC(h);
  else
    removeDC(h);
  forgetPrinterDC(h);
  return TRUE;
}

int SaveDC(HDC h) {
  DC *dc = findDC(h);
  if (!dc) return 0;
  // The copy names the same pen, brush and font, so each gets one more count; otherwise an object
  // could be released while a saved level still refers to it. The return value is the level
  // number, starting at 1.
  dc->saved.push_back(dc->s);
  select(dc->s.pen);
  select(dc->s.brush);
  select(dc->s.font);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  int n = static_cast<int>(dc->saved.size());
  // A negative number counts back from the newest level: with 3 saved, -1 gives level 3 and -3
  // gives level 1. Zero, and anything outside 1 to n, is refused with the state unchanged.
  int level = saved < 0 ? n + 1 + saved : saved;
  if (level < 1 || level > n) return FALSE;
  while (static_cast<int>(dc->saved.size()) > level) {
    releaseState(dc->saved.back());
    dc->saved.pop_back();
  }
  // The counts held by the saved level pass to the live state, so nothing is selected again. Only
  // the outgoing live state and the levels above the target are released.
  DCState s = dc->saved.back();
  dc->saved.pop_back();
  HBITMAP current = dc->s.bitmap;
  releaseState(dc->s);
  dc->s = s;
  // The selected bitmap is restored through SelectObject, so its bookkeeping stays right.
  dc->s.bitmap = current;
  if (s.bitmap != current && dc->kind == DC::Memory) SelectObject(h, s.bitmap);
  return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
  DC *dc = findDC(h);
  if (!dc) return 0;
  // Printer DCs answer first; an index they do not handle falls through to the screen values.
  if (int v; printerDeviceCaps(h, index, v)) return v;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return winDriverDpi();
    case HORZRES: return metric(SM_CXSCREEN);
    case VERTRES: return metric(SM_CYSCREEN);
    // Pixels to millimetres in integers, with 25.4 scaled by ten. At 1920 pixels and 96 dpi that
    // is 487680 / 960 = 508.
    case HORZSIZE: return metric(SM_CXSCREEN) * 254 / (winDriverDpi() * 10);
    case VERTSIZE: return metric(SM_CYSCREEN) * 254 / (winDriverDpi() * 10);
    case BITSPIXEL: {
      if (dc->kind == DC::Memory)
        if (Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap)) return b->bpp;
      return 32;
    }
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0x7E99;
  }
  return 0;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  DC *dc = findDC(h);
  GdiObject *o = findObject(obj);
  if (!dc || !o) {
    setLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ *slot = nullptr;
  switch (o->kind) {
    case ObjKind::Pen: slot = &dc->s.pen; break;
    case ObjKind::Brush: slot = &dc->s.brush; break;
    case ObjKind::Font: slot = &dc->s.font; break;
    case ObjKind::Region:
      // A region is copied into the clip rather than held in a slot, so the result is the region
      // kind cast to a handle, not a previous object.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(h, obj)));
    case ObjKind::Bitmap: {
      auto *b = static_cast<Bitmap *>(o);
      // A bitmap can be selected only into a memory DC and, unless it is stock, into one DC at a
      // time. Selecting it again into the same DC passes this test and returns early below.
      if (dc->kind != DC::Memory || (b->selectedIn && b->selectedIn != h)) return nullptr;
      HGDIOBJ old = dc->s.bitmap;
      if (old == obj) return old;
      if (Bitmap *ob = objectAs<Bitmap>(old, ObjKind::Bitmap)) ob->selectedIn = nullptr;
      dc->s.bitmap = obj;
      if (!b->stock) b->selectedIn = h;
      ++b->selected;
      releaseSelected(old);
      return old;
    }
    case ObjKind::Palette:
    case ObjKind::Icon: return nullptr;
  }
  HGDIOBJ old = *slot;
  *slot = obj;
  // The new object is counted before the old one is released, so selecting the object that is
  // already current does not let its count touch zero.
  ++o->selected;
  releaseSelected(old);
  return old;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  DC *dc = findDC(h);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->s.pen;
    case OBJ_BRUSH: return dc->s.brush;
    case OBJ_FONT: return dc->s.font;
    case OBJ_BITMAP: return dc->s.bitmap;
  }
  return nullptr;
}

// Makes a pair that stores the value unchecked and hands back the previous one. Both return 0 for
// an unknown handle, which for a colour is also black.
#define QV_DC_SETTER(Name, Type, field)          \
  Type Set##Name(HDC h, Type v) {                \
    DC *dc = findDC(h);                          \
    if (!dc) return 0;                           \
    Type old = dc->s.field;                      \
    dc->s.field = v;                             \
    return old;                                  \
  }                                              \
  Type Get##Name(HDC h) {                        \
    DC *dc = findDC(h);                          \
    return dc ? dc->s.field : 0;                 \
  }

QV_DC_SETTER(BkColor, COLORREF, bk)
QV_DC_SETTER(TextColor, COLORREF, text)
QV_DC_SETTER(BkMode, int, bkMode)
QV_DC_SETTER(PolyFillMode, int, fillMode)
QV_DC_SETTER(TextAlign, UINT, textAlign)
#undef QV_DC_SETTER

int SetROP2(HDC h, int rop) {
  DC *dc = findDC(h);
  // Keeps codes outside the R2_ range out of the state, so the drawing code can pass the stored
  // value straight to rop2.
  if (!dc || rop < R2_BLACK || rop > R2_WHITE) return 0;
  int old = dc->s.rop2;
  dc->s.rop2 = rop;
  return old;
}

int GetROP2(HDC h) {
  DC *dc = findDC(h);
  return dc ? dc->s.rop2 : 0;
}

int SetStretchBltMode(HDC h, int mode) {
  DC *dc = findDC(h);
  if (!dc) return 0;
  int old = dc->s.stretchMode;
  dc->s.stretchMode = mode;
  return old;
}

COLORREF SetDCBrushColor(HDC h, COLORREF c) {
  DC *dc = findDC(h);
  // Zero would be black, a legal earlier colour, so failure has its own value.
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->s.dcBrush;
  dc->s.dcBrush = c;
  return old;
}

COLORREF SetDCPenColor(HDC h, COLORREF c) {
  DC *dc = findDC(h);
  if (!dc) return CLR_INVALID;
  COLORREF old = dc->s.dcPen;
  dc->s.dcPen = c;
  return old;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  if (old) *old = dc->s.brushOrg;
  dc->s.brushOrg = POINT{x, y};
  return TRUE;
}

BOOL GetBrushOrgEx(HDC h, LPPOINT org) {
  DC *dc = findDC(h);
  if (!dc || !org) return FALSE;
  *org = dc->s.brushOrg;
  return TRUE;
}

BOOL SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  if (old) *old = dc->s.viewportOrg;
  dc->s.viewportOrg = POINT{x, y};
  return TRUE;
}

BOOL GetViewportOrgEx(HDC h, LPPOINT org) {
  DC *dc = findDC(h);
  if (!dc || !org) return FALSE;
  *org = dc->s.viewportOrg;
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, LPPOINT old) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  if (old) *old = dc->s.viewportOrg;
  dc->s.viewportOrg.x += dx;
  dc->s.viewportOrg.y += dy;
  return TRUE;
}

BOOL LPtoDP(HDC h, LPPOINT pts, int count) {
  DC *dc = findDC(h);
  if (!dc || !pts) return FALSE;
  for (int i = 0; i < count; ++i) {
    // The viewport origin is the whole mapping, with no scaling. With an origin of (10, 20), the
    // point (1, 2) becomes (11, 22), and DPtoLP takes it back.
    pts[i].x += dc->s.viewportOrg.x;
    pts[i].y += dc->s.viewportOrg.y;
  }
  return TRUE;
}

BOOL DPtoLP(HDC h, LPPOINT pts, int count) {
  DC *dc = findDC(h);
  if (!dc || !pts) return FALSE;
  for (int i = 0; i < count; ++i) {
    pts[i].x -= dc->s.viewportOrg.x;
    pts[i].y -= dc->s.viewportOrg.y;
  }
  return TRUE;
}

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
  DC *dc = findDC(h);
  if (!dc) return ERROR;
  // A null region with RGN_COPY removes the clip. Null with another mode, or a handle that is not
  // a region, is an error and changes nothing.
  Region *r = rgn ? regionOf(rgn) : nullptr;
  if (!r) {
    if (mode != RGN_COPY || rgn) return ERROR;
    dc->s.hasClip = false;
    dc->s.clip = QRegion();
    return regionKind(effectiveClip(dc));
  }
  // With no clip set, combining starts from the whole device area, so RGN_DIFF cuts a hole in what
  // is visible now. The region is taken in device coordinates, without the viewport origin that
  // the rectangle functions add.
  QRegion cur = dc->s.hasClip ? dc->s.clip : deviceArea(dc);
  switch (mode) {
    case RGN_COPY: cur = r->rgn; break;
    case RGN_AND: cur &= r->rgn; break;
    case RGN_OR: cur |= r->rgn; break;
    case RGN_XOR: cur ^= r->rgn; break;
    case RGN_DIFF: cur -= r->rgn; break;
    default: return ERROR;
  }
  dc->s.hasClip = true;
  dc->s.clip = cur;
  return regionKind(effectiveClip(dc));
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  DC *dc = findDC(h);
  if (!dc) return ERROR;
  QRegion cur = dc->s.hasClip ? dc->s.clip : deviceArea(dc);
  dc->s.clip = cur & logicalRect(dc, l, t, r, b);
  dc->s.hasClip = true;
  return regionKind(effectiveClip(dc));
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  DC *dc = findDC(h);
  if (!dc) return ERROR;
  QRegion cur = dc->s.hasClip ? dc->s.clip : deviceArea(dc);
  dc->s.clip = cur - logicalRect(dc, l, t, r, b);
  dc->s.hasClip = true;
  return regionKind(effectiveClip(dc));
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  DC *dc = findDC(h);
  if (!dc) return ERROR;
  // Without a clip there is nothing to move, and the device area itself stays where it is.
  if (dc->s.hasClip) dc->s.clip.translate(dx, dy);
  return regionKind(effectiveClip(dc));
}

int GetClipBox(HDC h, LPRECT rect) {
  DC *dc = findDC(h);
  if (!dc || !rect) return ERROR;
  QRegion c = effectiveClip(dc);
  QRect b = c.boundingRect();
  *rect = RECT{b.left() - dc->s.viewportOrg.x, b.top() - dc->s.viewportOrg.y, b.left() + b.width() - dc->s.viewportOrg.x,
               b.top() + b.height() - dc->s.viewportOrg.y};
  if (c.isEmpty()) *rect = RECT{0, 0, 0, 0};
  return regionKind(c);
}

int GetClipRgn(HDC h, HRGN rgn) {
  DC *dc = findDC(h);
  Region *r = regionOf(rgn);
  if (!dc || !r) return -1;
  // Three answers: -1 for a bad handle, 0 when no clip was set and rgn is left as it was, 1 when
  // the clip was copied. The device area and paint region are not included.
  if (!dc->s.hasClip) return 0;
  r->rgn = dc->s.clip;
  return 1;
}

BOOL PtVisible(HDC h, int x, int y) {
  DC *dc = findDC(h);
  if (!dc) return FALSE;
  return effectiveClip(dc).contains(QPoint(x + dc->s.viewportOrg.x, y + dc->s.viewportOrg.y));
}

BOOL RectVisible(HDC h, LPCRECT r) {
  DC *dc = findDC(h);
  if (!dc || !r) return FALSE;
  return effectiveClip(dc).intersects(logicalRect(dc, r->left, r->top, r->right, r->bottom));
}
