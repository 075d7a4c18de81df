/*
 * Paints a colour through a selection mask, or through its inverse, into a layer's image. Fill
 * answers whole and rectangular selections directly where it can; otherwise it places the reduced
 * mask over the image and hands the overlap to FillBlocks, which prepares the colour fields, locks
 * both images and cuts the area into pieces for FillBlock and FillRows. FillBand paints plain
 * rectangles: mask blocks without memory and, after FillBlocks has returned, the strips around the
 * mask's bounds. It reads m_target, m_targetBits and the colour fields, so these must be set
 * before it runs. FillInSelectAreaChanging wraps Fill with a copy of the image and compares the
 * two afterwards.
 */
#include "app/tools/fillinselectarea.h"

#include <algorithm>
#include <memory>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/selectarea.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace {

// The grid arithmetic masks with kBlock - 1, which holds only while the block size is a power of
// two.
constexpr int kBlock = UCVOffscreen::kBlockSize;

// Clears the low bits to find the block's corner; right and bottom are exclusive. With blocks of
// 256, (300, 5) gives (256, 0, 512, 256).
UCRect blockAt(int x, int y) {
  const int l = x & ~(kBlock - 1), t = y & ~(kBlock - 1);
  return UCRect(l, t, l + kBlock, t + kBlock);
}

UCRect moved(UCRect r, const UCPoint &by) {
  r.OffsetRect(by.x, by.y);
  return r;
}

// Without an application or preferences the answer is 0, and the fill stays undithered.
int ditherPreference() {
  CBaseApp *app = GetApp();
  CAppPreference *pref = app ? app->GetPreferences() : nullptr;
  return pref ? pref->m_toolUseDither : 0;
}

// Thin depths keep their clear value as a byte of their own, which the 32-bit clear colour need not
// describe: filling with that colour writes the byte.
uint32_t clearAsColour(const UCVOffscreen *image, uint32_t colour) {
  uint32_t clear = 0;
  image->GetClearColor(&clear);
  // Only a request for exactly the clear colour is translated; other colours pass unchanged.
  if (colour != clear) return colour;
  unsigned char byte = 0;
  image->GetClearColor(&byte);
  switch (image->GetBitCount()) {
    case 1: return byte ? 0xFF000000u : 0x00FFFFFFu;
    case 2:
      return byte == UCVOffscreen::cbWhite2Bit ? 0xFFFFFFFFu : byte == UCVOffscreen::cbBlack2Bit ? 0xFF000000u : 0u;
    // An 8-bit image holds alpha alone, so the byte moves to the top of the colour: 0x80 becomes
    // 0x80FFFFFF.
    case 8: return uint32_t(byte) << 24 | 0x00FFFFFFu;
    default: return colour;
  }
}

// 1 when a pixel of rect differs between the two images of one depth.
int differs(UCVOffscreen *a, UCVOffscreen *b, const UCRect &rect) {
  UCVOffscreenAutoLock la(a, 0), lb(b, 0);
  for (int y = rect.top; y < rect.bottom; y = (y & ~(kBlock - 1)) + kBlock)
    for (int x = rect.left; x < rect.right; x = (x & ~(kBlock - 1)) + kBlock) {
      // Blocks missing from both images count as equal, which spares the pixel loop on empty
      // areas.
      if (!a->GetBlockExist(x, y) && !b->GetBlockExist(x, y)) continue;
      const UCRect piece = blockAt(x, y) & rect;
      for (int py = piece.top; py < piece.bottom; ++py)
        for (int px = piece.left; px < piece.right; ++px) {
          a->MoveCursor(px, py);
          b->MoveCursor(px, py);
          if (a->GetColor() != b->GetColor()) return 1;
        }
    }
  return 0;
}

// Calls f on every block-sized piece of rect in image's block grid.
template <class F>
void forBlocks(const UCRect &rect, F f) {
  // The first piece may start inside a block; the step then lands on the next block boundary. With
  // blocks of 256, a span from 250 to 520 is cut into 250-256, 256-512 and 512-520. An empty rect
  // yields no call.
  for (int y = rect.top; y < rect.bottom; y = (y & ~(kBlock - 1)) + kBlock)
    for (int x = rect.left; x < rect.right; x = (x & ~(kBlock - 1)) + kBlock) f(blockAt(x, y) & rect);
}

}  // namespace

