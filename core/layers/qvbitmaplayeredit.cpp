// The raster layer's editing operations: extents, growing and moving the image, dropping empty
// blocks, copies and clears under a mask, white to transparency and the two colour passes of merging.
#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpageinfo.h"
#include "core/layers/qvbitmaplayer.h"

namespace {

// A layer without a page reads its resolutions and size from a default page info. That object is
// static, so the returned reference outlives the call.
const QVPageInfo &PageOf(const QVLayer &layer) {
  static const QVPageInfo fallback;
  return layer.GetPageInfo() ? *layer.GetPageInfo() : fallback;
}

// value x to / from, truncated toward zero.
int Rescale(double value, double from, double to) { return static_cast<int>(value * to / from); }

// The weights 1, 4 and 2 add up to 7, so equal channels give exactly their own value and white
// stays 255. Pure green gives 4 * 255 / 7 = 145.
int Gray(int r, int g, int b) { return (r + 4 * g + 2 * b) / 7; }
// Expects red in the lowest byte, then green, then blue; the top byte is ignored.
int GrayOf(uint32_t c) { return Gray(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

// ---- extents ---------------------------------------------------------------------------------------

void QVBitmapLayer::GetExtentRect(RECT &out) {
  // Cleared first, so a layer without an image answers an empty rectangle.
  out = RECT{0, 0, 0, 0};
  UCVOffscreen *image = GetOffscreenImage();
  if (!image) return;
  tagRECT e{0, 0, 0, 0};
  image->GetExtentRect(e, nullptr);
  const double res = GetResolution(), off = GetOffsetResolution(), base = PageOf(*this).GetBaseResolution();
  const UCPoint &o = GetOffset();
  // Each side goes from image pixels to offset units, where the layer offset can be added, and
  // from there to base units, truncating both times. With resolutions 600, 1200 and 600, pixel 5
  // and offset 40 give 10 + 40 = 50, then 25.
  const auto side = [&](int v, int add) { return Rescale(Rescale(v, res, off) + add, off, base); };
  out = RECT{side(e.left, o.x), side(e.top, o.y), side(e.right, o.x), side(e.bottom, o.y)};
}

// Measures the extent from the pixels themselves: for each row of each existing block it finds the
// first and last set pixel and unites those strips. Without an image, or without a set pixel, an
// empty extent is stored.
void QVBitmapLayer::CalcExtentOff(RECT *) {
  UCRect extent;
  if (UCVOffscreen *image = GetOffscreenImage()) {
    // The passes in this code that only read an image lock it with 0, those that write to it with
    // 1.
    UCVOffscreenAutoLock lock(image, 0);
    UCBlockGetter blocks(image, image->GetRect(), 1);
    UCRect piece;
    while (blocks.GetNextBlock(piece)) {
      if (!image->GetBlockExist(piece.left, piece.top)) continue;
      for (int y = piece.top; y < piece.bottom; ++y) {
        int first = -1, last = -1;
        // The cursor is stepped in the loop header, so the continue below cannot let it fall
        // behind x.
        image->MoveCursor(piece.left, y);
        for (int x = piece.left; x < piece.right; ++x, image->NextCursorX()) {
          if (!image->Get1BitColor()) continue;
          if (first < 0) first = x;
          last = x;
        }
        if (first >= 0) {
          // Right and bottom are exclusive, hence the + 1 on both.
          const UCRect cell(first, y, last + 1, y + 1);
          extent.UnionRect(&cell);
        }
      }
    }
  }
  SetExtentOff(extent);
}

namespace {

// Grows a seed rectangle in image pixels until its sides meet a hit pixel.
class InscribedSearch {
 public:
  InscribedSearch(UCVOffscreen &image, int threshold) : m_image(image), m_threshold(threshold) {}

  // The sign of the threshold picks the obstacle: 100 hits greys of 100 or less, -100 hits greys
  // above 100. Positions outside the image never hit, so the border has to be tested separately in
  // Run.
  bool Hit(int x, int y) {
    if (x < 0 || y < 0 || x >= m_image.GetWidth() || y >= m_image.GetHeight()) return false;
    m_image.MoveCursor(x, y);
    const int g = GrayOf(m_image.Get24BitColor());
    return m_threshold >= 0 ? g <= m_threshold : g > -m_threshold;
  }
  // Both ends are inclusive, unlike the rectangles used elsewhere, and a range with y0 above y1
  // hits nothing.
  bool ColumnHit(int x, int y0, int y1) {
    for (int y = y0; y <= y1; ++y)
      if (Hit(x, y)) return true;
    return false;
  }
  bool RowHit(int y, int x0, int x1) {
    for (int x = x0; x <= x1; ++x)
      if (Hit(x, y)) return true;
    return false;
  }

  // Answers the number of passes.
  int Run(double &L, double &T, double &R, double &B) {
    const int W = m_image.GetWidth(), H = m_image.GetHeight();
    const double w = R - L, h = B - T;
    // The longer side moves one pixel a pass and the shorter one in proportion, which keeps the
    // seed's shape: a 200 by 100 seed uses sx = 1 and sy = 0.5. The sides are therefore held as
    // doubles and cast only for probing.
    const double sx = h > w ? w / h : 1, sy = h > w ? 1 : h / w;
    // Each flag says that its side may still move; hDone and vDone say that an axis is finished
    // and is no longer probed.
    bool left = true, right = true, top = true, bottom = true, hDone = false, vDone = false;
    // Sliding between two obstacles could swing for ever; no real search needs more passes.
    const int limit = 4 * (W + H) + 16;
    int passes = 0;
    while (true) {
      ++passes;
      // Taken anew every pass and cut to the image, so each probe covers the present length of the
      // side.
      const int xl = std::max(0, static_cast<int>(L)), xr = std::min(static_cast<int>(R), W);
      const int yt = std::max(0, static_cast<int>(T)), yb = std::min(static_cast<int>(B), H);
      if (!hDone) {
        if (left) {
          // The inclusive range yt + 1 to yb - 2 leaves out the first and last row of the
          // rectangle, so a hit at a corner alone stops neither side.
          if (ColumnHit(static_cast<int>(L), yt + 1, yb - 2))
            left = false;
          else if (static_cast<int>(L - sx) < 0)
            left = false;
          else
            L -= sx;
        }
        if (right) {
          if (ColumnHit(static_cast<int>(R) - 1, yt + 1, yb - 2))
            right = false;
          else if (static_cast<int>(R + sx) >= W)
            right = false;
          else
            R += sx;
        }
      }
      if (!vDone) {
        if (top) {
          if (RowHit(static_cast<int>(T), xl + 1, xr - 2))
            top = false;
          else if (static_cast<int>(T - sy) < 0)
            top = false;
          else
            T -= sy;
        }
        if (bottom) {
          if (RowHit(static_cast<int>(B) - 1, xl + 1, xr - 2))
            bottom = false;
          else if (static_cast<int>(B + sy) >= H)
            bottom = false;
          else
            B += sy;
        }
      }
      // With one side blocked and the other free, the whole rectangle slides one pixel away from
      // the obstacle and both sides are tried again. A blocked right side gives d = -1. A finished
      // axis has both flags false and so never slides.
      if (left != right) {
        const double d = left ? -1 : 1;
        left = right = true;
        L += d;
        R += d;
      }
      if (top != bottom) {
        const double d = top ? -1 : 1;
        top = bottom = true;
        T += d;
        B += d;
      }
      // Must come before the pull-in below: when all four sides are blocked the search ends with
      // the sides as they stand.
      if ((!left && !right && !top && !bottom) || (hDone && vDone) || passes >= limit) break;
      // The axis that stops first gives up one pixel at each end, and the other axis goes on
      // growing with correspondingly shorter probes.
      if (!hDone && !left && !right) {
        hDone = true;
        L += 1;
        R -= 1;
      } else if (!vDone && !top && !bottom) {
        vDone = true;
        T += 1;
        B -= 1;
      }
    }
    return passes;
  }

 private:
  UCVOffscreen &m_image;
  int m_threshold;
};

}  // namespace

// Takes and answers page coordinates. The seed is grown around dark obstacles first; if that gets
// nowhere and the threshold is positive, one more try is made with it negated. The negative value
// cannot start a third try. On failure rect keeps its old value.
int QVBitmapLayer::GetInscribedRect(UCRect &rect, int threshold) {
  UCVOffscreen *image = GetOffscreenImage();
  if (rect.IsRectEmpty() || !image) return 0;
  tagRECT e{0, 0, 0, 0};
  image->GetExtentRect(e, nullptr);
  const UCRect extent(e);
  if (extent.IsRectEmpty()) return 0;
  const UCRect seed = PageToLayer(rect);
  // The seed has to lie wholly inside the image's extent; a seed that sticks out on any side is
  // refused.
  if (seed.IsRectEmpty() || seed.left < extent.left || seed.top < extent.top || seed.right > extent.right ||
      seed.bottom > extent.bottom)
    return 0;
  double L = seed.left, T = seed.top, R = seed.right, B = seed.bottom;
  int passes = 0;
  {
    // The inner scope gives this lock back before the retry at the end, which takes its own.
    UCVOffscreenAutoLock lock(image, 0);
    InscribedSearch search(*image, threshold);
    passes = search.Run(L, T, R, B);
  }
  // A single pass means that all four sides were blocked at once and the seed could not grow or
  // slide.
  if (passes > 1) {
    // The search can leave a side slightly outside the image, because its border test casts toward
    // zero: 0.25 - 0.5 = -0.25 casts to 0 and is accepted.
    L = std::max(L, 0.0);
    T = std::max(T, 0.0);
    R = std::min(R, static_cast<double>(image->GetWidth()));
    B = std::min(B, static_cast<double>(image->GetHeight()));
    rect = LayerToPage(UCRect(static_cast<int>(L), static_cast<int>(T), static_cast<int>(R), static_cast<int>(B)));
    return 1;
  }
  return threshold > 0 ? GetInscribedRect(rect, -threshold) : 0;
}

// ---- growing, moving, trimming ----------------------------------------------------------------------

// The image's own offset records what growing and trimming moved it by; the layer's offset takes it
// over, so the pixels stay where they were on the page.
void QVBitmapLayer::TakeImageGeometry() {
  // The image must exist; both callers check that first. The size is taken over even when the
  // image did not shift.
  UCVOffscreen *image = GetOffscreenImage();
  SetWidth(image->GetWidth());
  SetHeight(image->GetHeight());
  const UCPoint shift = image->GetOffset();
  if (shift.x || shift.y) {
    const double res = GetResolution(), off = GetOffsetResolution();
    const UCPoint &o = GetOffset();
    // The shift is in image pixels and the layer's offset in offset units: a shift of -300 at
    // resolution 600 becomes -600 at 1200.
    SetOffset(UCPoint(o.x + Rescale(shift.x, res, off), o.y + Rescale(shift.y, res, off)));
    // Reset once it is taken over, otherwise the next call would add the same shift to the layer
    // again.
    image->SetOffset(UCPoint(0, 0));
  }
}

// Grows the image to hold rect, in image pixels. Without an image, or when the growth fails, it
// answers 0 and leaves the layer's geometry and shift untouched.
int QVBitmapLayer::AllocateRect(const UCRect &rect, UCPoint *shift) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image) return 0;
  image->LoadImageA(1);
  UCRect moved;
  if (!image->AllocateRect(rect, &moved)) return 0;
  TakeImageGeometry();
  UCRect extent = GetExtentOff();
  // The stored extent is in image pixels, so it has to follow the content when new space is put in
  // front of it. The caller gets the same amounts negated through shift.
  extent.OffsetRect(moved.left, moved.top);
  SetExtentOff(extent);
  if (shift) *shift = UCPoint(-moved.left, -moved.top);
  return 1;
}

// Grows the image and moves the layer in one step: the new offset is the old one plus move,
// already in offset units, plus the image's own shift converted to them. The answer is that shift
// in image pixels, negative where space was added at the left or top.
UCPoint QVBitmapLayer::ExtensionOffscr(UCRect rect, UCPoint move) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image) return UCPoint(0, 0);
  image->LoadImageA(1);
  image->AllocateRect(rect, nullptr);
  // A copy, because the image's offset is set to zero below while the value is still needed for
  // the block extent and the answer.
  const UCPoint o = image->GetOffset();
  if (o.x < 0) m_frameArea.OffsetRect(-o.x, 0);
  if (o.y < 0) m_frameArea.OffsetRect(0, -o.y);
  const double res = GetResolution(), pageOff = PageOf(*this).GetOffsetResolution();
  const UCPoint &old = GetOffset();
  SetOffset(UCPoint(old.x + move.x + Rescale(o.x, res, pageOff), old.y + move.y + Rescale(o.y, res, pageOff)));
  image->SetOffset(UCPoint(0, 0));
  SetWidth(image->GetWidth());
  SetHeight(image->GetHeight());
  // The extent is set to the whole image without looking at pixels; CalcExtentOff is the method
  // that measures it.
  SetExtentOff(UCRect(0, 0, GetWidth(), GetHeight()));
  UCRect blocks = GetExtentBlock();
  blocks.OffsetRect(-o.x, -o.y);
  SetExtentBlock(blocks);
  return o;
}

