// The page view's screen image: the render cache's size and lock area, the client-sized base image,
// the block transfers from the cache into it, the overlay composition and the blits to the window.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/gdidrawmng.h"
#include "app/view/pageview.h"
#include "app/view/pageviewimage_p.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/render/qvbitmap.h"

namespace {

constexpr int kBlock = UCVOffscreen::kBlockSize;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDesk = 0xFF000000u | PAGEVIEW_DESK_COLOR;

// The bitmap must be 32 bits deep and y must lie inside it, as nothing is checked here. The offset
// is formed in pointer width, so on a 64-bit build y times the row bytes cannot overflow an int.
uint32_t *Row(QVBitmap &b, int y) {
  return reinterpret_cast<uint32_t *>(b.GetBaseAddress() + static_cast<intptr_t>(y) * b.GetRowBytes());
}

// The rectangle is not clipped, so callers must pass one that lies inside the bitmap.
void Fill(QVBitmap &b, const UCRect &r, uint32_t colour) {
  for (int y = r.top; y < r.bottom; ++y) PageViewFillRow(Row(b, y) + r.left, 1, colour, r.Width());
}

// The result can be null, so callers keep a default for the settings they read.
const CAppPreference *Preferences() {
  const CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// What fills an absent block: the transparent-area pattern or white.
struct Background {
  // Null selects the plain colour. A mask whose bit count differs from the cache's is passed over
  // in the same way.
  UCVOffscreen *mask = nullptr;
  uint32_t colour = kWhite;
};

// The pixels of one cache rectangle inside one block, or of the background where the block is absent:
// the address of the rectangle's top-left and the row length. Locks both images for its lifetime.
struct BlockSource {
  // The addresses below hold only while these locks, or the pins of the held sources, last. A
  // source built from given pixels or from held sources leaves both locks unused.
  UCVOffscreenAutoLock cacheLock, maskLock;
  const unsigned char *pixels = nullptr;  // null: absent, use the mask or the colour
  const unsigned char *mask = nullptr;    // the mask's pixel at the rectangle's in-block position
  int rowBytes = 0;
  int maskRowBytes = 0;
  uint32_t colour = kWhite;

  BlockSource(UCVOffscreen *cache, const UCRect &block, UCVOffscreen *maskImage, uint32_t fill,
              const PageViewTransferSources *held);
  // Pixels the renderer holds; without them, the colour.
  BlockSource(const unsigned char *given, int givenRowBytes, uint32_t fill)
      : pixels(given), rowBytes(givenRowBytes), colour(fill) {}
  // For a single transfer without held sources. The address is found by moving the image's cursor,
  // which is state of the shared image, so two threads must not do this on one image at once; a
  // batch uses the constructor that reads pinned blocks. If the block has no data or yields no
  // address, the mask is tried and then the colour.
  BlockSource(UCVOffscreen *cache, const UCRect &block, UCVOffscreen *maskImage, uint32_t fill) : colour(fill) {
    if (cache->CheckAreaType(block.left, block.top) == UCVOffscreen::AREA_DATA) {
      cacheLock.Lock(cache, 0);
      cache->MoveCursor(block.left, block.top);
      pixels = cache->GetCurrentAddress();
      rowBytes = cache->GetBlockRowBytes();
      if (pixels) return;
    }
    // Mask pixels are read in the cache's pixel format, so both must have the same depth.
    if (!maskImage || maskImage->GetBitCount() != cache->GetBitCount()) return;
    maskLock.Lock(maskImage, 0);
    // The low bits give the place inside a block, so the pattern stays in step when a rectangle
    // starts in the middle of one. With a block size of 256, position 300 would give 44. This
    // needs kBlockSize to be a power of two.
    maskImage->MoveCursor(block.left & (kBlock - 1), block.top & (kBlock - 1));
    mask = maskImage->GetCurrentAddress();
    maskRowBytes = maskImage->GetBlockRowBytes();
  }
};

}  // namespace

// The cache blocks and the background tile that a batch of transfers reads, locked for reading and held
// in memory: the transfers then read them on any thread. Made and ended on the owner's thread.
struct PageViewTransferSources {
  // For each rectangle the block under its top-left corner is pinned, so a rectangle must not
  // reach across a block boundary. Blocks without data are not pinned and read as background
  // later.
  PageViewTransferSources(UCVOffscreen *cacheImage, const Background &back, const std::vector<UCRect> &blocks,
                          int neighbours)
      : cache(cacheImage), mask(back.mask), colour(back.colour), cacheLock(cacheImage, 0), cachePins(cacheImage) {
    const auto hold = [&](int x, int y) {
      // Neighbour positions can lie past the image's right or bottom edge, so the range is tested
      // before the area type is asked for. One block may come up several times, as a rectangle's
      // neighbour can be another rectangle's own block.
      if (x < cache->GetWidth() && y < cache->GetHeight() && cache->CheckAreaType(x, y) == UCVOffscreen::AREA_DATA)
        cachePins.Address(x, y);
    };
    for (const UCRect &b : blocks) {
      hold(b.left, b.top);
      if (!neighbours) continue;
      // The smoothing filter's neighbours across the right and bottom edges.
      const int left = b.left & ~(kBlock - 1), top = b.top & ~(kBlock - 1);
      hold(left + kBlock, top);
      hold(left, top + kBlock);
      hold(left + kBlock, top + kBlock);
    }
    // maskPins stays empty without a mask. BlockSource dereferences it whenever it is given a
    // mask, so the two must be set together.
    if (!mask) return;
    maskLock.Lock(mask, 0);
    maskPins.emplace(mask);
    // One tile is enough, as BlockSource reduces its position to the first block.
    maskPins->Address(0, 0);
  }
  UCVOffscreen *cache;
  UCVOffscreen *mask;
  uint32_t colour;
  // The locks come before the pins, so that the pins give their blocks back first.
  UCVOffscreenAutoLock cacheLock, maskLock;
  UCVOffscreenBlockPins cachePins;
  std::optional<UCVOffscreenBlockPins> maskPins;
};

namespace {

BlockSource::BlockSource(UCVOffscreen *cache, const UCRect &block, UCVOffscreen *maskImage, uint32_t fill,
                         const PageViewTransferSources *held)
    : colour(fill) {
  // Reads an address that was pinned beforehand and moves no cursor, so several threads can do
  // this for one cache. Null means that the block is not pinned, and the mask or the colour takes
  // its place.
  pixels = held->cachePins.Held(block.left, block.top);
  rowBytes = cache->GetBlockRowBytes();
  if (pixels || !maskImage || maskImage->GetBitCount() != cache->GetBitCount()) return;
  mask = held->maskPins->Held(block.left & (kBlock - 1), block.top & (kBlock - 1));
  maskRowBytes = maskImage->GetBlockRowBytes();
}

// Reads one block row or column of the cache as display pixels, for the smoothing filter's neighbours
// across a block edge. count 0 when the block is not there.
template <int Bits>
int ReadEdge(UCVOffscreen *cache, const PageViewTransferSources *held, int x, int y, int across, uint32_t *out,
             int most = kBlock) {
  if (x >= cache->GetWidth() || y >= cache->GetHeight()) return 0;
  UCVOffscreenAutoLock lock;
  const unsigned char *p = nullptr;
  if (held) {
    p = held->cachePins.Held(x, y);
  } else if (cache->CheckAreaType(x, y) == UCVOffscreen::AREA_DATA) {
    lock.Lock(cache, 0);
    cache->MoveCursor(x, y);
    p = cache->GetCurrentAddress();
  }
  if (!p) return 0;
  const int rowBytes = cache->GetBlockRowBytes();
  // The image's edge can cut the neighbour block short. With 40 rows left a column yields 40
  // entries, and the caller must not read past the returned count.
  const int n = std::min(most, across ? cache->GetWidth() - x : cache->GetHeight() - y);
  for (int i = 0; i < n; ++i) out[i] = PageViewPixel<Bits>(across ? p + i * (Bits / 8) : p + i * rowBytes);
  return n;
}

// Two channels of a pixel in the two 32-bit lanes of a word, so that one multiply weighs both.
inline uint64_t Lanes(uint32_t p, int shift) { return ((p >> shift) & 0xFF) | uint64_t{(p >> (shift + 16)) & 0xFF} << 32; }

// Mixes a pixel with its right, lower and diagonal neighbours; fx and fy are 256ths from 0 to 255.
// Shift 0 picks bits 0 to 7 and 16 to 23, shift 8 picks bits 8 to 15 and 24 to 31, so two sums
// cover four channels. With fx = 128 and fy = 0, a channel of 0 beside one of 255 gives 255 *
// 32768 >> 16 = 127.
uint32_t Weigh(uint32_t p00, uint32_t p10, uint32_t p01, uint32_t p11, uint32_t fx, uint32_t fy) {
  const uint64_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
  // The weights sum to 65536, so a lane holds at most 255 * 65536 and never carries into the next.
  const uint64_t rb = Lanes(p00, 0) * w00 + Lanes(p10, 0) * w10 + Lanes(p01, 0) * w01 + Lanes(p11, 0) * w11;
  const uint64_t ga = Lanes(p00, 8) * w00 + Lanes(p10, 8) * w10 + Lanes(p01, 8) * w01 + Lanes(p11, 8) * w11;
  // Dividing by the weight sum of 65536 is a shift by 16 in the low lane and by 48 in the high
  // one. Each channel returns to the bits it came from.
  return static_cast<uint32_t>((rb >> 16) & 0xFF) | static_cast<uint32_t>((ga >> 16) & 0xFF) << 8 |
         static_cast<uint32_t>((rb >> 48) & 0xFF) << 16 | static_cast<uint32_t>((ga >> 48) & 0xFF) << 24;
}

// The cache rectangle's pixels as the destination pixels' 16.16 positions select them, one destination
// row at a time: outside positions are skipped until the first inside one, the row ends at the next
// outside one.
struct ScaledScan {
  // The low 16 bits hold the fraction of a cache pixel, so a step of 32768 stays on one cache
  // pixel for two destination pixels.
  int64_t u0, v0;  // 16.16 position of the area's top-left, relative to the rectangle's top-left
  int64_t du, dv;  // per destination column
  int64_t ru, rv;  // per destination row
};

// Walks the destination and looks up a cache pixel for each position, so enlarging leaves no
// holes. A destination pixel whose position falls outside this rectangle keeps its value, which
// lets the areas of adjoining blocks overlap. Depth and smoothing are template arguments and cost
// no test per pixel.
template <int Bits, bool Smooth>
void TransferScaled(QVBitmap &dst, const UCRect &area, const ScaledScan &scan, const BlockSource &src,
                    const UCRect &block, UCVOffscreen *cache, int neighbours, const PageViewTransferSources *held) {
  const int bw = block.Width(), bh = block.Height();
  // Neighbours across the underlying block's right and bottom edges, read once.
  uint32_t right[kBlock], below[kBlock + 1];
  int haveRight = 0, haveBelow = 0, haveCorner = 0;
  // The rectangle may be only part of a cache block. The edge arrays are indexed from the corner
  // of the whole block, not from the rectangle's.
  const int blockLeft = block.left & ~(kBlock - 1), blockTop = block.top & ~(kBlock - 1);
  // When this is skipped the counts stay 0, and pixels in the last column or row are not mixed
  // across the edge. The corner pixel goes into the extra last entry of below.
  if (Smooth && src.pixels && neighbours) {
    haveRight = ReadEdge<Bits>(cache, held, blockLeft + kBlock, blockTop, 0, right);
    haveBelow = ReadEdge<Bits>(cache, held, blockLeft, blockTop + kBlock, 1, below);
    haveCorner = ReadEdge<Bits>(cache, held, blockLeft + kBlock, blockTop + kBlock, 1, below + kBlock, 1) > 0;
  }
  const int width = cache->GetWidth(), height = cache->GetHeight();
  const int pixelBytes = Bits / 8;
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t *out = Row(dst, y) + area.left;
    // Each row's start is computed from the area's origin, so it does not depend on where the row
    // before broke off.
    int64_t u = scan.u0 + scan.ru * (y - area.top), v = scan.v0 + scan.rv * (y - area.top);
    bool met = false;
    for (int x = area.left; x < area.right; ++x, ++out, u += scan.du, v += scan.dv) {
      const int i = static_cast<int>(u >> 16), j = static_cast<int>(v >> 16);
      if (i < 0 || i >= bw || j < 0 || j >= bh) {
        // Positions along a row lie on a straight line and the rectangle is convex, so a row that
        // has left it cannot enter it again.
        if (met) break;
        continue;
      }
      met = true;
      if (!src.pixels) {
        *out = src.mask ? PageViewPixel<Bits>(src.mask + j * src.maskRowBytes + i * pixelBytes) : src.colour;
        continue;
      }
      const unsigned char *p = src.pixels + j * src.rowBytes + i * pixelBytes;
      const uint32_t p00 = PageViewPixel<Bits>(p);
      if constexpr (!Smooth) {
        *out = p00;
      } else {
        // Bits 8 to 15 are the fraction in 256ths: u = 0x28000 is 2.5 and gives i = 2 and fx =
        // 128.
        uint32_t fx = static_cast<uint32_t>(u >> 8) & 0xFF, fy = static_cast<uint32_t>(v >> 8) & 0xFF;
        const int cx = block.left + i, cy = block.top + j;
        const bool lastColumn = ((cx + 1) & (kBlock - 1)) == 0, lastRow = ((cy + 1) & (kBlock - 1)) == 0;
        const int lx = cx - blockLeft, ly = cy - blockTop;
        uint32_t p10 = p00, p01 = p00, p11 = p00;
        // Where the neighbour is missing, at the image's edge or in an absent block, the fraction
        // becomes 0 and the pixel is not mixed with background. Testing the counts also keeps
        // unset array entries from being read. A neighbour outside the rectangle but inside the
        // same cache block is still readable.
        if (cx + 1 >= width || (lastColumn && ly >= haveRight)) fx = 0;
        else p10 = lastColumn ? right[ly] : PageViewPixel<Bits>(p + pixelBytes);
        if (cy + 1 >= height || (lastRow && lx >= haveBelow)) fy = 0;
        else p01 = lastRow ? below[lx] : PageViewPixel<Bits>(p + src.rowBytes);
        // The diagonal pixel has weight only if both fractions are left. It comes from this block,
        // the right column, the lower row or the corner entry; where it is absent, a neighbour
        // already read stands in for it.
        if (fx && fy) {
          if (!lastColumn && !lastRow) p11 = PageViewPixel<Bits>(p + src.rowBytes + pixelBytes);
          else if (lastColumn && !lastRow) p11 = ly + 1 < haveRight ? right[ly + 1] : p10;
          else if (!lastColumn) p11 = lx + 1 < haveBelow ? below[lx + 1] : p01;
          else p11 = haveCorner ? below[kBlock] : p10;
        }
        *out = Weigh(p00, p10, p01, p11, fx, fy);
      }
    }
  }
}

}  // namespace