// Thin targets are judged by the converted m_pixel rather than by alpha: a faint colour that a
// 1-bit image stores as 0 is an erase although m_alpha is not 0. m_pixel must therefore be set
// first.
int CFillInSelectArea::IsErase() const {
  if (m_targetBits > 8) return m_alpha == 0;
  return (m_targetBits == 8 ? m_alpha : m_pixel) == 0;
}

uint32_t CFillInSelectArea::GetFillColor() const {
  // Chosen so that the image's own rectangle fill writes the pixel value this run writes.
  switch (m_targetBits) {
    case 1: return m_pixel ? 0xFF000000u : 0x00FFFFFFu;
    case 2:
      // A 2-bit value that is neither white nor 0 comes out as opaque black.
      return m_pixel == UCVOffscreen::cbWhite2Bit ? 0xFFFFFFFFu
                                                   : m_pixel ? 0xFF000000u : 0x00FFFFFFu;
    case 8: return UCVOffscreen::BYTE8toULCOLORREF(m_alpha);
    default: return m_colour;
  }
}

void CFillInSelectArea::FillBand(const UCRect &band) {
  const UCRect r = band & m_target->GetRect();
  if (r.IsRectEmpty()) return;
  const int erase = IsErase();
  const uint32_t colour = GetFillColor();
  forBlocks(r, [&](const UCRect &piece) {
    if (erase) {
      // Erasing a block that has no memory would change nothing, so it is skipped and stays
      // unallocated.
      if (!m_target->GetBlockExist(piece.left, piece.top)) return;
      // The comparison uses the block clipped to the image, so blocks cut by the border can still
      // be released. In an image 600 wide with blocks of 256, a piece from 512 to 600 spans the
      // last block's full width.
      if (piece == (blockAt(piece.left, piece.top) & m_target->GetRect())) {
        m_target->DestroyBlock(piece.left, piece.top);
        return;
      }
    }
    m_target->RectFill(piece, erase, colour);
  });
}