// Moves the layer by offset units. As long as the moved layer still covers the page, or is marked
// to move by offset only, or has no image, just the offset changes; otherwise the image is grown
// over the uncovered margins.
void QVBitmapLayer::OffsetOffset(const UCPoint &move) {
  if (m_filter || m_lpiModule)
    m_filterOffset = UCPoint(m_filterOffset.x + move.x, m_filterOffset.y + move.y);
  else
    m_filterOffset = UCPoint(0, 0);
  const UCPoint &old = GetOffset();
  if (m_offsetOnlyMove || !GetOffscreenImage()) {
    SetOffset(UCPoint(old.x + move.x, old.y + move.y));
    return;
  }
  const QVPageInfo &page = PageOf(*this);
  const double off = page.GetOffsetResolution(), res = GetResolution();
  // The layer's area on the page in offset units, so it can be moved and compared with the page
  // rectangle in the same units.
  UCRect L(old.x, old.y, old.x + Rescale(GetWidth(), res, off), old.y + Rescale(GetHeight(), res, off));
  L.OffsetRect(move.x, move.y);
  const UCRect P(0, 0, page.GetWidth().GetAsPixel(off), page.GetHeight().GetAsPixel(off));
  const UCRect I = L & P;
  // The intersection equals the page only if the moved layer covers all of it, and then no margin
  // is left to fill.
  if (I == P) {
    SetOffset(UCPoint(old.x + move.x, old.y + move.y));
    return;
  }
  // A layer moved completely off the page has no intersection, so its own rectangle is measured
  // against the page instead.
  const UCRect &m = I.IsRectEmpty() ? L : I;
  // A positive margin becomes image pixels with one added, so truncation cannot leave an uncovered
  // strip: 25 units at 1200 are 12.5 pixels at 600, truncated to 12 and raised to 13.
  const auto pixels = [&](int margin) { return margin > 0 ? static_cast<int>(margin * res / off) + 1 : margin; };
  const int left = pixels(m.left - P.left), top = pixels(m.top - P.top);
  const int right = pixels(P.right - m.right), bottom = pixels(P.bottom - m.bottom);
  // The rectangle is in the image's present pixels: negative left and top ask for space in front
  // of pixel 0, and move is applied there together with the growth.
  ExtensionOffscr(UCRect(-left, -top, GetWidth() + right, GetHeight() + bottom), move);
}

