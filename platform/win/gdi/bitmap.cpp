// Bitmaps and DIB sections of every depth, DIB transfers, and the blits between device contexts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/win/core/surface_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/wincopyrows.h"

namespace qvw {

namespace {

// Packs a palette entry as 0x00RRGGBB, the form in which readPixel, blit and writePixel exchange
// colours; the reserved byte is dropped.
inline uint32_t quad(const RGBQUAD &q) { return (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue; }

// The top bits are repeated in the low ones so that the range reaches both ends: 31 gives 248 | 7
// = 255, 16 gives 128 | 4 = 132 and 0 stays 0. A plain shift would stop at 248 and turn white into
// grey.
inline uint32_t expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// Black has to stay at index 0: for a monochrome source blit tells text from background by whether
// the colour read is zero.
std::vector<RGBQUAD> monoPalette() { return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}}; }

// The pixels start at zero and live in the bitmap's own vector, which bits points into, so that
// vector must not be resized later. Passing on the unique_ptr does not move the Bitmap, and the
// pointer stays valid.
HBITMAP newBitmap(int width, int height, int bpp, bool dib, bool topDown, int stride) {
  auto b = std::make_unique<Bitmap>();
  b->width = width;
  b->height = height;
  b->bpp = bpp;
  b->dibSection = dib;
  b->topDown = topDown;
  b->stride = stride;
  b->own.assign(static_cast<size_t>(stride) * height, 0);
  b->bits = b->own.data();
  if (bpp == 1) b->palette = monoPalette();
  return addObject(std::move(b));
}

// Leaves new elements uninitialised, for buffers whose every element is written before it is read.
template <class T>
struct UninitAllocator : std::allocator<T> {
  // A container that rebinds the allocator must get this type back and not a plain std::allocator,
  // or its new elements would be zeroed again.
  template <class U>
  struct rebind {
    using other = UninitAllocator<U>;
  };
  UninitAllocator() = default;
  template <class U>
  UninitAllocator(const UninitAllocator<U> &) {}
  // A resize() without a value ends up here. U without parentheses is default-initialised, so a
  // uint32_t keeps whatever the memory held. Elements made from a value, as assign() does, take
  // the overload below.
  template <class U>
  void construct(U *p) {
    ::new (static_cast<void *>(p)) U;
  }
  template <class U, class... A>
  void construct(U *p, A &&...a) {
    ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
  }
};

// The source pixels of a blit, read into a buffer first so that a DC may blit onto itself.
struct Source {
  // Holds w * h pixels as 0x00RRGGBB, top row first. It stays empty when rows is set.
  std::vector<uint32_t, UninitAllocator<uint32_t>> px;
  // Instead of px, for an unscaled copy: the rows of a 32-bit DIB read in place, the top byte ignored.
  const uint8_t *rows = nullptr;
  // Negative for a bottom-up DIB, where the next row down the picture lies at a lower address.
  ptrdiff_t rowBytes = 0;
  int w = 0, h = 0;
  bool mono = false;  // a 1-bit bitmap whose pixels take the destination's text and background colours
  // The source DC's background colour. When a colour source goes to a monochrome bitmap, pixels of
  // exactly this colour become white and all others black.
  COLORREF bk = 0;
};

// Fills s with the w by h pixels at the logical point x, y of a memory, window or screen DC. The
// buffer starts out white, so whatever lies outside the bitmap or surface reads as white. The
// result is false when the DC has no bitmap, window or surface to read; w and h must already be
// positive.
bool readSource(DC *dc, int x, int y, int w, int h, Source &s) {
  s.w = w;
  s.h = h;
  s.px.assign(static_cast<size_t>(w) * h, 0xFFFFFF);
  s.bk = dc->s.bk;
  x += dc->s.viewportOrg.x;
  y += dc->s.viewportOrg.y;
  if (dc->kind == DC::Memory) {
    Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
    if (!b) return false;
    // A 1-bit DIB section has a palette of its own and is read as colours; only a device-dependent
    // 1-bit bitmap takes the destination's text and background colours.
    s.mono = b->bpp == 1 && !b->dibSection;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (x + i >= 0 && x + i < b->width && y + j >= 0 && y + j < b->height)
          s.px[static_cast<size_t>(j) * w + i] = readPixel(*b, x + i, y + j);
    return true;
  }
  if (dc->kind == DC::WindowDC) {
    Window *win = findWindow(dc->hwnd);
    if (!win) return false;
    Window *top = topLevelOf(win);
    if (!top->surface) return false;
    const QImage &img = top->surface->Image();
    // The image belongs to the top-level window, so the coordinates of a child, or of a client
    // area, need this offset first.
    POINT o = surfaceOrigin(win, dc->whole);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        int sx = o.x + x + i, sy = o.y + y + j;
        if (sx >= 0 && sx < img.width() && sy >= 0 && sy < img.height())
          s.px[static_cast<size_t>(j) * w + i] = reinterpret_cast<const uint32_t *>(img.constScanLine(sy))[sx] & 0xFFFFFF;
      }
    return true;
  }
  readScreen(x, y, w, h, s.px.data());
  return true;
}