// Combines one piece, given in mask pixels, row by row. It relies on FillBlocks having cut rect to
// a single block of the mask and a single block of the target, because one GetSpan pointer per
// image serves the whole row.
template <int Bits>
void CFillInSelectArea::FillRows(const UCRect &rect, int maskBits) {
  const int w = rect.Width();
  const int threshold = m_mask->GetMonoTransThreshold();
  const int maskFirst = rect.left & 7;
  const int tx = rect.left + m_offset.x;
  // Position of the first pixel inside its byte. For tx = 13 that is bit 5 of a 1-bit row, or the
  // second of four pixels in a 2-bit row; deeper targets start on a byte.
  const int first = Bits == 1 ? (tx & 7) : Bits == 2 ? (tx & 3) : 0;
  const unsigned A = m_alpha, R = m_red, G = m_green, B = m_blue;
  const bool keepAlpha = m_condition == 3;
  for (int y = rect.top; y < rect.bottom; ++y) {
    int n = 0;
    const unsigned char *mrow = m_mask->GetSpan(rect.left, y, n);
    const int ty = y + m_offset.y;
    unsigned char *row = m_target->GetSpan(tx, ty, n);
    if (!mrow || !row) continue;
    int i = 0;
    // Whole bytes of a 1-bit target under a 1-bit mask at the same bit position.
    if (Bits == 1 && maskBits == 1 && !m_dither && first == maskFirst) {
      // Single pixels up to the next byte boundary: with first = 3, i runs from 0 to 4 and the
      // byte loop starts at i = 5.
      for (; i < w && ((first + i) & 7); ++i) {
        const int b = (mrow[(maskFirst + i) >> 3] >> (7 - ((maskFirst + i) & 7))) & 1;
        // Skips the pixel when the mask bit equals the invert flag, so an inverted run paints the
        // 0 bits.
        if (!b == !m_invert) continue;
        const unsigned char bit = static_cast<unsigned char>(0x80 >> ((first + i) & 7));
        row[(first + i) >> 3] = m_pixel ? (row[(first + i) >> 3] | bit) : (row[(first + i) >> 3] & ~bit);
      }
      // One mask byte decides eight pixels: 0xF0 sets or clears the left four and leaves the rest.
      // Fewer than eight leftover pixels fall to the loop below, which carries on from the same i.
      for (; i + 8 <= w; i += 8) {
        unsigned char mb = mrow[(maskFirst + i) >> 3];
        if (m_invert) mb = static_cast<unsigned char>(~mb);
        unsigned char &t = row[(first + i) >> 3];
        t = m_pixel ? (t | mb) : (t & ~mb);
      }
    }
    for (; i < w; ++i) {
      int m = maskBits == 1 ? (((mrow[(maskFirst + i) >> 3] >> (7 - ((maskFirst + i) & 7))) & 1) ? 255 : 0) : mrow[i];
      if constexpr (Bits <= 2) {
        // Thin pixels cannot hold partial coverage, so an 8-bit mask must exceed the threshold.
        // Inversion comes after the test, which makes a value equal to the threshold unselected
        // normally and selected when inverted.
        bool selected = maskBits == 1 ? m != 0 : m > threshold;
        if (m_invert) selected = !selected;
        if (!selected) continue;
        // The pattern is looked up at target coordinates, so it runs on without a seam from one
        // block to the next.
        if (m_dither && !UCVOffscreen::GetDitherValue255(m_ditherLevel, tx + i, ty)) continue;
        const int p = first + i;
        if constexpr (Bits == 1) {
          const unsigned char bit = static_cast<unsigned char>(0x80 >> (p & 7));
          row[p >> 3] = m_pixel ? (row[p >> 3] | bit) : (row[p >> 3] & ~bit);
        } else {
          // The leftmost of the four pixels sits in the top two bits: p = 5 is the second pixel of
          // byte 1, at shift 4.
          const int s = 6 - 2 * (p & 3);
          unsigned char &b = row[p >> 2];
          if (keepAlpha && !((b >> s) & 3)) continue;
          b = static_cast<unsigned char>((b & ~(3u << s)) | unsigned(m_pixel) << s);
        }
      } else {
        if (m_invert) m = 255 - m;
        if (m == 0) continue;
        const unsigned c = unsigned(m);
        if constexpr (Bits == 8) {
          // Weighted mean of old and new alpha, rounded down: 0 under colour alpha 255 at coverage
          // 128 gives 255 * 128 / 255 = 128.
          row[i] = c == 255 ? static_cast<unsigned char>(A) : static_cast<unsigned char>((row[i] * (255 - c) + A * c) / 255);
        } else {
          unsigned char *p = row + 4 * i;  // blue, green, red, alpha
          const unsigned a = p[3];
          if (keepAlpha && a == 0) continue;
          // Full coverage replaces the pixel outright. Erasing depends on this branch: with A = 0
          // both weights below would be 0 and the pixel would stay as it was.
          if (c == 255) {
            p[0] = static_cast<unsigned char>(B);
            p[1] = static_cast<unsigned char>(G);
            p[2] = static_cast<unsigned char>(R);
            if (!keepAlpha) p[3] = static_cast<unsigned char>(A);
            continue;
          }
          // Each side weighs alpha times coverage, so the hidden colour of a transparent pixel
          // does not bleed in. Opaque red over opaque blue at coverage 128 gives wc = 32640, wp =
          // 32385 and sum = 65025, hence red 128, blue 127 and alpha 255.
          const unsigned wc = A * c, wp = a * (255 - c), sum = wc + wp;
          // Neither side carries any colour: the pixel stays as it is.
          if (sum == 0) continue;
          p[0] = static_cast<unsigned char>((wp * p[0] + wc * B) / sum);
          p[1] = static_cast<unsigned char>((wp * p[1] + wc * G) / sum);
          p[2] = static_cast<unsigned char>((wp * p[2] + wc * R) / sum);
          if (!keepAlpha) p[3] = static_cast<unsigned char>(sum / 255);
        }
      }
    }
  }
}

// Answers 1 when the mask block has memory, even if the target then needs no change, and 0 for a
// missing mask block, even if inversion painted there.
int CFillInSelectArea::FillBlock(const UCRect &rect, int) {
  const UCRect t = moved(rect, m_offset);
  if (!m_mask->GetBlockExist(rect.left, rect.top)) {
    // A mask block without memory selects nothing.
    if (m_invert) FillBand(t);
    return 0;
  }
  // An 8-bit target is nothing but alpha, which condition 3 must keep.
  if (m_condition == 3 && m_targetBits == 8) return 0;
  // Nothing to change on a missing (transparent) block when erasing or keeping transparency.
  if (!m_target->GetBlockExist(t.left, t.top) && (m_condition == 3 || IsErase())) return 1;
  switch (m_targetBits) {
    case 1: FillRows<1>(rect, m_maskBits); break;
    case 2: FillRows<2>(rect, m_maskBits); break;
    case 8: FillRows<8>(rect, m_maskBits); break;
    default: FillRows<32>(rect, m_maskBits); break;
  }
  return 1;
}