// Replaces the image by a page-sized one with the layer's offset already worked in, so the offset
// becomes zero. Whatever lay outside the page is not carried over. It answers 0 and changes
// nothing for a layer with a filter or module, with a zero offset or without an image.
int QVBitmapLayer::OffsetOptimize() {
  UCVOffscreen *old = GetOffscreenImage();
  const UCPoint &offset = GetOffset();
  if (m_filter || m_lpiModule || (offset.x == 0 && offset.y == 0) || !old) return 0;
  const QVPageInfo &page = PageOf(*this);
  const double res = GetResolution();
  const int W = page.GetWidth().GetAsPixel(res), H = page.GetHeight().GetAsPixel(res);
  // The pointer owns the new image until release hands it to the layer, so an early exit in
  // between frees it.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> made(UCVOffscreen::CreateOffscreen(GetBitCount()),
                                                               UCVOffscreen::DeleteOffscreen);
  if (!made) return 0;
  made->Create(ucGetVirtualMemory(), W, H, res);
  const UCPoint r = GetRealOffset();
  old->Optimize();
  made->Copy(0, 0, W, H, old, -r.x, -r.y, 0);
  tagRECT blocks{0, 0, 0, 0};
  made->GetExtentBlock(blocks);
  SetExtentBlock(UCRect(blocks));
  // The old image is given up only after Copy has read it. Extent, size and offset are then set to
  // match the new image.
  QVLayer::Destroy();
  SetOffscreenImage(made.release());
  SetExtentOff(UCRect(0, 0, W, H));
  SetWidth(W);
  SetHeight(H);
  SetOffset(UCPoint(0, 0));
  return 1;
}

// Drops empty blocks and, with trimEdges, cuts whole empty block rows and columns off the edges of
// the image. An image that is not loaded is left alone.
void QVBitmapLayer::Optimize(int trimEdges) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !image->IsLoadImage()) return;
  image->Optimize();
  if (trimEdges) {
    UCRect extent = GetExtentOff();
    // The block counts are asked for again on every call, because each removed row or column
    // changes the grid.
    const auto rowEmpty = [image](int row) {
      int across = 0, down = 0;
      image->GetBlockCount(&across, &down);
      for (int c = 0; c < across; ++c)
        if (image->IsCreatedBlockByIndex(c, row)) return false;
      return true;
    };
    const auto columnEmpty = [image](int column) {
      int across = 0, down = 0;
      image->GetBlockCount(&across, &down);
      for (int r = 0; r < down; ++r)
        if (image->IsCreatedBlockByIndex(column, r)) return false;
      return true;
    };
    const auto count = [image](bool columns) {
      int across = 0, down = 0;
      image->GetBlockCount(&across, &down);
      return columns ? across : down;
    };
    // At least one row and one column are kept, and a removal that answers zero ends the loop
    // instead of repeating for ever. Removing at the bottom or right moves no pixel coordinates,
    // so the extent needs no change.
    while (count(false) > 1 && rowEmpty(count(false) - 1) && image->DeallocateBlock(UCVOffscreen::DEALLOCATE_BOTTOM)) {
    }
    while (count(true) > 1 && columnEmpty(count(true) - 1) && image->DeallocateBlock(UCVOffscreen::DEALLOCATE_RIGHT)) {
    }
    // Removing the top row moves every remaining pixel up by one block, so the extent goes with
    // it: a top of kBlockSize + 10 becomes 10. The left side works alike.
    while (count(false) > 1 && rowEmpty(0) && image->DeallocateBlock(UCVOffscreen::DEALLOCATE_TOP))
      if (!extent.IsRectEmpty()) extent.OffsetRect(0, -UCVOffscreen::kBlockSize);
    while (count(true) > 1 && columnEmpty(0) && image->DeallocateBlock(UCVOffscreen::DEALLOCATE_LEFT))
      if (!extent.IsRectEmpty()) extent.OffsetRect(-UCVOffscreen::kBlockSize, 0);
    SetExtentOff(extent);
  }
  // The order matters: this sets the trimmed width and height and moves the layer's offset, and
  // the next line clips the extent to that new size.
  TakeImageGeometry();
  SetExtentOff(GetExtentOff() & UCRect(0, 0, GetWidth(), GetHeight()));
}

// Adds the layer's main image, if there is one, and its low offscreen, with the same flag for
// both.
uint64_t QVBitmapLayer::GetUsedMemory(int flag) const {
  const UCVOffscreen *image = GetOffscreenImage();
  return (image ? image->GetUsedMemory(flag) : 0) + const_cast<QVBitmapLayer *>(this)->GetLowOffscreen().GetUsedMemory(flag);
}

