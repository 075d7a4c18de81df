// Window regions and layered windows: what a top-level shows of its surface once it is shaped, keyed,
// translucent or given its pixels by a layered update, and what the screen shows under all top-levels.
#include <QPainter>

#include <algorithm>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

// Every byte, alpha included, is multiplied by a/255 and truncated, so a premultiplied pixel stays
// premultiplied: 0x80400000 at 128 becomes 0x40200000.
inline uint32_t scaled(uint32_t px, unsigned a) {
  if (a == 255) return px;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= (((px >> shift) & 0xFF) * a / 255) << shift;
  return out;
}

// Colour bytes above the alpha are not a premultiplied pixel; the screen cannot add light.
inline uint32_t clampToAlpha(uint32_t px) {
  // Each colour byte is capped at the alpha and the alpha itself is kept: 0x80FF2000 becomes
  // 0x80802000, and a pixel with alpha 0 becomes 0.
  const uint32_t a = px >> 24;
  uint32_t out = px & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) out |= std::min((px >> shift) & 0xFF, a) << shift;
  return out;
}

// Rebuilds shown and shownMask from one of two sources: the picture of a layered update, or the
// surface's own painted image. The result starts out transparent, so a layered window that has
// neither a picture nor attributes shows nothing at all.
void compose(Window *top) {
  Surface &s = *top->surface;
  const QImage &img = s.Image();
  QImage out(img.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(0);
  const bool layered = (top->exStyle & WS_EX_LAYERED) != 0;
  if (layered && !s.picture.isNull()) {
    // The picture and the surface can differ in size; only their overlap is copied and the rest
    // stays transparent.
    const int w = std::min(out.width(), s.picture.width()), h = std::min(out.height(), s.picture.height());
    for (int y = 0; y < h; ++y) {
      const auto *src = reinterpret_cast<const uint32_t *>(s.picture.constScanLine(y));
      auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(y));
      for (int x = 0; x < w; ++x) dst[x] = scaled(src[x], s.pictureAlpha);
    }
  } else if (!layered || s.attributes) {
    // Key and constant alpha count only on a layered window; a window that is merely shaped passes
    // through here opaque.
    const bool keyed = layered && (s.layeredFlags & LWA_COLORKEY);
    const unsigned a = layered && (s.layeredFlags & LWA_ALPHA) ? s.alpha : 255;
    for (int y = 0; y < img.height(); ++y) {
      const auto *src = reinterpret_cast<const uint32_t *>(img.constScanLine(y));
      auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(y));
      for (int x = 0; x < img.width(); ++x) {
        // The image's alpha byte is dropped before the key is compared and the pixel is made
        // opaque. White at alpha 128 ends as 0x80808080.
        const uint32_t rgb = src[x] & 0xFFFFFF;
        dst[x] = keyed && rgb == s.key ? 0 : scaled(0xFF000000u | rgb, a);
      }
    }
  }
  if (top->shaped) {
    // The shape is cut last, so it also trims a picture or a keyed image.
    const QRegion outside = QRegion(0, 0, out.width(), out.height()) - top->shape;
    for (const QRect &r : outside)
      for (int y = r.top(); y <= r.bottom(); ++y)
        std::fill_n(reinterpret_cast<uint32_t *>(out.scanLine(y)) + r.left(), r.width(), 0u);
  }
  // The mask, one rectangle per run of a row, in the banded order a region keeps.
  std::vector<QRect> runs;
  for (int y = 0; y < out.height(); ++y) {
    const auto *row = reinterpret_cast<const uint32_t *>(out.constScanLine(y));
    for (int x = 0; x < out.width();) {
      if (!(row[x] >> 24)) {
        ++x;
        continue;
      }
      // A pixel with any alpha above zero belongs to the mask. A row visible at x 0 to 19 and 25
      // to 29 gives the rectangles (0, y, 20, 1) and (25, y, 5, 1).
      const int start = x;
      while (x < out.width() && (row[x] >> 24)) ++x;
      runs.emplace_back(start, y, x - start, 1);
    }
  }
  s.shownMask = QRegion();
  s.shownMask.setRects(runs.data(), static_cast<int>(runs.size()));
  s.shown = std::move(out);
  s.shownStale = false;
}

// The common gate of both layered calls: a child or a window without WS_EX_LAYERED is refused with
// an error set. Callers use w->surface without a check, so it is brought into being here.
Window *layeredTop(HWND hwnd) {
  Window *w = liveWindow(hwnd);
  if (!w) return nullptr;
  if (w->parent || !(w->exStyle & WS_EX_LAYERED)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!w->surface) surfaceResize(w);
  return w;
}

// Needs a surface. The stale mark must come before the flush, or the flush could find the old
// composition; all of the surface is flushed because a new key, alpha or shape can change any
// pixel.
void showChange(Window *top) {
  top->surface->shownStale = true;
  surfaceFlush(top, QRegion(0, 0, top->surface->Size().width(), top->surface->Size().height()));
}