// True only for a device-dependent 1-bit bitmap; a 1-bit DIB section is matched to its palette
// like any other indexed bitmap.
bool destIsMono(DC *dc) {
  if (dc->kind != DC::Memory) return false;
  Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
  return b && b->bpp == 1 && !b->dibSection;
}

// Set for each thread by winShareCopyRows and called with a number of bands and a function. It has
// to run the function for every index from 0 up to that number and return only when all have
// finished, because the function refers to locals of blit.
thread_local std::function<void(int, const std::function<void(int)> &)> t_shareRows;

// Below this many pixels handing rows to other threads costs more than it saves.
constexpr int64_t kSharedCopyPixels = int64_t{1} << 17;
constexpr int kSharedCopyRows = 64;

// Nearest-pixel stretch of the source onto the destination rectangle (logical), through the raster code.
bool blit(DC *dst, int x, int y, int w, int h, const Source *src, DWORD rop) {
  bool flipX = w < 0, flipY = h < 0;
  // A negative extent mirrors the picture and runs to the left of x, with x itself included: x =
  // 10 and w = -3 become x = 8 and w = 3, which writes columns 8 to 10. Rows work the same way.
  if (flipX) {
    x += w + 1;
    w = -w;
  }
  if (flipY) {
    y += h + 1;
    h = -h;
  }
  if (w == 0 || h == 0) return TRUE;
  x += dst->s.viewportOrg.x;
  y += dst->s.viewportOrg.y;
  const QRect area(x, y, w, h);
  const unsigned code = (rop >> 16) & 0xFF;
  // Bit 0 of the index into the raster code is the destination, so the code ignores the
  // destination when each pair of neighbouring bits is equal. SRCCOPY has 0xCC: both sides give
  // 0x44, and nothing is read. SRCINVERT has 0x66: 0x11 against 0x44, so beginTarget is told that
  // the old pixels matter.
  const bool readsDestination = ((code >> 1) & 0x55) != (code & 0x55);
  Target t;
  // A target that cannot be started counts as nothing to draw, not as a failure.
  if (!beginTarget(dst, t, &area, !readsDestination)) return TRUE;
  const bool usesPat = ropUsesPattern(rop);
  Paint pat = usesPat ? brushPaint(dst, dst->s.brush) : Paint{};
  const bool toMono = src && !src->mono && destIsMono(dst);
  const uint32_t srcBk = src ? toPixel(src->bk) : 0;
  const uint32_t textPx = toPixel(dst->s.text), bkPx = toPixel(dst->s.bk);
  const uint32_t alpha = t.alpha;
  for (const QRect &c : t.clip) {
    QRect r = c & area;
    // An unscaled, unflipped copy: every destination pixel takes the source pixel at its own offset.
    const bool straight = src && rop == SRCCOPY && !src->mono && !toMono && !flipX && src->w == w && src->h == h;
    if (straight && src->rows && !r.isEmpty()) {
      // Each row is written from its own source row alone, so bands of rows may go to other threads.
      const auto copy = [&](int top, int bottom) {
        for (int py = top; py < bottom; ++py) {
          const int j = flipY ? h - 1 - (py - y) : py - y;
          const uint32_t *line = reinterpret_cast<const uint32_t *>(src->rows + j * src->rowBytes);
          uint32_t *row = t.at(0, py);
          for (int px = r.left(); px <= r.right(); ++px) row[px] = (line[px - x] & 0xFFFFFF) | alpha;
        }
      };
      // Rounded up, so the last band may be short: 130 rows make 3 bands of 64, 64 and 2. QRect's
      // bottom() is inclusive, hence the + 1 where a band or the whole copy ends.
      const int bands = (r.height() + kSharedCopyRows - 1) / kSharedCopyRows;
      if (t_shareRows && bands > 1 && int64_t{w} * h >= kSharedCopyPixels)
        t_shareRows(bands, [&](int i) {
          const int top = r.top() + i * kSharedCopyRows;
          copy(top, std::min(top + kSharedCopyRows, r.bottom() + 1));
        });
      else
        copy(r.top(), r.bottom() + 1);
      t.touched |= r;
      continue;
    }
    for (int py = r.top(); py <= r.bottom(); ++py) {
      int j = py - y;
      if (flipY) j = h - 1 - j;
      // Samples at the centre of the destination row. Shrinking 4 rows to 2 takes rows 1 * 4 / 4 =
      // 1 and 3 * 4 / 4 = 3, and with equal heights sy is j. The result stays below src->h, as j
      // is at most h - 1. Columns are chosen the same way below.
      int sy = src ? static_cast<int>((static_cast<int64_t>(2 * j + 1) * src->h) / (2 * h)) : 0;
      uint32_t *row = t.at(0, py);
      if (straight) {
        const uint32_t *line = &src->px[static_cast<size_t>(sy) * src->w];
        for (int px = r.left(); px <= r.right(); ++px) row[px] = line[px - x] | alpha;
        continue;
      }
      for (int px = r.left(); px <= r.right(); ++px) {
        int i = px - x;
        if (flipX) i = w - 1 - i;
        uint32_t s = 0;
        if (src) {
          int sx = static_cast<int>((static_cast<int64_t>(2 * i + 1) * src->w) / (2 * w));
          s = src->px[static_cast<size_t>(sy) * src->w + sx];
          // A set bit becomes the destination's background colour and a clear one its text colour,
          // before the raster code sees the pixel.
          if (src->mono) s = s ? bkPx : textPx;
          if (toMono) s = s == srcBk ? 0xFFFFFF : 0;
        }
        uint32_t p = 0;
        if (usesPat && !pat.null) {
          if (pat.pattern.empty()) {
            p = pat.colour;
          } else {
            // The remainder is negative to the left of or above the brush origin, and adding the
            // pattern size brings it back into range: -3 % 8 is -3, which becomes column 5.
            int qx = (px - pat.org.x) % pat.pw, qy = (py - pat.org.y) % pat.ph;
            p = pat.pattern[static_cast<size_t>(qy < 0 ? qy + pat.ph : qy) * pat.pw + (qx < 0 ? qx + pat.pw : qx)];
          }
        }
        row[px] = (rop == SRCCOPY ? s : rop3(rop, p, s, row[px])) | alpha;
      }
    }
    t.touched |= r;
  }
  endTarget(t);
  return TRUE;
}