// Wraps an existing image in the layer and marks it as shared. The image must not be null; size,
// depth and resolution are read from it, and the extent is taken to be all of it.
void QVBitmapLayer::CreateTemporary(UCVOffscreen *image) {
  SetWidth(image->GetWidth());
  SetHeight(image->GetHeight());
  SetBitCount(image->GetBitCount());
  SetResolution(image->GetResolution());
  SetExtentOff(UCRect(0, 0, image->GetWidth(), image->GetHeight()));
  SetOffscreenImage(image);
  SetImageShared(1);
}

// ---- copies and clears under a mask ---------------------------------------------------------------

namespace {

constexpr int kBlock = UCVOffscreen::kBlockSize;

// Rounds down for negative values too, where plain division would round toward zero: -1 gives
// -kBlock, not 0. CeilBlock mirrors it, so 1 gives kBlock.
int FloorBlock(int v) { return v >= 0 ? v / kBlock * kBlock : -((-v + kBlock - 1) / kBlock) * kBlock; }
int CeilBlock(int v) { return -FloorBlock(-v); }

bool HasBlock(const UCVOffscreen &image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() && image.GetBlockExist(x, y);
}

// Whether the image has a block at one of the four corners of the mask block, moved by -offset.
bool CornerHasBlock(const UCVOffscreen &image, const UCRect &block, const POINT &offset) {
  // A rectangle no larger than a block spans at most two block columns and two block rows of the
  // image grid, so four probes take the place of a scan. Corners outside the image count as having
  // no block.
  const int l = block.left - offset.x, t = block.top - offset.y;
  const int r = block.right - 1 - offset.x, b = block.bottom - 1 - offset.y;
  return HasBlock(image, l, t) || HasBlock(image, r, t) || HasBlock(image, l, b) || HasBlock(image, r, b);
}

// Mask blocks (in mask pixels) over rect, widened to whole blocks.
template <class Visit>
void ForMaskBlocks(UCVOffscreen &mask, const RECT &rect, Visit &&visit) {
  // The rectangle only selects blocks: once a block is touched, the visitor gets all of it,
  // including pixels beside rect. Callers must not expect a cut at rect's edges.
  const UCRect area = UCRect(FloorBlock(rect.left), FloorBlock(rect.top), CeilBlock(rect.right), CeilBlock(rect.bottom)) &
                      mask.GetRect();
  for (int by = area.top; by < area.bottom; by += kBlock)
    for (int bx = area.left; bx < area.right; bx += kBlock) {
      const int x0 = bx / kBlock * kBlock, y0 = by / kBlock * kBlock;
      // Blocks at the right and bottom edge are cut to the mask's size. A block the mask does not
      // have selects nothing and is skipped.
      const UCRect block = UCRect(x0, y0, x0 + kBlock, y0 + kBlock) & mask.GetRect();
      if (mask.GetBlockExist(x0, y0)) visit(block);
    }
}

// Whether the mask has a block somewhere in the range, probed every block and at its end.
bool MaskRangeHasBlock(const UCVOffscreen &mask, const UCRect &range) {
  const UCRect r = range & mask.GetRect();
  // Has to come before the loops, which probe a position before they test for the end.
  if (r.IsRectEmpty()) return false;
  // Steps by a block but never past the last row, so a range that ends inside a block is still
  // probed there. A width of kBlock + 10 starting at 0 is probed at 0, kBlock and kBlock + 9.
  for (int y = r.top;; y = std::min(y + kBlock, r.bottom - 1)) {
    for (int x = r.left;; x = std::min(x + kBlock, r.right - 1)) {
      if (mask.GetBlockExist(x, y)) return true;
      if (x == r.right - 1) break;
    }
    if (y == r.bottom - 1) break;
  }
  return false;
}

}  // namespace

// Copies the pixels the mask selects into dst at the same image coordinates; the rest of dst keeps
// its content. Mask position minus offset is image position: with an offset of 10, mask column 50
// selects image column 40.
void QVBitmapLayer::CreateCopyOffscrSameDPI(UCVOffscreen *mask, UCVOffscreen *dst, const RECT &rect, const POINT &offset) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !mask || !dst) return;
  UCVOffscreenAutoLock maskLock(mask, 0), imageLock(image, 0), dstLock(dst, 1);
  const UCRect bounds = image->GetRect();
  ForMaskBlocks(*mask, rect, [&](const UCRect &block) {
    if (!CornerHasBlock(*image, block, offset)) return;
    for (int y = block.top; y < block.bottom; ++y)
      for (int x = block.left; x < block.right; ++x) {
        const int ix = x - offset.x, iy = y - offset.y;
        if (!bounds.PtInRect(UCPoint(ix, iy))) continue;
        mask->MoveCursor(x, y);
        if (!mask->Get1BitColor()) continue;
        image->MoveCursor(ix, iy);
        dst->MoveCursor(ix, iy);
        // The colour is passed on in the image's native form without conversion, so dst is
        // expected to use the same pixel format.
        dst->SetColor(image->GetColor());
      }
  });
}

namespace {

// The walk of the layer image's blocks for masks of another resolution; visit gets each selected pixel.
template <class Visit>
void ForMaskedPixelsDiffDPI(UCVOffscreen &image, UCVOffscreen &mask, const RECT &rect, const POINT &offset, Visit &&visit) {
  // Walks the image's pixels and looks each one up in the mask, so with a coarser mask no image
  // pixel is skipped or visited twice. The offset is in image pixels: at 600 against a 300 mask,
  // pixel 30 with offset 10 reads mask pixel 20.
  const double ir = image.GetResolution(), mr = mask.GetResolution();
  const auto toImage = [&](int m) { return static_cast<int>(m * ir / mr); };
  const auto toMask = [&](int i, int o) { return static_cast<int>((i + o) * mr / ir); };
  const UCRect area = UCRect(FloorBlock(toImage(rect.left) - offset.x), FloorBlock(toImage(rect.top) - offset.y),
                             CeilBlock(toImage(rect.right) - offset.x), CeilBlock(toImage(rect.bottom) - offset.y)) &
                      image.GetRect();
  const UCRect maskRect = mask.GetRect();
  for (int by = area.top; by < area.bottom; by += kBlock)
    for (int bx = area.left; bx < area.right; bx += kBlock) {
      const int x0 = bx / kBlock * kBlock, y0 = by / kBlock * kBlock;
      if (!image.GetBlockExist(x0, y0)) continue;
      const UCRect block = UCRect(x0, y0, x0 + kBlock, y0 + kBlock) & image.GetRect();
      // The right and bottom get + 1 because the conversion truncates and the range excludes its
      // end.
      const UCRect range(toMask(block.left, offset.x), toMask(block.top, offset.y), toMask(block.right, offset.x) + 1,
                         toMask(block.bottom, offset.y) + 1);
      if (!MaskRangeHasBlock(mask, range)) continue;
      for (int y = block.top; y < block.bottom; ++y) {
        const int my = toMask(y, offset.y);
        // With a coarser mask neighbouring image pixels fall on the same mask pixel, two in a row
        // for 300 under 600, so the mask is read only when mx changes. The starting value lies
        // outside any mask and forces the first read.
        int cachedX = INT32_MIN, selected = 0;
        for (int x = block.left; x < block.right; ++x) {
          const int mx = toMask(x, offset.x);
          if (!maskRect.PtInRect(UCPoint(mx, my))) continue;
          if (mx != cachedX) {
            mask.MoveCursor(mx, my);
            selected = mask.Get1BitColor();
            cachedX = mx;
          }
          if (selected) visit(x, y);
        }
      }
    }
}

}  // namespace