int CFillInSelectArea::FillBlocks(UCVOffscreen *target, UCVOffscreen *mask, uint32_t colour, const UCRect &rect,
                                  const UCPoint &offset, int dither, int condition) {
  // m_invert is not among the fields set here: it keeps the value Fill gave it, or 0 on a new
  // object.
  m_target = target;
  m_mask = mask;
  m_offset = offset;
  m_dither = dither;
  m_condition = condition;
  m_colour = colour;
  if (!target || !mask) return 0;
  m_targetBits = target->GetBitCount();
  m_maskBits = mask->GetBitCount();
  if ((m_maskBits != 1 && m_maskBits != 8) ||
      (m_targetBits != 1 && m_targetBits != 2 && m_targetBits != 8 && m_targetBits != 32))
    return 0;
  // Alpha is the top byte and red the lowest, so 0xFF0000FF is opaque red.
  const unsigned A = colour >> 24;
  m_alpha = static_cast<uint8_t>(A);
  m_red = static_cast<uint8_t>(colour);
  m_green = static_cast<uint8_t>(colour >> 8);
  m_blue = static_cast<uint8_t>(colour >> 16);
  if (m_targetBits <= 2) {
    if (m_dither) {
      m_ditherLevel = static_cast<uint8_t>(A);
      // At full alpha there is nothing to thin out, and dropping the flag lets FillRows use its
      // byte path.
      if (A == 255) m_dither = 0;
    }
    // A dithered run writes the opaque value at the pixels the pattern picks, because
    // m_ditherLevel already carries the alpha. For 2 bits it picks white when any colour channel
    // is 128 or more, otherwise black.
    if (m_targetBits == 1)
      m_pixel = m_dither || UCVOffscreen::IsMonoNotTransDef(int(A)) ? UCVOffscreen::cbNotTransmit1Bit
                                                                     : UCVOffscreen::cbTransmit1Bit;
    else if (m_dither)
      m_pixel = (colour & 0x808080u) ? UCVOffscreen::cbWhite2Bit : UCVOffscreen::cbBlack2Bit;
    else
      m_pixel = UCVOffscreen::ULCOLORREFtoBYTE2(colour);
  }
  UCRect r = rect & mask->GetRect();
  // The target's area expressed in mask pixels: a target 600 wide at offset 300 accepts mask
  // columns from -300 to 299.
  r &= UCRect(-offset.x, -offset.y, target->GetWidth() - offset.x, target->GetHeight() - offset.y);
  if (r.IsRectEmpty()) return 0;
  // Taken after the early returns and held until this method returns, so Fill draws its outer
  // bands with these locks released.
  UCVOffscreenAutoLock maskLock(mask, 0);
  UCVOffscreenAutoLock targetLock(target, 1);
  int result = 0;
  const bool aligned = offset.x == 0 && offset.y == 0;
  forBlocks(r, [&](const UCRect &piece) {
    if (aligned) {
      result |= FillBlock(piece, 0);
      return;
    }
    if (!mask->GetBlockExist(piece.left, piece.top) && !m_invert) return;
    // With an offset the two grids do not line up, so the piece is cut again along the target's
    // grid and moved back. At offset 300 with blocks of 256, mask columns 0-256 become target
    // columns 300-512 and 512-556, that is mask columns 0-212 and 212-256.
    forBlocks(moved(piece, offset), [&](const UCRect &under) {
      result |= FillBlock(moved(under, UCPoint(-offset.x, -offset.y)), 1);
    });
  });
  return result;
}