// ---- render cache

int CPageView::ResizeRenderCache(int force) {
  // Returns 1 when the cache was made anew, and also when there is no renderer; 0 means that it
  // was left as it is. Without force only the image's width and height are compared, so a change
  // that keeps both needs force to take effect.
  if (!render) return 1;
  if (!force) {
    if (scaledPageSize.cx == 0 || scaledPageSize.cy == 0) return 0;
    UCVOffscreen *image = render->m_pageCache ? render->m_pageCache->GetThisOffscreen() : nullptr;
    if (image && image->GetWidth() == renderPageSize.cx && image->GetHeight() == renderPageSize.cy) return 0;
  }
  // The resolution follows the render scale: a renderScale of 2048 gives half of BaseResolution().
  render->Destroy();
  render->Create(renderPageSize.cx, renderPageSize.cy, renderScale * BaseResolution() / 4096.0);
  return 1;
}

// Tells the renderer which part of the cache the window shows, in cache pixels. An empty area is
// set first, before the new one is worked out.
void CPageView::LockRenderArea() {
  if (!render) return;
  render->LockArea(UCRect(0, 0, 0, 0));
  UCRect v;
  GetViewRect(v, 1);
  UCRect area;
  // The products need 64 bits: a position of 600000 times 4096 is already past the 32-bit range.
  const int64_t rs = renderScale, s = scale;
  if (isTransformed) {
    const UCPoint corners[4] = {{v.left, v.top}, {v.right, v.top}, {v.left, v.bottom}, {v.right, v.bottom}};
    // A turned window covers a turned rectangle of the page, so its four corners are converted and
    // their bounding box is taken. The first corner starts the box, as one that began at 0, 0
    // would pull the page origin in.
    for (int i = 0; i < 4; ++i) {
      UCPoint p;
      WindowToPagePoint(p, corners[i].x, corners[i].y);
      if (i == 0) area.SetRect(p.x, p.y, p.x, p.y);
      area.left = std::min(area.left, p.x);
      area.top = std::min(area.top, p.y);
      area.right = std::max(area.right, p.x);
      area.bottom = std::max(area.bottom, p.y);
    }
    area.SetRect(static_cast<int32_t>(area.left * rs / 4096), static_cast<int32_t>(area.top * rs / 4096),
                 static_cast<int32_t>(area.right * rs / 4096), static_cast<int32_t>(area.bottom * rs / 4096));
  } else {
    // Each term is multiplied and divided on its own. Joining the two divisions would round
    // differently and could move an edge by a pixel.
    const int64_t hs = GetHScrollPos(), vs = GetVScrollPos(), mx = scrollMargin.cx, my = scrollMargin.cy;
    area.SetRect(static_cast<int32_t>(rs * (v.left + hs - mx) / s - rs * v.left / s),
                 static_cast<int32_t>(rs * (v.top + vs - my) / s - rs * v.top / s),
                 static_cast<int32_t>(rs * (v.right + hs - mx) / s - rs * v.left / s),
                 static_cast<int32_t>(rs * (v.bottom + vs - my) / s - rs * v.top / s));
  }
  render->LockArea(area);
}