void QVBitmapLayer::CreateCopyOffscrDiffDPI(UCVOffscreen *mask, UCVOffscreen *dst, const RECT &rect, const POINT &offset) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !mask || !dst) return;
  UCVOffscreenAutoLock maskLock(mask, 0), imageLock(image, 0), dstLock(dst, 1);
  ForMaskedPixelsDiffDPI(*image, *mask, rect, offset, [&](int x, int y) {
    image->MoveCursor(x, y);
    dst->MoveCursor(x, y);
    dst->SetColor(image->GetColor());
  });
}

void QVBitmapLayer::ClearOffscrDiffDPI(UCVOffscreen *mask, const RECT &rect, const POINT &offset) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !mask) return;
  UCVOffscreenAutoLock maskLock(mask, 0), imageLock(image, 1);
  // Transparent black in the image's own format, worked out once before the loop.
  const uint32_t clear = image->MakeNativeColor(0x00000000u);
  ForMaskedPixelsDiffDPI(*image, *mask, rect, offset, [&](int x, int y) {
    image->MoveCursor(x, y);
    image->SetColor(clear);
  });
}

void QVBitmapLayer::ClearOffscrSameDPI(UCVOffscreen *mask, const RECT &rect, const POINT &offset) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || !mask) return;
  UCVOffscreenAutoLock maskLock(mask, 0), imageLock(image, 1);
  // The image's rectangle is moved into mask coordinates, so clipping each block against it
  // replaces a bounds test for every pixel.
  UCRect bounds = image->GetRect();
  bounds.OffsetRect(offset.x, offset.y);
  // A mask of 8 bits or more clears by degree, a shallower one only fully or not at all.
  const bool graded = mask->GetBitCount() > 7;
  ForMaskBlocks(*mask, rect, [&](const UCRect &whole) {
    if (!CornerHasBlock(*image, whole, offset)) return;
    const UCRect block = whole & bounds;
    for (int y = block.top; y < block.bottom; ++y)
      for (int x = block.left; x < block.right; ++x) {
        mask->MoveCursor(x, y);
        image->MoveCursor(x - offset.x, y - offset.y);
        if (graded) {
          const unsigned m = mask->Get8BitColor();
          if (m == 255) {
            image->SetColor(0);
          } else if (m) {
            const uint32_t c = image->Get32BitColor();
            // The colour stays and only alpha falls, by the part the mask covers: mask 128 on
            // alpha 200 leaves 127 * 200 / 255 = 99. Mask 0 leaves the pixel alone and 255 clears
            // it completely.
            const uint32_t a = (255 - m) * (c >> 24) / 255;
            image->Set32BitColor((c & 0x00FFFFFFu) | a << 24);
          }
        } else if (mask->Get1BitColor()) {
          image->SetColor(0);
        }
      }
  });
}

// Keeps what lies inside rect, given in the page's base units, and clears everything around it.
void QVBitmapLayer::CutOuterArea(UCRect rect) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!image) return;
  const double res = GetResolution(), base = PageOf(*this).GetBaseResolution();
  const double off = PageOf(*this).GetOffsetResolution();
  // The layer's offset in image pixels stays a double, so each side is truncated once, after the
  // subtraction. A left of 100 at base 300 is pixel 200 at 600; an offset of 40 at 1200 takes off
  // 20 and gives 180.
  const double ox = GetOffset().x * res / off, oy = GetOffset().y * res / off;
  const int w = image->GetWidth(), h = image->GetHeight();
  UCRect k(static_cast<int>(rect.left * res / base - ox), static_cast<int>(rect.top * res / base - oy),
           static_cast<int>(rect.right * res / base - ox), static_cast<int>(rect.bottom * res / base - oy));
  k.left = std::max(k.left, 0);
  k.top = std::max(k.top, 0);
  k.right = std::min(k.right, w);
  k.bottom = std::min(k.bottom, h);
  {
    UCVOffscreenAutoLock lock(image, 1);
    // The top and bottom bands run the full width and the side bands only fill the height between
    // them, so corners are not cleared twice.
    const UCRect bands[] = {UCRect(0, 0, w, k.top), UCRect(0, k.bottom, w, h), UCRect(0, k.top, k.left, k.bottom),
                            UCRect(k.right, k.top, w, k.bottom)};
    for (const UCRect &band : bands)
      if (!band.IsRectEmpty()) image->ClrRect(band);
  }
  // Runs after the scope above has given back the writing lock, and can drop blocks the clearing
  // has emptied.
  image->Optimize();
}

namespace {

// The whole value is compared, so a type with one more bit set does not match.
bool IsRulerKind(uint32_t kind) {
  return kind == 0x2000001u || kind == 0x4000001u || kind == 0x8000001u || kind == 0x10000001u;
}

}  // namespace

int QVBitmapLayer::SearchAlpha(UCPoint *polygon, int count) {
  UCVOffscreen *image = GetOffscreenImage();
  if (IsRulerKind(GetLayerType()) || !image) return 0;
  return image->SearchPolygon(polygon, count);
}

int QVBitmapLayer::SearchPixel(UCPoint *polygon, int count) {
  UCVOffscreen *image = GetOffscreenImage();
  if (IsRulerKind(GetLayerType()) || !image) return 0;
  return image->SearchPolygon(polygon, count, 1);
}

// ---- white to transparency and the colour passes of merging ----------------------------------------

namespace {

// Calls row(pointer, x, y, count) for each row piece of the image's existing blocks inside area.
template <class Row>
void ForRows(UCVOffscreen &image, const UCRect &area, Row &&row) {
  // The row callback gets a raw pointer into the block, so callers hold a writing lock around the
  // whole walk.
  UCBlockGetter blocks(&image, area, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!image.GetBlockExist(piece.left, piece.top)) continue;
    for (int y = piece.top; y < piece.bottom; ++y) {
      int count = 0;
      unsigned char *p = image.GetSpan(piece.left, y, count);
      // A span may run on beyond the piece, so the count is cut to the piece's width; a row
      // without a pointer is skipped.
      if (p) row(p, piece.left, y, std::min(count, piece.right - piece.left));
    }
  }
}