int CFillInSelectArea::Fill(QVLayer *layer, CSelectArea *area, uint32_t colour, int condition, int invert,
                            UCRect &changed, int toneMask) {
  changed = UCRect();
  if (!layer || !area || area->GetState() == SELECTAREA_NONE) return 0;
  m_invert = invert ? 1 : 0;
  if (toneMask && layer->GetLayerType() != QVKIND_TONE) return 0;
  // A tone layer's mask is its image.
  UCVOffscreen *target = layer->GetOffscreenImage();
  if (!target || target->GetWidth() <= 0 || target->GetHeight() <= 0) return 0;
  const int bits = target->GetBitCount();
  // Must come before the alpha is taken, since the translated clear colour may have another one.
  colour = clearAsColour(target, colour);
  const unsigned A = colour >> 24;
  const int dither = bits < 8 && layer->GetLayerType() == QVKIND_RASTER_V3 && A > 0 && A < 255 && ditherPreference();
  const uint32_t state = area->GetState();
  int rectangleOnly = 0;
  if (condition == 0 && !dither) {
    if (!m_invert) {
      const uint32_t c = bits == 8 ? UCVOffscreen::BYTE8toULCOLORREF(static_cast<unsigned char>(A)) : colour;
      if (state == SELECTAREA_ALL || state == SELECTAREA_RECT) {
        UCRect r = target->GetRect();
        if (state == SELECTAREA_RECT) area->GetLayerRect(r, layer);
        target->RectFill(r, 0, c);
        changed = r;
        return 1;
      }
    } else if (state == SELECTAREA_ALL) {
      // The inverse of everything is nothing: a success with changed left empty.
      return 1;
    } else if (state == SELECTAREA_RECT) {
      // The inverse of a rectangle needs no mask pixels; the four bands below paint it.
      rectangleOnly = 1;
    }
  }
  int factor = 0;
  UCVOffscreen *mask = area->GetReducedMask(layer->GetResolution(), &factor);
  if (!mask || factor <= 0) return 0;
  UCRect bounds;
  area->GetRect(bounds, 0);
  bounds = UCRect(bounds.left / factor, bounds.top / factor, bounds.right / factor, bounds.bottom / factor);
  UCPoint from;
  area->GetOffset(from);
  const UCPoint lo = layer->GetOffset();
  const double scale = layer->GetResolution() / layer->GetOffsetResolution();
  // Brings the distance between selection and layer into layer pixels: at a scale of 0.5, a
  // distance of 40 becomes 20.
  const UCPoint offset(static_cast<int>((from.x - lo.x) * scale), static_cast<int>((from.y - lo.y) * scale));
  bounds &= UCRect(-offset.x, -offset.y, target->GetWidth() - offset.x, target->GetHeight() - offset.y);
  if (bounds.IsRectEmpty()) {
    if (!m_invert) return 0;
    // Everything is outside a selection that misses the image.
    bounds = UCRect();
  }
  m_target = target;
  m_targetBits = bits;
  if (!rectangleOnly && !bounds.IsRectEmpty()) FillBlocks(target, mask, colour, bounds, offset, dither, 0);
  if (!bounds.IsRectEmpty()) changed = moved(bounds, offset);
  if (m_invert) {
    // FillBlocks prepares the colour fields; a run that skipped it prepares them here.
    if (rectangleOnly || bounds.IsRectEmpty()) {
      m_target = target;
      m_targetBits = bits;
      m_colour = colour;
      m_alpha = static_cast<uint8_t>(A);
      m_pixel = bits == 1 ? (UCVOffscreen::IsMonoNotTransDef(int(A)) ? 1 : 0)
                          : bits == 2 ? UCVOffscreen::ULCOLORREFtoBYTE2(colour) : 0;
    }
    const int w = target->GetWidth(), h = target->GetHeight();
    // With empty bounds this makes the first band the whole image and leaves the other three
    // empty.
    const UCRect in = bounds.IsRectEmpty() ? UCRect(0, h, 0, h) : changed;
    // Top and bottom run the full width and the sides fill the height between them, so no pixel is
    // painted twice.
    const UCRect bands[4] = {UCRect(0, 0, w, in.top), UCRect(0, in.bottom, w, h), UCRect(0, in.top, in.left, in.bottom),
                             UCRect(in.right, in.top, w, in.bottom)};
    for (const UCRect &band : bands) {
      const UCRect b = band & target->GetRect();
      if (b.IsRectEmpty()) continue;
      FillBand(b);
      changed |= b;
    }
  }
  return 1;
}

int FillInSelectAreaChanging(QVLayer *layer, CSelectArea *area, uint32_t colour, int invert, UCRect &changed) {
  changed = UCRect();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (!image || !area || area->GetState() == SELECTAREA_NONE) return 0;
  UCRect span = image->GetRect();
  if (!invert) area->GetLayerRect(span, layer);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> before(image->CreateSameSizeOffscr(),
                                                                 UCVOffscreen::DeleteOffscreen);
  // Without a copy there is nothing to compare with, so the function gives up before painting.
  if (!before) return 0;
  before->Copy(span.left, span.top, span.Width(), span.Height(), image, span.left, span.top, 0);
  if (!CFillInSelectArea().Fill(layer, area, colour, 0, invert, changed, 0)) return 0;
  // Pixels outside span were never copied, so the comparison must stay inside it.
  return differs(before.get(), image, changed & span);
}