// The pixels of a device context with their alpha bytes; what lies outside its device is transparent.
bool readWithAlpha(HDC h, int x, int y, int w, int ht, QImage &out) {
  DC *dc = findDC(h);
  if (!dc) return false;
  out = QImage(w, ht, QImage::Format_ARGB32_Premultiplied);
  out.fill(0);
  x += dc->s.viewportOrg.x;
  y += dc->s.viewportOrg.y;
  // Three kinds of source follow: a bitmap read directly, a window's share of its top-level
  // surface, and otherwise the screen.
  if (dc->kind == DC::Memory) {
    Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
    if (!b || !b->bits) return false;
    for (int j = 0; j < ht; ++j) {
      const int sy = y + j;
      // Rows and columns outside the bitmap are skipped, which leaves the zeros from the fill
      // above.
      if (sy < 0 || sy >= b->height) continue;
      auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(j));
      for (int i = 0; i < w; ++i) {
        const int sx = x + i;
        if (sx < 0 || sx >= b->width) continue;
        // Only a 32 bit bitmap has an alpha byte to keep; pixels of other depths become opaque.
        dst[i] = b->bpp == 32 ? reinterpret_cast<const uint32_t *>(b->row(sy))[sx] : 0xFF000000u | readPixel(*b, sx, sy);
      }
    }
    return true;
  }
  if (dc->kind == DC::WindowDC) {
    Window *win = findWindow(dc->hwnd);
    if (!win) return false;
    Window *top = topLevelOf(win);
    if (!top->surface) return false;
    const POINT o = surfaceOrigin(win, dc->whole);
    QPainter p(&out);
    // Source mode copies the alpha bytes as they are instead of blending over the empty picture.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, top->surface->Image(), o.x + x, o.y + y, w, ht);
    return true;
  }
  // readScreen gives pixels without alpha, so the opaque byte is put back as they are copied.
  std::vector<uint32_t> px(static_cast<size_t>(w) * ht);
  readScreen(x, y, w, ht, px.data());
  for (int j = 0; j < ht; ++j)
    for (int i = 0; i < w; ++i)
      reinterpret_cast<uint32_t *>(out.scanLine(j))[i] = 0xFF000000u | px[static_cast<size_t>(j) * w + i];
  return true;
}

}  // namespace

// Tells whether the shown pixels must be composed; for other windows callers use the surface image
// directly and save the work.
bool composedSurface(const Window *top) { return top->shaped || (top->exStyle & WS_EX_LAYERED); }

// Composes on demand: only when something marked the result stale or the surface changed size. The
// reference is to the window's own image, which the next composition replaces.
const QImage &shownImage(Window *top) {
  if (!top->surface) surfaceResize(top);
  Surface &s = *top->surface;
  if (s.shownStale || s.shown.size() != s.Size()) compose(top);
  return s.shown;
}

bool hitsWindow(Window *w, POINT screen) {
  const RECT r = windowScreenRect(w);
  if (!PtInRect(&r, screen)) return false;
  // The shape is kept relative to the window's corner, so the screen point is shifted first.
  if (w->shaped && !w->shape.contains(QPoint(screen.x - r.left, screen.y - r.top))) return false;
  // For children and windows that are not layered, rectangle and shape settle the matter. A
  // layered top-level goes on to its pixels, unless WS_EX_TRANSPARENT lets every hit through.
  if (w->parent || !(w->exStyle & WS_EX_LAYERED)) return true;
  if (w->exStyle & WS_EX_TRANSPARENT) return false;
  const QImage &shown = shownImage(w);
  const int x = screen.x - r.left, y = screen.y - r.top;
  // Any alpha above zero is a hit, so a half transparent pixel still catches the mouse while a
  // keyed one does not.
  return x < shown.width() && y < shown.height() && (shown.pixel(x, y) >> 24) != 0;
}

// Rebuilds the screen from the windows' surfaces over a white desktop. The registry lock is held
// while the list is walked, and nothing is written for an empty size.
void readScreen(int x, int y, int width, int height, uint32_t *out) {
  if (width <= 0 || height <= 0) return;
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(0xFFFFFFFFu);
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    QPainter p(&canvas);
    const auto &tops = topLevels();
    // The list runs from front to back, so it is painted in reverse and front windows end on top.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
      Window *t = *it;
      if (!isVisibleChain(t) || t->minimized || !t->surface) continue;
      // A window at left 40 read from x 70 is drawn at -30, and the painter clips the rest.
      const QPoint at(t->rect.left - x, t->rect.top - y);
      if (composedSurface(t))
        p.drawImage(at, shownImage(t));
      else
        p.drawImage(at, t->surface->Image());
    }
  }
  for (int j = 0; j < height; ++j) {
    const auto *row = reinterpret_cast<const uint32_t *>(canvas.constScanLine(j));
    for (int i = 0; i < width; ++i) out[static_cast<size_t>(j) * width + i] = row[i] & 0xFFFFFF;
  }
}

}  // namespace qvw