// Mode 1 clears only fully opaque white. Any other mode lowers alpha by brightness and keeps the
// colour: an opaque grey of 55 gets alpha 200. Pixels that end with alpha 0 become transparent
// white there, not zero.
uint32_t WhiteToTransparentPixel(uint32_t c, uint32_t mode) {
  if (mode == 1) return c == 0xFFFFFFFFu ? 0u : c;
  const uint32_t alpha = c >> 24;
  if (!alpha) return 0x00FFFFFFu;
  const uint32_t e = (255 - GrayOf(c)) * alpha / 255;
  return e ? (c & 0x00FFFFFFu) | e << 24 : 0x00FFFFFFu;
}

}  // namespace

void QVBitmapLayer::WhiteToTransparent(uint32_t mode) {
  UCVOffscreen *image = GetOffscreenImage();
  if (!mode || !image) return;
  UCVOffscreenAutoLock lock(image, 1);
  if (GetBitCount() == 2) {
    // Codes 1 and 3 become 3, 0 and 2 become 0: four pixels a byte, the low bit of each code decides.
    ForRows(*image, image->GetRect(), [](unsigned char *p, int x, int, int count) {
      // The byte count includes the pixels before x in its first byte: x = 2 with 7 pixels gives
      // (2 + 7 + 3) / 4 = 3. The mask keeps each code's low bit, and multiplying by 3 copies it
      // into the high bit without a carry.
      for (int k = 0, n = ((x & 3) + count + 3) / 4; k < n; ++k) p[k] = static_cast<unsigned char>((p[k] & 0x55) * 3);
    });
    return;
  }
  if (GetBitCount() == 32) {
    ForRows(*image, image->GetRect(), [mode](unsigned char *p, int, int, int count) {
      for (int i = 0; i < count; ++i, p += 4) {
        // Memory holds blue, green, red, alpha; the packed value has red lowest, as GrayOf
        // expects, and the bytes are put back in the same order below.
        const uint32_t c = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
        const uint32_t n = WhiteToTransparentPixel(c, mode);
        p[0] = static_cast<unsigned char>(n >> 16);
        p[1] = static_cast<unsigned char>(n >> 8);
        p[2] = static_cast<unsigned char>(n);
        p[3] = static_cast<unsigned char>(n >> 24);
      }
    });
    return;
  }
  // Other depths go through their own colour reading and writing.
  UCBlockGetter blocks(image, image->GetRect(), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    if (!image->GetBlockExist(piece.left, piece.top)) continue;
    for (int y = piece.top; y < piece.bottom; ++y) {
      // Reading and writing both use the cursor, which moves on only after the pixel has been
      // written.
      image->MoveCursor(piece.left, y);
      for (int x = piece.left; x < piece.right; ++x, image->NextCursorX())
        image->Set32BitColor(WhiteToTransparentPixel(image->Get32BitColor(), mode));
    }
  }
}

namespace {

// Takes white back out of a colour that was mixed with it: value 55 at alpha 200 becomes 0, value
// 100 becomes 57. Results below zero are held at 0. Alpha must not be 0, as it is the divisor.
unsigned char Unwhite(unsigned c, unsigned alpha) {
  const double v = 255.0 - 255.0 * (255.0 - c) / alpha;
  return static_cast<unsigned char>(v < 0 ? 0 : v);
}

// Unwhite for every alpha and value, looked up rather than divided per channel.
const unsigned char *UnwhiteTable() {
  // Built once on first use and kept for the life of the program. Values are found at alpha * 256
  // + value; the row for alpha 0 stays zero and is never looked up by the code below.
  static const auto *table = [] {
    auto *t = new unsigned char[256 * 256]();
    for (unsigned a = 1; a < 256; ++a)
      for (unsigned c = 0; c < 256; ++c) t[a * 256 + c] = Unwhite(c, a);
    return t;
  }();
  return table;
}

}  // namespace

// Expects a rectangle inside one block, because only its top left corner is asked whether the
// block exists. Depths other than 32 and 16 are left unchanged.
void QVBitmapLayer::BlockRevisionImageColor(UCVOffscreen *image, UCRect block) {
  if (!image || !image->GetBlockExist(block.left, block.top)) return;
  const int bits = image->GetBitCount();
  if (bits != 32 && bits != 16) return;
  UCVOffscreenAutoLock lock(image, 1);
  const unsigned char *table = UnwhiteTable();
  ForRows(*image, block, [bits, table](unsigned char *p, int, int, int count) {
    if (bits == 32) {
      for (int i = 0; i < count; ++i, p += 4)
        if (p[3] > 0 && p[3] < 255) {
          const unsigned char *row = table + p[3] * 256;
          p[0] = row[p[0]];
          p[1] = row[p[1]];
          p[2] = row[p[2]];
        }
    } else {
      // At 16 bits the first byte is alpha and the second grey, so a single lookup does the pixel.
      for (int i = 0; i < count; ++i, p += 2)
        if (p[0] > 0 && p[0] < 255) p[1] = table[p[0] * 256 + p[1]];
    }
  });
}

void QVBitmapLayer::RevisionImageColor(UCVOffscreen *image) {
  if (!image || image->GetBitCount() < 16) return;
  UCBlockGetter blocks(image, image->GetRect(), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) BlockRevisionImageColor(image, piece);
}