// ---- base image

int CPageView::UpdateBaseImage(int force) {
  // Returns 1 when the image was created, moved or cleared, and 0 when it still fits or the client
  // area is empty.
  UCRect client;
  GetViewRect(client, 0);
  const int w = client.right, h = client.bottom, hs = GetHScrollPos(), vs = GetVScrollPos();
  if (w <= 0 || h <= 0) return 0;
  // The key holds what the image was made for: width, height, rotation, horizontal and vertical
  // scroll position, and scale. If only the scroll positions differ, the old pixels are moved; a
  // difference in another entry clears the whole image.
  int32_t *key = baseImageKey;
  const bool same = baseImage && baseImage->IsValid() && key[0] == w && key[1] == h && key[2] == rotation &&
                    key[5] == scale;
  if (!force && same) {
    if (key[3] == hs && key[4] == vs) return 0;
    // The content moves against the scroll. Going from 100 to 130 gives dx = -30, so at a width of
    // 800 the columns 0 to 769 are filled from 30 to 799, and the last 30 show the desk colour.
    const int dx = key[3] - hs, dy = key[4] - vs;
    // The old image is released only after the copy. If Create throws, baseImage and its key are
    // still a matching pair.
    auto *moved = new QVBitmap;
    try {
      moved->Create(w, h, 32);
    } catch (...) {
      delete moved;
      throw;
    }
    Fill(*moved, UCRect(0, 0, w, h), kDesk);
    if (std::abs(dx) < w && std::abs(dy) < h) {
      const UCRect kept = UCRect(0, 0, w, h) & UCRect(dx, dy, w + dx, h + dy);
      for (int y = kept.top; y < kept.bottom; ++y)
        std::memcpy(Row(*moved, y) + kept.left, Row(*baseImage, y - dy) + kept.left - dx,
                    static_cast<size_t>(kept.Width()) * 4);
    }
    delete baseImage;
    baseImage = moved;
    key[3] = hs;
    key[4] = vs;
    return 1;
  }
  if (!baseImage) baseImage = new QVBitmap;
  if (!baseImage->IsValid() || baseImage->GetWidth() != w || baseImage->GetHeight() != h ||
      baseImage->GetBitCount() != 32)
    baseImage->Create(w, h, 32);
  Fill(*baseImage, UCRect(0, 0, w, h), kDesk);
  // The order must match the key entries compared above.
  const int32_t fresh[6] = {w, h, rotation, hs, vs, scale};
  std::memcpy(key, fresh, sizeof fresh);
  return 1;
}