// An unscaled 32-bit copy from inside the DIB needs no buffer, unless the DIB is the target's own memory.
bool inPlace(DC *dc, const Bitmap &in, int w, int h, int sx, int sy, int sw, int sh, DWORD rop) {
  // Has to refuse whatever would keep blit off its straight path, since px is empty for such a
  // source and the other loops read from px. Sizes are compared with their signs, so a mirrored
  // copy is refused too.
  if (in.bpp != 32 || rop != SRCCOPY || w != sw || h != sh || destIsMono(dc)) return false;
  if (sx < 0 || sy < 0 || sx + sw > in.width || sy + sh > in.height) return false;
  if (dc->kind == DC::Memory) {
    // The two blocks of memory overlap when each one starts before the other ends. A copy in place
    // could then read rows it had already overwritten, so the caller goes through the buffer.
    const Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
    const uint8_t *from = in.bits, *to = in.bits + static_cast<size_t>(in.stride) * in.height;
    if (b && b->bits < to && from < b->bits + static_cast<size_t>(b->stride) * b->height) return false;
  }
  return true;
}

}  // namespace

// Returns the pixel as 0x00RRGGBB whatever the depth. Neither x nor y is checked here, so callers
// clip first. An index beyond a short palette reads as black, except that a set bit in a 1-bit
// bitmap reads as white.
uint32_t readPixel(const Bitmap &b, int x, int y) {
  const uint8_t *r = b.row(y);
  switch (b.bpp) {
    case 1: {
      // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 5.
      unsigned i = (r[x >> 3] >> (7 - (x & 7))) & 1;
      return i < b.palette.size() ? quad(b.palette[i]) : (i ? 0xFFFFFF : 0);
    }
    case 4: {
      // Even columns sit in the high half of the byte, odd ones in the low half.
      unsigned i = (x & 1) ? (r[x >> 1] & 0xF) : (r[x >> 1] >> 4);
      return i < b.palette.size() ? quad(b.palette[i]) : 0;
    }
    case 8: {
      unsigned i = r[x];
      return i < b.palette.size() ? quad(b.palette[i]) : 0;
    }
    case 16: {
      uint32_t v = r[2 * x] | (r[2 * x + 1] << 8);
      if (b.rgb565) return (expand5(v >> 11) << 16) | (expand6((v >> 5) & 63) << 8) | expand5(v & 31);
      return (expand5((v >> 10) & 31) << 16) | (expand5((v >> 5) & 31) << 8) | expand5(v & 31);
    }
    case 24: return (static_cast<uint32_t>(r[3 * x + 2]) << 16) | (r[3 * x + 1] << 8) | r[3 * x];
    case 32: return reinterpret_cast<const uint32_t *>(r)[x] & 0xFFFFFF;
  }
  return 0;
}