namespace {

struct Rgba {
  int r, g, b, a;
};

template <int Bits>
Rgba ReadPixel(const unsigned char *p) {
  // Brings each depth to one form: 24 bits count as opaque, 16 bits hold alpha before grey, and an
  // 8-bit value is the alpha of black, with 0 read as transparent white.
  if constexpr (Bits == 32) return Rgba{p[2], p[1], p[0], p[3]};
  if constexpr (Bits == 24) return Rgba{p[2], p[1], p[0], 255};
  if constexpr (Bits == 16) return Rgba{p[1], p[1], p[1], p[0]};
  return *p ? Rgba{0, 0, 0, *p} : Rgba{255, 255, 255, 0};
}

// Answers 0 for transparent, 2 for light and 3 for dark. Without the dither, alpha 89 gives 0,
// while alpha 200 gives 3 at grey 164 and 2 at grey 165.
int Code2(const Rgba &c, int x, int y, int dither) {
  const int g = Gray(c.r, c.g, c.b);
  if (!dither) return c.a < 90 ? 0 : g >= 165 ? 2 : 3;
  if (!UCVOffscreen::GetDitherValue255(c.a, x, y)) return 0;
  // Grey is dithered only for opaque pixels. Where the alpha pattern has already thinned out a
  // translucent pixel, a plain cut at 128 picks light or dark.
  if (c.a == 255) return g <= 3 ? 3 : UCVOffscreen::GetDitherValue255(g, x, y) == 1 ? 2 : 3;
  return g > 128 ? 2 : 3;
}

// Whether a one-bit reduction inks the pixel at (x, y).
bool Ink1(const Rgba &c, int x, int y) {
  // Two tests in turn: the alpha must pass the pattern, and the grey must not come out as white.
  // Greys up to 3 are inked without asking the pattern.
  const int g = Gray(c.r, c.g, c.b);
  return UCVOffscreen::GetDitherValue255(c.a, x, y) && (g <= 3 || UCVOffscreen::GetDitherValue255(g, x, y) != 1);
}

// One row of count source pixels at (x, y) into the destination row.
template <int Bits>
void ReduceRow(const unsigned char *s, unsigned char *d, int x, int y, int count, int dstBits, int dither) {
  // The first pixel goes into the top bits of d whatever x is, so d must point to the start of a
  // byte; x and y only place the dither pattern. A short last group writes its remaining bits as
  // zero.
  constexpr int step = Bits / 8;
  for (int i = 0; i < count; i += 8) {
    const int n = std::min(8, count - i);
    if (dstBits == 1) {
      unsigned byte = 0;
      for (int k = 0; k < n; ++k) {
        if (Ink1(ReadPixel<Bits>(s + (i + k) * step), x + i + k, y)) byte |= 0x80u >> k;
      }
      *d++ = static_cast<unsigned char>(byte);
    } else if (dstBits == 2) {
      // Four codes to a byte, the leftmost on top: pixel 5 of a group goes to byte 1, shifted left
      // by 4.
      unsigned char bytes[2] = {0, 0};
      for (int k = 0; k < n; ++k)
        bytes[k / 4] |= static_cast<unsigned char>(Code2(ReadPixel<Bits>(s + (i + k) * step), x + i + k, y, dither)
                                                   << (6 - 2 * (k & 3)));
      *d++ = bytes[0];
      // The second byte is written only if a fifth pixel exists; otherwise the write could pass
      // the end of the row.
      if (n > 4) *d++ = bytes[1];
    } else {
      // One byte of ink per pixel, darkness times alpha. An 8-bit source comes out unchanged,
      // since ReadPixel gives its value as the alpha of black.
      for (int k = 0; k < n; ++k) {
        const Rgba c = ReadPixel<Bits>(s + (i + k) * step);
        *d++ = static_cast<unsigned char>((255 - Gray(c.r, c.g, c.b)) * c.a / 255);
      }
    }
  }
}

#if defined(__x86_64__)
// ReduceRow<32> into 2 bits without the dither for the first count - count % 8 pixels, eight at a time:
// the grey's weighted sum against 7 * 165 stands for the grey against 165. Returns how many were done.
__attribute__((target("avx2"))) int ReduceRow32To2Avx2(const unsigned char *s, unsigned char *d, int count) {
  // Pixel k's bit k of a nibble to its code's low bit, 6 - 2k.
  static constexpr unsigned char kSpread[16] = {0x00, 0x40, 0x10, 0x50, 0x04, 0x44, 0x14, 0x54,
                                                0x01, 0x41, 0x11, 0x51, 0x05, 0x45, 0x15, 0x55};
  // In memory order the weights are 2, 4, 1 and 0, for blue, green, red and alpha. The largest
  // pair sum, 6 * 255 = 1530, fits 16 bits, so nothing saturates before the two halves are added.
  const __m256i weights = _mm256_set1_epi32(0x00010402), ones = _mm256_set1_epi16(1);
  // The compares are strict, so 89 stands for alpha of at least 90. A sum of 1154 is grey 164 and
  // dark; 1155 is grey 165 and light.
  const __m256i seen = _mm256_set1_epi32(89), light = _mm256_set1_epi32(7 * 165);
  int i = 0;
  for (; i + 8 <= count; i += 8, d += 2) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 4 * i));
    const __m256i sum = _mm256_madd_epi16(_mm256_maddubs_epi16(p, weights), ones);
    const int opaque = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_srli_epi32(p, 24), seen)));
    const int dark = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(light, sum))) & opaque;
    // The opaque mask sets each code's high bit and the dark mask its low bit, which gives 0, 2 or
    // 3. Opaque bits 0011 with dark bits 0001 make 0xA0 | 0x40 = 0xE0, the codes 3, 2, 0, 0.
    d[0] = static_cast<unsigned char>(kSpread[opaque & 15] << 1 | kSpread[dark & 15]);
    d[1] = static_cast<unsigned char>(kSpread[opaque >> 4] << 1 | kSpread[dark >> 4]);
  }
  return i;
}
#endif

void ReduceRow32To2(const unsigned char *s, unsigned char *d, int x, int y, int count) {
  int i = 0;
#if defined(__x86_64__)
  // The processor is asked once; without AVX2 i stays 0 and the plain loop does the whole row.
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) i = ReduceRow32To2Avx2(s, d, count);
#endif
  // The count done so far is a multiple of 8, so the rest starts on a whole destination byte. Of
  // 21 pixels, 16 are done wide and the last 5 go on at d + 4.
  if (i < count) ReduceRow<32>(s + 4 * i, d + i / 4, x + i, y, count - i, 2, 0);
}

// ReduceRow<16> into 8 bits: grey pixels are their own grey.
void ReduceRow16To8(const unsigned char *s, unsigned char *d, int count) {
  for (int i = 0; i < count; ++i)
    d[i] = static_cast<unsigned char>((255u - s[2 * i + 1]) * s[2 * i] / 255u);
}

// ReduceRow<16> into 1 bit with the dither's table row read in place.
void ReduceRow16To1(const unsigned char *s, unsigned char *d, int x, int y, int count) {
  const unsigned char *row = UCVOffscreen::GetDitherTable256() + (y & 15) * 16;
  // Has to decide exactly like the dither call in Ink1, so both ways ink the same pixels: 0 is
  // never on, 255 always, and a value in between when the table entry does not exceed it.
  auto on = [row](int v, int px) { return v >= 255 || (v > 0 && row[px & 15] <= v); };
  for (int i = 0; i < count; i += 8, ++d) {
    const int n = std::min(8, count - i);
    unsigned byte = 0;
    for (int k = 0; k < n; ++k) {
      const int a = s[2 * (i + k)], g = s[2 * (i + k) + 1], px = x + i + k;
      if (on(a, px) && (g <= 3 || !on(g, px))) byte |= 0x80u >> k;
    }
    *d = static_cast<unsigned char>(byte);
  }
}

}  // namespace