// ---- block transfers

void CPageView::GetTransmitColors(uint32_t &colour1, uint32_t &colour2) const {
  const CAppPreference *prefs = Preferences();
  colour1 = (prefs ? prefs->m_pageTransparenceColor : 0x00FF00FFu) & 0xFFFFFF;
  // The second colour lies halfway between the first and white. 0xFF00FF gives 0xFE7FFE: a channel
  // reaches at most 0x7F + 0x7F = 0xFE, so nothing carries into the next one.
  colour2 = prefs && prefs->m_pageTransparenceArea == 0 ? colour1 : ((colour1 >> 1) & 0x7F7F7F) + 0x7F7F7F;
}

// Smoothing is on if the caller asks for it or the preference selects it, and in both cases only
// below a scale limit, which is twice as high for a rotated view.
int CPageView::IsSmoothing(int asked) const {
  const CAppPreference *prefs = Preferences();
  const int quality = prefs ? std::min(prefs->m_pageQualityType, 1) : 0;
  if (!asked && quality != 1) return 0;
  return scale < (rotation != 0 ? 16384 : 8192);
}

namespace {

// The pattern is used only if transmit is 1 and no tool display flag is set; otherwise absent
// blocks are white. With a null mask the first pattern colour stands in alone, made opaque.
Background BackgroundOf(const CPageView &view, QVRender *render, int transmit, uint32_t toolFlags) {
  Background b;
  if (transmit != 1 || toolFlags != 0) return b;
  uint32_t c1, c2;
  view.GetTransmitColors(c1, c2);
  b.colour = 0xFF000000u | c1;
  b.mask = render ? render->RenderBkMask(c1, c2) : nullptr;
  return b;
}

// The block's rows placed at to in the bitmap, the part written inside it.
void CopyBlock(QVBitmap &dst, const BlockSource &src, int bytes, const UCRect &to, const UCRect &written) {
  // The number of columns cut off at the left: a block placed at -10 starts with its pixel 10.
  const int skip = written.left - to.left, n = written.Width();
  for (int y = written.top; y < written.bottom; ++y) {
    uint32_t *out = Row(dst, y) + written.left;
    const int j = y - to.top;
    const unsigned char *row = src.pixels ? src.pixels + j * src.rowBytes : src.mask ? src.mask + j * src.maskRowBytes
                                                                                     : nullptr;
    if (!row) PageViewFillRow(out, 1, src.colour, n);
    else if (bytes == 4) PageViewCopyRow<32>(out, 1, row + skip * 4, n);
    else PageViewCopyRow<16>(out, 1, row + skip * 2, n);
  }
}

}  // namespace