// Finds the entry with the smallest squared distance in red, green and blue. Among equals the
// lowest index wins, and an empty palette gives 0. With black and white, 0x808080 is 3 * 128 * 128
// = 49152 from black and 48387 from white, so it gives 1.
uint32_t nearestIndex(const std::vector<RGBQUAD> &palette, uint32_t p) {
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, bl = p & 0xFF;
  uint32_t best = 0;
  long bestD = -1;
  for (size_t i = 0; i < palette.size(); ++i) {
    long dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = bl - palette[i].rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = static_cast<uint32_t>(i);
      if (d == 0) break;
    }
  }
  return best;
}

// The counterpart of readPixel, equally without bounds checks. Indexed depths take the nearest
// palette entry, so a colour that is not in the palette does not read back the same; at 32 bits
// the fourth byte is cleared.
void writePixel(Bitmap &b, int x, int y, uint32_t p) {
  uint8_t *r = b.row(y);
  switch (b.bpp) {
    case 1: {
      uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
      if (nearestIndex(b.palette, p))
        r[x >> 3] |= m;
      else
        r[x >> 3] &= static_cast<uint8_t>(~m);
      return;
    }
    case 4: {
      uint8_t i = static_cast<uint8_t>(nearestIndex(b.palette, p));
      uint8_t &v = r[x >> 1];
      // Two pixels share the byte, so the neighbour's half has to be kept.
      v = (x & 1) ? static_cast<uint8_t>((v & 0xF0) | i) : static_cast<uint8_t>((v & 0x0F) | (i << 4));
      return;
    }
    case 8: r[x] = static_cast<uint8_t>(nearestIndex(b.palette, p)); return;
    case 16: {
      uint32_t rr = (p >> 16) & 0xFF, gg = (p >> 8) & 0xFF, bb = p & 0xFF;
      // The low bits are cut off, not rounded. In the 5-5-5 layout 0xFF8000 becomes 31 << 10 | 16
      // << 5 = 0x7E00, stored low byte first as 00 7E.
      uint32_t v = b.rgb565 ? ((rr >> 3) << 11) | ((gg >> 2) << 5) | (bb >> 3) : ((rr >> 3) << 10) | ((gg >> 3) << 5) | (bb >> 3);
      r[2 * x] = static_cast<uint8_t>(v);
      r[2 * x + 1] = static_cast<uint8_t>(v >> 8);
      return;
    }
    case 24:
      r[3 * x] = static_cast<uint8_t>(p);
      r[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      r[3 * x + 2] = static_cast<uint8_t>(p >> 16);
      return;
    case 32: reinterpret_cast<uint32_t *>(r)[x] = p & 0xFFFFFF; return;
  }
}

// Describes a caller's DIB as a Bitmap without copying its pixels: out.bits points into the
// caller's memory, which must outlive out. A null bits is accepted, for callers that want only the
// layout. When the result is false, out may be partly filled and is not to be used.
bool wrapDib(const BITMAPINFO *info, const void *bits, Bitmap &out) {
  if (!info) return false;
  const BITMAPINFOHEADER &h = info->bmiHeader;
  int width, height, bpp;
  const uint8_t *colours;
  size_t entrySize;
  DWORD compression = BI_RGB, used = 0;
  if (h.biSize == sizeof(BITMAPCOREHEADER)) {
    auto *c = reinterpret_cast<const BITMAPCOREHEADER *>(info);
    width = c->bcWidth;
    height = c->bcHeight;
    bpp = c->bcBitCount;
    colours = reinterpret_cast<const uint8_t *>(info) + sizeof(BITMAPCOREHEADER);
    // The old core header is followed by three-byte colours, the newer ones by four-byte ones.
    // Both store blue, green, red, so one loop below reads either by its entry size.
    entrySize = sizeof(RGBTRIPLE);
  } else if (h.biSize >= sizeof(BITMAPINFOHEADER)) {
    width = h.biWidth;
    height = h.biHeight;
    bpp = h.biBitCount;
    compression = h.biCompression;
    used = h.biClrUsed;
    colours = reinterpret_cast<const uint8_t *>(info) + h.biSize;
    entrySize = sizeof(RGBQUAD);
  } else {
    return false;
  }
  if (width <= 0 || height == 0 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) return false;
  if (compression != BI_RGB && !(compression == BI_BITFIELDS && (bpp == 16 || bpp == 32))) return false;
  out.width = width;
  out.height = std::abs(height);
  out.bpp = bpp;
  // The sign of the height carries the row order: -20 means 20 rows with the top one first.
  out.topDown = height < 0;
  out.stride = dibStride(width, bpp);
  out.bits = const_cast<uint8_t *>(static_cast<const uint8_t *>(bits));
  out.dibSection = true;
  out.palette.clear();
  if (bpp <= 8) {
    // A count of zero means a full palette, and a larger count than the depth can index is cut: at
    // 8 bits 0 gives 256, 16 gives 16 and 300 gives 256.
    size_t n = used ? std::min<size_t>(used, size_t{1} << bpp) : size_t{1} << bpp;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t *e = colours + i * entrySize;
      out.palette.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  }
  if (compression == BI_BITFIELDS) {
    auto *masks = reinterpret_cast<const DWORD *>(colours);
    if (bpp == 16) out.rgb565 = masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F;
    // The 32-bit paths read each pixel directly as 0x00RRGGBB, so any other order of the channels
    // is refused.
    if (bpp == 32 && !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF)) return false;
  }
  return true;
}

}  // namespace qvw