using namespace qvw;

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw) {
  Window *w = liveWindow(hwnd);
  if (!w) return ERROR;
  Region *r = rgn ? regionOf(rgn) : nullptr;
  // A bad handle fails before anything changes; a null one is valid and removes the shape.
  if (rgn && !r) {
    setLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  const RECT before = w->rect;
  w->shaped = r != nullptr;
  // The region is copied here because r points at the object that the handle below deletes.
  w->shape = r ? r->rgn : QRegion();
  // The window owns the region from here on.
  if (rgn) DeleteObject(rgn);
  // Only top-levels have a surface, and its composition is outdated even when the caller wants no
  // redraw.
  if (!w->parent) {
    if (!w->surface) surfaceResize(w);
    w->surface->shownStale = true;
    surfaceShow(w, w->style & WS_VISIBLE);
  }
  if (redraw && isVisibleChain(w)) {
    w->updateFrame = true;
    invalidate(w, QRegion(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top), true, 1);
    // The parent repaints where the child sits, since a smaller shape uncovers what is behind it.
    if (w->parent)
      invalidate(w->parent, QRegion(before.left, before.top, before.right - before.left, before.bottom - before.top),
                 true, 1);
    else
      showChange(w);
  }
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  Window *w = liveWindow(hwnd);
  Region *r = regionOf(rgn);
  if (!w || !r || !w->shaped) return ERROR;
  r->rgn = w->shape;
  // An empty region still counts as a shape and reports NULLREGION; ERROR is for a window without
  // one.
  return w->shape.isEmpty() ? NULLREGION : w->shape.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  Window *w = layeredTop(hwnd);
  if (!w) return FALSE;
  Surface &s = *w->surface;
  s.attributes = true;
  // Dropping the picture makes compose() use the window's own painting again, now with key and
  // alpha.
  s.picture = QImage();
  s.layeredFlags = flags & (LWA_COLORKEY | LWA_ALPHA);
  s.key = toPixel(key);
  s.alpha = alpha;
  showChange(w);
  surfaceShow(w, w->style & WS_VISIBLE);
  return TRUE;
}

// All arguments are checked and the source is read before the window moves, so a refused call
// leaves it as it was.
BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT *dst, SIZE *size, HDC src, POINT *srcPoint, COLORREF key,
                         BLENDFUNCTION *blend, DWORD flags) {
  Window *w = layeredTop(hwnd);
  if (!w) return FALSE;
  // A window keyed by its attributes paints itself; it takes no pictures until it is layered anew.
  if (w->surface->attributes || (flags & ~DWORD{ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE}) ||
      (size && (size->cx <= 0 || size->cy <= 0)) || (blend && blend->BlendOp != AC_SRC_OVER)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int width = size ? size->cx : w->rect.right - w->rect.left;
  const int height = size ? size->cy : w->rect.bottom - w->rect.top;
  QImage picture;
  if (src && !readWithAlpha(src, srcPoint ? srcPoint->x : 0, srcPoint ? srcPoint->y : 0, width, height, picture)) {
    setLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (dst || size) {
    const UINT move = SWP_NOZORDER | SWP_NOACTIVATE | (dst ? 0u : UINT{SWP_NOMOVE}) | (size ? 0u : UINT{SWP_NOSIZE});
    SetWindowPos(hwnd, nullptr, dst ? dst->x : 0, dst ? dst->y : 0, width, height, move);
    // SetWindowPos sends messages whose handlers may destroy the window, so the pointer is looked
    // up again.
    if (!(w = findWindow(hwnd))) return FALSE;
  }
  // Without a source the call only moves or resizes, and an earlier picture stays in use.
  if (!src) {
    showChange(w);
    return TRUE;
  }
  // Alpha bytes count only if both the flags and the blend ask for them; otherwise each pixel that
  // is not keyed becomes opaque.
  const bool perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA) && !(flags & ULW_OPAQUE);
  const uint32_t keyPx = toPixel(key);
  for (int y = 0; y < picture.height(); ++y) {
    auto *row = reinterpret_cast<uint32_t *>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const uint32_t px = row[x];
      if ((flags & ULW_COLORKEY) && (px & 0xFFFFFF) == keyPx)
        row[x] = 0;
      else
        row[x] = perPixel ? clampToAlpha(px) : 0xFF000000u | px;
    }
  }
  Surface &s = *w->surface;
  s.picture = std::move(picture);
  // The constant alpha is stored beside the picture and applied by compose(), not multiplied in
  // here.
  s.pictureAlpha = (flags & ULW_ALPHA) && blend && !(flags & ULW_OPAQUE) ? blend->SourceConstantAlpha : 255;
  showChange(w);
  surfaceShow(w, w->style & WS_VISIBLE);
  return TRUE;
}

// Lends pointers into the window's own image, so they must not be kept across a change to it. The
// stride is in pixels, not bytes: row y starts at pixels + y * stride.
bool winDriverShownSurface(HWND topLevel, WinSurfacePixels *out) {
  Window *w = findWindow(topLevel);
  if (!w || w->parent || !out) return false;
  if (!w->surface) surfaceResize(w);
  const QImage *img = &w->surface->Image();
  if (composedSurface(w)) img = &shownImage(w);
  out->pixels = reinterpret_cast<const uint32_t *>(img->constBits());
  out->width = img->width();
  out->height = img->height();
  out->stride = static_cast<int>(img->bytesPerLine() / 4);
  return true;
}