int CPageView::TransferBlock(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                             const UCRect &bitmapCanvas, const PageViewTransferSources *sources) {
  // Copies pixel for pixel, so the two rectangles must have the same size. canvas comes in as a
  // place on the canvas and goes out as the part written, counted from the bitmap's corner. That
  // part is empty, with a result of 1, for a block outside the bitmap. A result of 0 leaves canvas
  // unchanged.
  if (block.Width() != canvas.Width() || block.Height() != canvas.Height()) return 0;
  if (reverseH || reverseV) return TransferBlockTurned(dst, cache, block, canvas, bitmapCanvas, sources);
  if (!cache || !dst.GetBaseAddress() || dst.GetBitCount() != 32) return 0;
  UCRect to = canvas;
  to.OffsetRect(-bitmapCanvas.left, -bitmapCanvas.top);
  const UCRect written = to & UCRect(0, 0, dst.GetWidth(), dst.GetHeight());
  canvas = written;
  if (written.IsRectEmpty()) return 1;
  // In a batch the background was settled once beforehand. Looking it up here would ask the
  // renderer for its mask from a worker thread.
  const Background back = sources ? Background{sources->mask, sources->colour}
                                   : BackgroundOf(*this, render, transmitView, toolDisplayFlags);
  const BlockSource src = sources ? BlockSource(cache, block, back.mask, back.colour, sources)
                                  : BlockSource(cache, block, back.mask, back.colour);
  CopyBlock(dst, src, cache->GetBitCount() / 8, to, written);
  return 1;
}

// The angle in the name has no effect on the copy: this and the next two share one body, which
// takes the direction from toViewMatrix.
int CPageView::TransferBlock90(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                               const UCRect &bitmapCanvas, const PageViewTransferSources *sources) {
  return TransferBlockTurned(dst, cache, block, canvas, bitmapCanvas, sources);
}

int CPageView::TransferBlock180(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                                const UCRect &bitmapCanvas, const PageViewTransferSources *sources) {
  return TransferBlockTurned(dst, cache, block, canvas, bitmapCanvas, sources);
}

int CPageView::TransferBlock270(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                                const UCRect &bitmapCanvas, const PageViewTransferSources *sources) {
  return TransferBlockTurned(dst, cache, block, canvas, bitmapCanvas, sources);
}

// Equal scales, a right angle and any mirroring: each cache pixel goes to the canvas pixel whose square
// the layout matrix maps its square onto, so only the matrix's signs matter.
int CPageView::TransferBlockTurned(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, UCRect &canvas,
                                   const UCRect &bitmapCanvas, const PageViewTransferSources *sources) {
  if (!cache || !dst.GetBaseAddress() || dst.GetBitCount() != 32) return 0;
  const int32_t *m = toViewMatrix;
  // At equal scales and right angles each quotient is -1, 0 or 1, and one of a and b is 0, as is
  // one of c and d.
  const int a = m[0] / 4096, b = m[1] / 4096, c = m[2] / 4096, d = m[3] / 4096;
  // Pixel centres: the canvas column of cache column x is floor(a (x + 0.5) + c (y + 0.5) + offset).
  auto place = [&](int x, int y, int64_t offset, int p, int q) {
    // Counts in half pixels to stay with integers, and the extra -1 makes the division round down
    // for negative values too. With p = -1, q = 0 and an offset of 100 * 4096, column 0 gives 199
    // and lands on 99.
    const int64_t twice = int64_t{p} * (2 * x + 1) + int64_t{q} * (2 * y + 1) + 2 * offset / 4096;
    return static_cast<int>((twice >= 0 ? twice : twice - 1) / 2);
  };
  const int ox = pageOffset.x - bitmapCanvas.left, oy = pageOffset.y - bitmapCanvas.top;
  const int x0 = place(block.left, block.top, toViewOffset.x, a, c) + ox;
  const int y0 = place(block.left, block.top, toViewOffset.y, b, d) + oy;
  const int w = block.Width(), h = block.Height();
  UCRect all;
  all.SetRect(x0, y0, x0 + 1, y0 + 1);
  // The opposite corner pixel may lie to the left of the first or above it, depending on the
  // signs, so the box is formed by a union.
  all.UnionPoint(UCPoint(x0 + a * (w - 1) + c * (h - 1), y0 + b * (w - 1) + d * (h - 1)));
  const UCRect written = all & UCRect(0, 0, dst.GetWidth(), dst.GetHeight());
  canvas = written;
  if (written.IsRectEmpty()) return 1;
  const Background back = sources ? Background{sources->mask, sources->colour}
                                   : BackgroundOf(*this, render, transmitView, toolDisplayFlags);
  const BlockSource src = sources ? BlockSource(cache, block, back.mask, back.colour, sources)
                                  : BlockSource(cache, block, back.mask, back.colour);
  const int bytes = cache->GetBitCount() / 8, stride = dst.GetRowBytes() / 4;
  uint32_t *const base = Row(dst, 0);
  for (int j = 0; j < h; ++j) {
    const unsigned char *row = src.pixels ? src.pixels + j * src.rowBytes : src.mask ? src.mask + j * src.maskRowBytes
                                                                                     : nullptr;
    const int x = x0 + c * j, y = y0 + d * j;
    // The visible run of this cache row: the columns whose destination lies inside the bitmap.
    int first = 0, last = w;
    auto limit = [&](int start, int step, int hi) {
      if (step == 0) {
        // A coordinate that does not change along the row is inside for the whole row or for none
        // of it.
        if (start < 0 || start >= hi) last = 0;
        return;
      }
      // For a start of 5, a step of -1 and a size of 4, first is 2 and last is 6, which covers the
      // destinations 3 down to 0.
      first = std::max(first, step > 0 ? -start : start - hi + 1);
      last = std::min(last, step > 0 ? hi - start : start + 1);
    };
    limit(x, a, dst.GetWidth());
    limit(y, b, dst.GetHeight());
    if (first >= last) continue;
    uint32_t *out = base + static_cast<intptr_t>(y + b * first) * stride + (x + a * first);
    // The next pixel of the cache row lies one pixel or one whole bitmap row away, forwards or
    // backwards: a = 0 and b = 1 goes down by one stride.
    const int step = a + b * stride, n = last - first;
    if (!row) PageViewFillRow(out, step, src.colour, n);
    else if (bytes == 4) PageViewCopyRow<32>(out, step, row + first * 4, n);
    else PageViewCopyRow<16>(out, step, row + first * 2, n);
  }
  return 1;
}