using namespace qvw;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void *bits) {
  if (width <= 0 || height <= 0 || planes != 1 || (bpp != 1 && bpp != 32)) {
    if (bpp != 1 && bpp != 32 && width > 0 && height > 0) notBuilt("CreateBitmap of this depth");
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Device-dependent rows are padded to whole words, as callers lay out their pattern bits.
  int stride = bpp == 1 ? ((width + 15) / 16) * 2 : width * 4;
  // The rows run top first, which is why the caller's bits can be copied in one block; they must
  // hold stride * height bytes. A 1-bit row 17 pixels wide takes 4 bytes.
  HBITMAP h = newBitmap(width, height, static_cast<int>(bpp), false, true, stride);
  if (bits) {
    Bitmap *b = objectAs<Bitmap>(h, ObjKind::Bitmap);
    std::memcpy(b->bits, bits, static_cast<size_t>(stride) * height);
  }
  return h;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  DC *dc = findDC(hdc);
  if (!dc || width < 0 || height < 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty size gives a bitmap of one pixel instead of an error; only negative sizes are
  // refused.
  width = std::max(width, 1);
  height = std::max(height, 1);
  // As on the platform the program was written for, a memory DC that still holds its first bitmap
  // makes monochrome bitmaps.
  if (dc->kind == DC::Memory) {
    Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
    if (b && b->bpp == 1 && !b->dibSection) return CreateBitmap(width, height, 1, 1, nullptr);
  }
  return CreateBitmap(width, height, 1, 32, nullptr);
}

// Uses wrapDib with no bits just to read the layout and palette, then allocates pixels in that
// layout. The pointer returned through bits leads into the bitmap's own storage: the caller may
// draw there, but does not free it. On failure it is set to null.
HBITMAP CreateDIBSection(HDC, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section, DWORD) {
  Bitmap view;
  if (usage != DIB_RGB_COLORS || section || !wrapDib(info, nullptr, view)) {
    if (section) notBuilt("CreateDIBSection over a file mapping");
    setLastError(ERROR_INVALID_PARAMETER);
    if (bits) *bits = nullptr;
    return nullptr;
  }
  HBITMAP h = newBitmap(view.width, view.height, view.bpp, true, view.topDown, view.stride);
  Bitmap *b = objectAs<Bitmap>(h, ObjKind::Bitmap);
  b->palette = view.palette;
  b->rgb565 = view.rgb565;
  if (bits) *bits = b->bits;
  return h;
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER *header, DWORD init, const void *bits, const BITMAPINFO *info,
                       UINT usage) {
  if (!header || header->biWidth <= 0 || header->biHeight == 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DC *dc = findDC(hdc);
  bool mono = false;
  // The depth follows the bitmap selected into the DC, as in CreateCompatibleBitmap; the header
  // supplies only the size.
  if (dc && dc->kind == DC::Memory)
    if (Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap)) mono = b->bpp == 1 && !b->dibSection;
  HBITMAP h = CreateBitmap(header->biWidth, std::abs(header->biHeight), 1, mono ? 1 : 32, nullptr);
  if (h && (init & CBM_INIT) && bits && info) SetDIBits(hdc, h, 0, static_cast<UINT>(std::abs(header->biHeight)), bits, info, usage);
  return h;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO *info, UINT usage) {
  Bitmap *b = objectAs<Bitmap>(bitmap, ObjKind::Bitmap);
  // The older core header is refused because the code below writes fields it does not have.
  if (!b || !info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER &h = info->bmiHeader;
  // A bit count of zero asks only for the format: the header is filled in and no pixels or colours
  // are written. The positive height describes a bottom-up DIB.
  if (h.biBitCount == 0) {
    h.biWidth = b->width;
    h.biHeight = b->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(b->bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(dibStride(b->width, b->bpp) * b->height);
    return b->height;
  }
  if (h.biWidth <= 0) h.biWidth = b->width;
  if (h.biHeight == 0) h.biHeight = b->height;
  if (h.biBitCount <= 8) {
    // Indexed output keeps the bitmap's own colours where it has as many; a colour bitmap has none to give.
    size_t n = size_t{1} << h.biBitCount;
    if (b->palette.size() != n && !(h.biBitCount == 1)) {
      notBuilt("GetDIBits to an indexed layout from a colour bitmap");
      return 0;
    }
    std::vector<RGBQUAD> pal = b->palette.size() == n ? b->palette : monoPalette();
    // The caller's record needs room for the whole table, 2 entries at 1 bit and 256 at 8. The
    // count is then reset to 0, so that wrapDib reads back all of them.
    std::memcpy(info->bmiColors, pal.data(), n * sizeof(RGBQUAD));
    h.biClrUsed = 0;
  }
  h.biSizeImage = static_cast<DWORD>(dibStride(h.biWidth, h.biBitCount) * std::abs(h.biHeight));
  // Without a buffer the call ends here, with the image size and any colour table already filled
  // in.
  if (!bits) return b->height;
  Bitmap out;
  BITMAPINFOHEADER saved = h;
  if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return 0;
  if (!wrapDib(info, bits, out)) return 0;
  h = saved;
  int copied = 0;
  // Scan lines count from the bottom in a bottom-up DIB, from the top in a top-down one.
  for (UINT line = start; line < start + lines && static_cast<int>(line) < out.height; ++line) {
    int ySrc = out.topDown ? static_cast<int>(line) : out.height - 1 - static_cast<int>(line);
    if (ySrc >= b->height) continue;
    // The bits receive only the lines from start on, in the DIB's own scan order.
    Bitmap rowView = out;
    // A view one row high, marked top-down, makes row 0 the start of this line whatever the order
    // of the DIB.
    rowView.topDown = true;
    rowView.height = 1;
    rowView.bits = out.bits + static_cast<ptrdiff_t>(line - start) * out.stride;
    const int n = std::min(out.width, b->width);
    // 32 bits to 32 bits keeps the fourth byte, where icons and blends keep their alpha.
    if (b->bpp == 32 && out.bpp == 32 && h.biCompression == BI_RGB)
      std::memcpy(rowView.row(0), b->row(ySrc), static_cast<size_t>(n) * 4);
    else
      for (int x = 0; x < n; ++x) writePixel(rowView, x, 0, readPixel(*b, x, ySrc));
    ++copied;
  }
  return copied;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void *bits, const BITMAPINFO *info, UINT usage) {
  Bitmap *b = objectAs<Bitmap>(bitmap, ObjKind::Bitmap);
  Bitmap in;
  if (!b || !bits || usage != DIB_RGB_COLORS || !wrapDib(info, bits, in)) {
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int copied = 0;
  for (UINT line = start; line < start + lines && static_cast<int>(line) < in.height; ++line) {
    // The bits hold only the lines from start on, in the DIB's own scan order.
    int yDst = in.topDown ? static_cast<int>(line) : in.height - 1 - static_cast<int>(line);
    // Lines below the end of the bitmap are left out of the count. Columns are cut to the narrower
    // of the two widths, and the rest of the row keeps its old pixels.
    if (yDst >= b->height) continue;
    Bitmap rowView = in;
    rowView.topDown = true;
    rowView.height = 1;
    rowView.bits = in.bits + static_cast<ptrdiff_t>(line - start) * in.stride;
    const int n = std::min(in.width, b->width);
    if (b->bpp == 32 && in.bpp == 32 && info->bmiHeader.biSize >= sizeof(BITMAPINFOHEADER) &&
        info->bmiHeader.biCompression == BI_RGB)
      std::memcpy(b->row(yDst), rowView.row(0), static_cast<size_t>(n) * 4);
    else
      for (int x = 0; x < n; ++x) writePixel(*b, x, yDst, readPixel(rowView, x, 0));
    ++copied;
  }
  return copied;
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  Bitmap *b = objectAs<Bitmap>(bitmap, ObjKind::Bitmap);
  if (!b || !bits || size <= 0) return 0;
  // Raw bytes in storage order, at most the whole bitmap; a smaller buffer gets only the
  // beginning, even if that ends within a row.
  LONG n = std::min<LONG>(size, b->stride * b->height);
  std::memcpy(bits, b->bits, static_cast<size_t>(n));
  return n;
}

// A long operation on the interface thread calls it to show what it drew: the display gets it now.
BOOL GdiFlush() {
  flushNativeDisplay();
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  DC *dc = findDC(hdc);
  if (!dc) return FALSE;
  return blit(dc, x, y, w, h, nullptr, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
  DC *dst = findDC(hdst);
  if (!dst) return FALSE;
  // Decided before the source is looked up, so a raster code without a source works with a null
  // source DC.
  if (!ropUsesSource(rop)) return blit(dst, x, y, w, h, nullptr, rop);
  DC *src = findDC(hsrc);
  if (!src || sw == 0 || sh == 0) return FALSE;
  // A mirrored source is read in order and the mirror moves to the destination.
  if (sw < 0) {
    // sx = 10 with sw = -3 becomes 8 with 3, the same columns 8 to 10. The sign moves to w, so two
    // mirrored sides cancel out.
    sx += sw + 1;
    sw = -sw;
    w = -w;
  }
  if (sh < 0) {
    sy += sh + 1;
    sh = -sh;
    h = -h;
  }
  Source s;
  // The source is fully read before blit writes anything, which lets ScrollDC copy between
  // overlapping areas of one DC.
  if (!readSource(src, sx, sy, sw, sh, s)) return FALSE;
  return blit(dst, x, y, w, h, &s, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void *bits,
                  const BITMAPINFO *info, UINT usage, DWORD rop) {
  DC *dc = findDC(hdc);
  Bitmap in;
  if (!dc || !bits || usage != DIB_RGB_COLORS || !wrapDib(info, bits, in) || sw <= 0 || sh <= 0) return 0;
  Source s;
  s.w = sw;
  s.h = sh;
  // The source rectangle counts rows from the bottom of a bottom-up DIB.
  const int firstRow = in.topDown ? sy : in.height - sy - sh;
  if (inPlace(dc, in, w, h, sx, sy, sw, sh, rop)) {
    s.rows = in.row(firstRow) + 4 * sx;
    s.rowBytes = in.topDown ? in.stride : -static_cast<ptrdiff_t>(in.stride);
    blit(dc, x, y, w, h, &s, rop);
    return sh;
  }
  // Only what lies outside the DIB is cleared: a full view's present would zero 8 MB for nothing.
  s.px.resize(static_cast<size_t>(sw) * sh);
  // Only columns first to last - 1 lie inside the DIB. In one 10 wide, sx = -2 and sw = 5 give 2
  // and 5, while sx = 8 gives 0 and 2. The clamps keep both within 0 to sw, even when the
  // rectangle misses the DIB altogether.
  const int first = std::clamp(-sx, 0, sw), last = std::clamp(in.width - sx, first, sw);
  for (int j = 0; j < sh; ++j) {
    const int row = firstRow + j;
    uint32_t *out = &s.px[static_cast<size_t>(j) * sw];
    if (row < 0 || row >= in.height) {
      // The buffer was resized without being cleared, so every pixel has to be written: rows and
      // columns outside the DIB become black here and in the fills below.
      std::fill_n(out, sw, 0u);
      continue;
    }
    std::fill_n(out, first, 0u);
    std::fill_n(out + last, sw - last, 0u);
    if (in.bpp == 32) {
      const uint32_t *from = reinterpret_cast<const uint32_t *>(in.row(row)) + sx;
      for (int i = first; i < last; ++i) out[i] = from[i] & 0xFFFFFF;
      continue;
    }
    for (int i = first; i < last; ++i) out[i] = readPixel(in, sx + i, row);
  }
  blit(dc, x, y, w, h, &s, rop);
  return sh;
}

// Applies only to the calling thread; an empty function returns it to copying alone.
void winShareCopyRows(std::function<void(int, const std::function<void(int)> &)> share) {
  t_shareRows = std::move(share);
}

int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT startScan, UINT scanLines,
                      const void *bits, const BITMAPINFO *info, UINT usage) {
  // Only a call that passes all scan lines at once is carried out.
  if (startScan != 0 || !info || scanLines != static_cast<UINT>(std::abs(info->bmiHeader.biHeight))) {
    notBuilt("SetDIBitsToDevice in bands");
    return 0;
  }
  return StretchDIBits(hdc, x, y, static_cast<int>(w), static_cast<int>(h), sx, sy, static_cast<int>(w),
                       static_cast<int>(h), bits, info, usage, SRCCOPY)
             ? static_cast<int>(scanLines)
             : 0;
}

BOOL ScrollDC(HDC hdc, int dx, int dy, LPCRECT scroll, LPCRECT clip, HRGN update, LPRECT updateRect) {
  DC *dc = findDC(hdc);
  if (!dc) return FALSE;
  RECT box;
  GetClipBox(hdc, &box);
  QRect area = scroll ? QRect(scroll->left, scroll->top, scroll->right - scroll->left, scroll->bottom - scroll->top)
                      : QRect(box.left, box.top, box.right - box.left, box.bottom - box.top);
  QRect limit = clip ? QRect(clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top) : area;
  QRect src = area & limit;
  QRect dst = src.translated(dx, dy) & limit;
  if (!dst.isEmpty()) {
    // Starts from the clipped destination and goes back to the source, so only pixels that land
    // inside the limit are copied.
    QRect from = dst.translated(-dx, -dy);
    int saved = SaveDC(hdc);
    IntersectClipRect(hdc, limit.left(), limit.top(), limit.left() + limit.width(), limit.top() + limit.height());
    BitBlt(hdc, dst.left(), dst.top(), dst.width(), dst.height(), hdc, from.left(), from.top(), SRCCOPY);
    RestoreDC(hdc, saved);
  }
  // What the moved pixels no longer cover needs painting, and so does what they came to from a part
  // the DC could not show: a covered or clipped source holds no picture of this window.
  const QPoint org(dc->s.viewportOrg.x, dc->s.viewportOrg.y);
  // The clip is in device coordinates and the rectangles here are logical, so the viewport origin
  // is taken off.
  const QRegion shown = effectiveClip(dc).translated(-org);
  // Scrolling rows 0 to 99 up by 10 with all of them shown moves the picture to rows 0 to 89 and
  // leaves 90 to 99 to paint. If rows 40 to 49 were covered, rows 30 to 39 are added, as no valid
  // pixels could be moved there.
  QRegion uncovered = QRegion(src) - ((QRegion(src) & shown).translated(dx, dy) & QRegion(limit));
  if (Region *r = update ? regionOf(update) : nullptr) r->rgn = uncovered;
  if (updateRect) {
    QRect b = uncovered.boundingRect();
    *updateRect = uncovered.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  }
  return TRUE;
}