namespace {

// Rows of area from row(image, x, y) to row(image, x, y) as BlockReduceImageColor reduces them.
template <class SourceRow, class DestinationRow>
void ReduceRows(int srcBits, int dstBits, const UCRect &area, int dither, SourceRow &&source, DestinationRow &&destination) {
  for (int y = area.top; y < area.bottom; ++y) {
    int sc = 0, dc = 0;
    const unsigned char *s = source(area.left, y, sc);
    unsigned char *d = destination(area.left, y, dc);
    // The row ends at the shortest of the source span, the destination span and the area, so
    // neither pointer is followed past its run.
    const int count = std::min({sc, dc, area.right - area.left});
    if (!s || !d || count <= 0) continue;
    switch (srcBits) {
      case 32:
        // The fast row has no dither and is used only when none is asked for. One-bit output is
        // always dithered, so its 16-bit shortcut below needs no such test.
        if (dstBits == 2 && !dither)
          ReduceRow32To2(s, d, area.left, y, count);
        else
          ReduceRow<32>(s, d, area.left, y, count, dstBits, dither);
        break;
      case 24: ReduceRow<24>(s, d, area.left, y, count, dstBits, dither); break;
      case 16:
        if (dstBits == 1)
          ReduceRow16To1(s, d, area.left, y, count);
        else if (dstBits == 8)
          ReduceRow16To8(s, d, count);
        else
          ReduceRow<16>(s, d, area.left, y, count, dstBits, dither);
        break;
      default: ReduceRow<8>(s, d, area.left, y, count, dstBits, dither); break;
    }
  }
}

// Both block functions ask this before ReduceRows, whose default case would otherwise read any
// other depth as 8 bits.
bool Reducible(int srcBits, int dstBits) {
  return (dstBits == 1 || dstBits == 2 || dstBits == 8) && (srcBits == 32 || srcBits == 24 || srcBits == 16 || srcBits == 8);
}

}  // namespace

// Reduces one block under its own locks and clips it to both images. A missing image, a missing
// source block or an unsupported depth leaves the destination as it was.
void QVBitmapLayer::BlockReduceImageColor(UCVOffscreen *dst, UCVOffscreen *src, UCRect block, int dither) {
  if (!dst || !src || !src->GetBlockExist(block.left, block.top)) return;
  const int srcBits = src->GetBitCount(), dstBits = dst->GetBitCount();
  if (!Reducible(srcBits, dstBits)) return;
  UCVOffscreenAutoLock srcLock(src, 0), dstLock(dst, 1);
  ReduceRows(srcBits, dstBits, block & src->GetRect() & dst->GetRect(), dither,
             [src](int x, int y, int &n) -> const unsigned char * { return src->GetSpan(x, y, n); },
             [dst](int x, int y, int &n) { return dst->GetSpan(x, y, n); });
}

// The same reduction on rows that the pins already hold. No lock is taken and the images are not
// tested for null, so the caller must keep both sets of pins and both images for the whole call.
void QVBitmapLayer::BlockReduceImageColor(UCVOffscreenBlockPins &dst, UCVOffscreen *dstImage,
                                          const UCVOffscreenBlockPins &src, UCVOffscreen *srcImage, UCRect block,
                                          int dither) {
  const int srcBits = srcImage->GetBitCount(), dstBits = dstImage->GetBitCount();
  if (!Reducible(srcBits, dstBits)) return;
  // The pinned rows run to their block's end.
  const auto span = [](int x, int &n) { n = UCVOffscreen::kBlockSize - (x & (UCVOffscreen::kBlockSize - 1)); };
  ReduceRows(srcBits, dstBits, block & srcImage->GetRect() & dstImage->GetRect(), dither,
             [&](int x, int y, int &n) -> const unsigned char * {
               span(x, n);
               return src.Held(x, y);
             },
             [&](int x, int y, int &n) {
               span(x, n);
               return dst.Held(x, y);
             });
}

// Answers for a single pixel what the row reductions would write, through the same two decision
// functions. For one bit an inked pixel is reported as 3, the dark code, and not as 1.
int QVBitmapLayer::ReducedPixelCode(int r, int g, int b, int a, int x, int y, int bits, int dither) {
  const Rgba c{r, g, b, a};
  if (bits == 1) return Ink1(c, x, y) ? 3 : 0;
  return Code2(c, x, y, dither);
}

// Walks the source's blocks only; where the source has none, the destination keeps what it held.
void QVBitmapLayer::ReduceImageColor(UCVOffscreen *dst, UCVOffscreen *src, int dither) {
  if (!src) return;
  UCBlockGetter blocks(src, src->GetRect(), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) BlockReduceImageColor(dst, src, piece, dither);
}

// ---- corner smoothing of enlarged pixels ------------------------------------------------------------

void QVBitmapLayer::PixelRevision(BYTE *nb, BYTE *out, int n, BYTE *cornerMask, BYTE *edgeMask) {
  // nb holds the pixel and its eight neighbours row by row, in the order of this enum. Both masks
  // have n * n entries and are drawn for the top left corner; the other corners mirror them.
  enum { TL, T, TR, L, C, R, BL, B, BR };
  std::fill(out, out + n * n, nb[C]);
  if (n < 2) return;
  const int last = n - 1;
  // Nonzero mask entries are painted and zero ones keep the earlier colour. Flipping mirrors the
  // index, so with n = 4 and flipCol column 3 reads mask column 0; transposing afterwards turns a
  // mask made for the left edge into one for the top.
  const auto paint = [&](BYTE colour, BYTE *mask, bool transpose, bool flipRow, bool flipCol) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const int mi = flipRow ? last - i : i, mj = flipCol ? last - j : j;
        if (transpose ? mask[mj * n + mi] : mask[mi * n + mj]) out[i * n + j] = colour;
      }
  };
  const BYTE c = nb[C];
  // A corner is cut only if the diagonal neighbour and the two beside it share one colour that
  // differs from the centre. If that colour runs on along the top or left side, the edge mask
  // extends the cut in that direction.
  if (c != nb[TL] && nb[TL] == nb[T] && nb[TL] == nb[L]) {
    paint(nb[TL], cornerMask, false, false, false);
    if (c != nb[T] && nb[T] == nb[TR]) paint(nb[T], edgeMask, true, false, false);
    if (c != nb[L] && nb[L] == nb[BL]) paint(nb[L], edgeMask, false, false, false);
  }
  if (c != nb[TR] && nb[TR] == nb[T] && nb[TR] == nb[R]) {
    paint(nb[TR], cornerMask, false, false, true);
    if (c != nb[T] && nb[T] == nb[TL]) paint(nb[T], edgeMask, true, false, true);
    if (c != nb[R] && nb[R] == nb[BR]) paint(nb[R], edgeMask, false, false, true);
  }
  if (c != nb[BL] && nb[BL] == nb[L] && nb[BL] == nb[B]) {
    paint(nb[BL], cornerMask, false, true, false);
    if (c != nb[B] && nb[B] == nb[BR]) paint(nb[B], edgeMask, true, true, false);
    if (c != nb[L] && nb[L] == nb[TL]) paint(nb[L], edgeMask, false, true, false);
  }
  // Painted last, so where masks of several corners overlap, the bottom right colour is the one
  // that remains.
  if (c != nb[BR] && nb[BR] == nb[R] && nb[BR] == nb[B]) {
    paint(nb[BR], cornerMask, false, true, true);
    if (c != nb[B] && nb[B] == nb[BL]) paint(nb[B], edgeMask, true, true, true);
    if (c != nb[R] && nb[R] == nb[TR]) paint(nb[R], edgeMask, false, true, true);
  }
}