int CPageView::TransferBlockScaled(QVBitmap &dst, UCVOffscreen *cache, const UCRect &block, int blockIndex,
                                   UCRect &canvas, const UCRect &bitmapCanvas, int smooth,
                                   const PageViewTransferSources *sources) {
  (void)blockIndex;
  if (!cache || !dst.GetBaseAddress() || dst.GetBitCount() != 32 || block.IsRectEmpty() || scale <= 0) return 0;
  UCRect area = canvas;
  area.OffsetRect(-bitmapCanvas.left, -bitmapCanvas.top);
  // The canvas rectangle is rounded, so the search goes a few pixels beyond it. This cannot spill
  // over, as only positions inside the block are written. The returned canvas is this widened area
  // after clipping.
  area.InflateRect(4, 4);
  area &= UCRect(0, 0, dst.GetWidth(), dst.GetHeight());
  canvas = area;
  if (area.IsRectEmpty()) return 1;
  // Cache pixels per canvas pixel. Two scales take a constant, 4096 / 6144 and 4096 / 3072 to five
  // places, whatever renderScale holds.
  const double k = scale == 6144 ? 0.66667 : scale == 3072 ? 1.33333 : static_cast<double>(renderScale) / scale;
  const int32_t *m = toViewMatrix;
  // Destination (X, Y) relative to the page offset maps to k (M^T (X, Y) + toPageOffset) / 4096.
  const double u = area.left + bitmapCanvas.left - pageOffset.x, v = area.top + bitmapCanvas.top - pageOffset.y;
  const double rx = k * (m[0] * u + m[1] * v + toPageOffset.x) / 4096 - block.left;
  const double ry = k * (m[2] * u + m[3] * v + toPageOffset.y) / 4096 - block.top;
  // Rounds down rather than towards zero: -0.25 becomes -16384, whose whole part is -1 and
  // therefore outside. Truncating the whole part would put it on pixel 0.
  auto fixed = [](double x) { return static_cast<int64_t>(std::floor(x * 65536.0)); };
  const ScaledScan scan{fixed(rx),           fixed(ry),           fixed(k * m[0] / 4096), fixed(k * m[2] / 4096),
                        fixed(k * m[1] / 4096), fixed(k * m[3] / 4096)};
  const Background back = sources ? Background{sources->mask, sources->colour}
                                   : BackgroundOf(*this, render, transmitView, toolDisplayFlags);
  const BlockSource src = sources ? BlockSource(cache, block, back.mask, back.colour, sources)
                                  : BlockSource(cache, block, back.mask, back.colour);
  // While renderNow is set, the blocks next to this one are not read, and its edge pixels stay
  // unmixed across the border.
  const int filter = IsSmoothing(smooth), neighbours = renderNow == 0;
  if (cache->GetBitCount() == 32) {
    if (filter) TransferScaled<32, true>(dst, area, scan, src, block, cache, neighbours, sources);
    else TransferScaled<32, false>(dst, area, scan, src, block, cache, neighbours, sources);
  } else {
    if (filter) TransferScaled<16, true>(dst, area, scan, src, block, cache, neighbours, sources);
    else TransferScaled<16, false>(dst, area, scan, src, block, cache, neighbours, sources);
  }
  return 1;
}

// Transfers that may write a pixel in common run one after the other, in the order given, so that such a
// pixel ends as one thread leaves it: the plain copies whose canvas rectangles meet (rounded canvas
// places may overlap by a pixel), the turned ones whose cache rectangles meet (each cache pixel has a
// bitmap pixel of its own), and the scaled ones whose areas, a few pixels beyond their blocks, meet.
void CPageView::TransferBlocks(UCVOffscreen *cache, const std::vector<UCRect> &blocks, std::vector<UCRect> &canvases,
                               const UCRect &covered, int transformed, UCRect &united,
                               const std::function<void(const QVRender::BlockDone &)> &renderFirst) {
  const int n = static_cast<int>(blocks.size());
  if (n == 0 || !baseImage || !cache || !render) {
    // renderFirst is called even when there is nothing to copy, as the caller's drawing happens in
    // it. An empty function means that no block is to be reported back.
    if (renderFirst) renderFirst({});
    return;
  }
  // The order of the tests counts. Different scales need kScaled at whatever angle; with equal
  // scales the right angles copy pixels directly, and an unrotated view does so if it is not
  // mirrored. The remaining cases also go through kScaled, which works with the full matrix.
  enum { kPlain, kSized, kScaled, kTurned } form = kPlain;
  if (!transformed) form = kPlain;
  else if (scale != renderScale) form = kScaled;
  else if (rotation == 90 || rotation == 180 || rotation == 270) form = kTurned;
  else if (rotation == 0 && !reverseH && !reverseV) form = kSized;
  else form = kScaled;
  const int smooth = smoothRequest;
  const Background back = BackgroundOf(*this, render, transmitView, toolDisplayFlags);
  QVBitmap &dst = *baseImage;
  // Threads set different elements of these vectors at the same time. That is allowed for int and
  // char, but not for vector<bool>, which packs several elements into one byte.
  std::vector<int> copied(size_t(n), 0), wave(size_t(n), 0);
  int waves = 1;
  std::vector<UCRect> reach(form == kTurned ? blocks : canvases);
  for (int j = 0; j < n; ++j) {
    UCRect &r = reach[size_t(j)];
    // A rounded canvas rectangle can differ from its block in size, and TransferBlock refuses
    // that. The same size is set again before the copy, so reach and copy agree.
    if (form == kSized) r.SetRect(r.left, r.top, r.left + blocks[size_t(j)].Width(), r.top + blocks[size_t(j)].Height());
    if (form == kScaled) r.InflateRect(4, 4);
    // A transfer goes one wave after the latest earlier one it meets, so two that meet never share
    // a wave and keep their order. If 1 meets 0 and 3 meets 1, with no other contact, the waves
    // are 0, 1, 0, 2.
    for (int i = 0; i < j; ++i)
      if (reach[size_t(i)].IsIntersectRect(&reach[size_t(j)]))
        wave[size_t(j)] = std::max(wave[size_t(j)], wave[size_t(i)] + 1);
    waves = std::max(waves, wave[size_t(j)] + 1);
  }
  // Copies that cannot meet are made by the thread that drew the block, as soon as it is done, while its
  // pixels are still in that processor's cache. A block there has pixels of its own, never the mask's.
  std::vector<char> taken(size_t(n), 0);
  if (renderFirst && waves == 1 && (form == kPlain || form == kSized) && !back.mask && !reverseH && !reverseV &&
      dst.GetBaseAddress() && dst.GetBitCount() == 32) {
    const int rowBytes = cache->GetBlockRowBytes(), bytes = cache->GetBitCount() / 8;
    // Runs once a block is drawn, and writes only to that block's own vector elements and pixels.
    // Null pixels fill the block's place with the background colour.
    renderFirst([&](int j, const unsigned char *pixels) {
      const UCRect &r = blocks[size_t(j)];
      UCRect &canvas = canvases[size_t(j)];
      if (form == kSized) canvas.SetRect(canvas.left, canvas.top, canvas.left + r.Width(), canvas.top + r.Height());
      // Such a block stays untaken and goes to the passes below, as does one that the renderer
      // does not report.
      if (r.Width() != canvas.Width() || r.Height() != canvas.Height()) return;
      UCRect to = canvas;
      to.OffsetRect(-covered.left, -covered.top);
      const UCRect written = to & UCRect(0, 0, dst.GetWidth(), dst.GetHeight());
      canvas = written;
      if (!written.IsRectEmpty()) CopyBlock(dst, BlockSource(pixels, rowBytes, back.colour), bytes, to, written);
      copied[size_t(j)] = 1;
      taken[size_t(j)] = 1;
    });
  } else if (renderFirst) {
    renderFirst({});
  }
  // Pinned once the renderer has given its blocks back, as the memory manager's block lock has one
  // holder; the blocks already copied need no pins.
  std::vector<UCRect> left;
  for (int j = 0; j < n; ++j)
    if (!taken[size_t(j)]) left.push_back(blocks[size_t(j)]);
  // The neighbour condition must agree with the one in TransferBlockScaled, which reads across
  // block edges under the same tests. Otherwise it would look for blocks that were not pinned.
  const PageViewTransferSources sources(cache, back, left, form == kScaled && IsSmoothing(smooth) && renderNow == 0);
  std::vector<int> jobs;
  for (int w = 0; w < waves; ++w) {
    jobs.clear();
    for (int j = 0; j < n; ++j)
      if (wave[size_t(j)] == w && !taken[size_t(j)]) jobs.push_back(j);
    // The next wave may start only after this call has finished its jobs; the lambda also uses
    // jobs by reference, and the loop clears it.
    render->RunOnThreads(static_cast<int>(jobs.size()), [&](int k) {
      const int j = jobs[size_t(k)];
      const UCRect &r = blocks[size_t(j)];
      UCRect &canvas = canvases[size_t(j)];
      switch (form) {
        case kPlain: copied[size_t(j)] = TransferBlock(dst, cache, r, canvas, covered, &sources); break;
        case kSized:
          canvas.SetRect(canvas.left, canvas.top, canvas.left + r.Width(), canvas.top + r.Height());
          copied[size_t(j)] = TransferBlock(dst, cache, r, canvas, covered, &sources);
          break;
        case kTurned: copied[size_t(j)] = TransferBlockTurned(dst, cache, r, canvas, covered, &sources); break;
        case kScaled:
          copied[size_t(j)] = TransferBlockScaled(dst, cache, r, cache->GetBlockIndex(r.left, r.top), canvas, covered,
                                                  smooth, &sources);
          break;
      }
    });
  }
  // Joined on the calling thread, as united is shared. Transfers that returned 0 are left out
  // because their rectangles still count from the canvas, not from the bitmap.
  for (int j = 0; j < n; ++j)
    if (copied[size_t(j)]) united |= canvases[size_t(j)];
}

// ---- composition and blits

namespace {

// Rows top .. bottom in bands on the renderer's threads: fn(bandTop, bandBottom).
template <class Fn>
void ForRowBands(QVRender *render, int top, int bottom, Fn &&fn) {
  constexpr int kBand = 64;
  // Rounds up: rows 0 to 150 make three bands, 0 to 64, 64 to 128 and 128 to 150. A single band
  // runs on the calling thread, and an empty range does not call fn at all.
  const int bands = bottom > top ? (bottom - top + kBand - 1) / kBand : 0;
  if (!render || bands < 2) {
    if (bands > 0) fn(top, bottom);
    return;
  }
  render->RunOnThreads(bands, [&](int i) { fn(top + i * kBand, std::min(bottom, top + (i + 1) * kBand)); });
}

}  // namespace

int CPageView::IsGreyMode() const {
  // Flag 0x100 must be set before grey is considered. Bit 0 then chooses between the print and the
  // write settings. If those are missing the answer is 0; otherwise each colour mode except 2
  // counts as grey.
  if (!(toolDisplayFlags & 0x100)) return 0;
  const QVMain *main = QVMain::GetMain();
  const QVOutputDetails *details = nullptr;
  if (main && (toolDisplayFlags & 1) && main->m_printSettings) details = &main->m_printSettings->m_details;
  else if (main && !(toolDisplayFlags & 1) && main->m_writeSettings) details = &main->m_writeSettings->m_details;
  return details && details->m_colorMode != 2;
}

int CPageView::ComposeOverlay(QVBitmap &dst, const UCRect &area) {
  // Returns 0 and draws nothing if the base image is missing, if dst is not a 32-bit bitmap, or if
  // an overlay of another size exists. A missing overlay is no failure: the rows are then composed
  // from the base image alone.
  if (!baseImage || !baseImage->GetBaseAddress() || !dst.GetBaseAddress() || dst.GetBitCount() != 32) return 0;
  const int grey = IsGreyMode();
  const QVBitmap *overlay = overlayImage && overlayImage->GetBaseAddress() ? overlayImage : nullptr;
  if (overlay && (overlay->GetWidth() != baseImage->GetWidth() || overlay->GetHeight() != baseImage->GetHeight()))
    return 0;
  // area is in base image coordinates, and its top-left corner falls on pixel 0, 0 of dst. The
  // second cut keeps the rows inside dst when that is smaller than area.
  const UCRect from = area & UCRect(0, 0, baseImage->GetWidth(), baseImage->GetHeight());
  const UCRect to = from & UCRect(area.left, area.top, area.left + dst.GetWidth(), area.top + dst.GetHeight());
  ForRowBands(render, to.top, to.bottom, [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      PageViewComposeRow(Row(dst, y - area.top) + (to.left - area.left), Row(*baseImage, y) + to.left,
                         overlay ? Row(*const_cast<QVBitmap *>(overlay), y) + to.left : nullptr, to.Width(), grey);
  });
  return 1;
}

bool CPageView::OverlayClearIn(const UCRect &area) const {
  // True means that there is nothing from the overlay in the area. An overlay whose size does not
  // match the base image answers false, the same case in which ComposeOverlay refuses to draw.
  const QVBitmap *overlay = overlayImage && overlayImage->GetBaseAddress() ? overlayImage : nullptr;
  if (!overlay) return true;
  if (!baseImage || overlay->GetWidth() != baseImage->GetWidth() || overlay->GetHeight() != baseImage->GetHeight())
    return false;
  const UCRect r = area & UCRect(0, 0, overlay->GetWidth(), overlay->GetHeight());
  // Shared by the bands, so that one covered row lets the others stop early. Relaxed reads are
  // enough for that: a late one costs an extra row, and the result is read after the bands are
  // done.
  std::atomic<bool> covered{false};
  ForRowBands(render, r.top, r.bottom, [&](int top, int bottom) {
    for (int y = top; y < bottom && !covered.load(std::memory_order_relaxed); ++y)
      if (!PageViewOverlayRowClear(Row(*const_cast<QVBitmap *>(overlay), y) + r.left, r.Width())) covered = true;
  });
  return !covered;
}

void CPageView::BlitBitmap(UCGdi *gdi, int x, int y, int w, int h, QVBitmap *bitmap) {
  if (!bitmap) return;
  const int bw = bitmap->GetWidth(), bh = bitmap->GetHeight();
  // A bitmap larger in at least one direction and smaller in neither is reduced here first and
  // then drawn at its final size. 800 x 600 into 400 x 300 goes this way, while 800 x 600 into 400
  // x 900 is left to DrawGDI.
  if ((bw > w || bh > h) && bw >= w && bh >= h && w > 0 && h > 0) {
    QVBitmap reduced;
    reduced.Create(w, h, 24);
    bitmap->StretchCopy(reduced, 0, 0, w, h, 0, 0, bw, bh);
    reduced.DrawGDI(gdi, x, y, w, h);
  } else {
    bitmap->DrawGDI(gdi, x, y, w, h);
  }
  const RECT r{x, y, x + w, y + h};
  // This comes after the bitmap, as the blit would otherwise cover what PaintAll draws in the same
  // rectangle.
  if (gdiDrawMng) gdiDrawMng->PaintAll(gdi, &r);
}

void CPageView::BlitBitmapPart(UCGdi *gdi, int x, int y, int w, int h, QVBitmap *bitmap, int sx, int sy, int sw,
                               int sh) {
  if (!bitmap) return;
  // Equal sizes, an enlargement in either direction and an empty target go straight to DrawGDI.
  // What is left is a reduction, which is made in a bitmap of the target's size.
  if ((sw == w && sh == h) || sw < w || sh < h || w <= 0 || h <= 0) {
    bitmap->DrawGDI(gdi, x, y, w, h, sx, sy, sw, sh);
  } else {
    QVBitmap reduced;
    reduced.Create(w, h, 24);
    bitmap->StretchCopy(reduced, 0, 0, w, h, sx, sy, sw, sh);
    reduced.DrawGDI(gdi, x, y, w, h);
  }
  const RECT r{x, y, x + w, y + h};
  if (gdiDrawMng) gdiDrawMng->PaintAll(gdi, &r);
}
