// Row primitives of every depth: the spans that the fills, lines, discs and rasterizers are made of.
#include <algorithm>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"

using namespace ucvoffscreen_p;

namespace ucvdraw {

namespace {

// Guards the functions that take their row from the cursor: the caller moves it there first, and a
// row outside the image draws or finds nothing.
bool CursorRowInside(const UCVOffscreen *img) {
  const int y = img->GetCursorPosY();
  return y >= 0 && y < img->GetHeight();
}

}  // namespace

// Whole bytes where the layout allows, one block run at a time.
void FillNative(UCVOffscreen *img, int x0, int x1, int y, uint32_t native) {
  // Coordinates may lie outside the image: a bad row returns at once, the columns are clipped, and
  // a span that is empty after clipping never enters the loop.
  if (y < 0 || y >= img->GetHeight()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, img->GetWidth() - 1);
  const int bits = img->GetBitCount();
  const int bs = UCVOffscreen::kBlockSize;
  for (int a = x0; a <= x1;) {
    // Setting the low bits gives the last column of a's block, which needs a block size that is a
    // power of two. With blocks of 256, columns 250 to 600 split into 250-255, 256-511 and
    // 512-600.
    const int b = std::min(x1, a | (bs - 1));
    // The image's own cursor does the walking, so after the call it stands at the start of the
    // last run and not where the caller had it.
    img->MoveCursor(a, y);
    unsigned char *p = img->GetCurrentAddress();
    const int n = b - a + 1;
    // A run without storage is skipped, not allocated; the step to the next run happens either
    // way.
    if (p) {
      switch (bits) {
        case 1:
        case 2: {
          const int ppb = 8 / bits;
          const unsigned code = native & (bits == 1 ? 1u : 3u);
          // Multiplying by 0x55 repeats a two-bit code in all four pairs of the byte: code 2
          // becomes 0xAA.
          const unsigned char fill = static_cast<unsigned char>(bits == 1 ? (code ? 0xFF : 0) : code * 0x55);
          // Steps back to the first byte of this row within the block, so that the block-relative
          // x can index it directly.
          unsigned char *row = p - (a & (bs - 1)) / ppb;
          for (int x = a & (bs - 1), e = b & (bs - 1); x <= e;) {
            // A byte is stored whole only when all its pixels lie in the span. At one bit, columns
            // 5 to 18 write 5-7 singly, 8-15 as one byte and 16-18 singly.
            if (x % ppb == 0 && x + ppb - 1 <= e) {
              row[x / ppb] = fill;
              x += ppb;
              continue;
            }
            // The leftmost pixel sits in the highest bits: column 0 has shift 7 at one bit and 6
            // at two bits.
            const int shift = bits == 1 ? 7 - (x & 7) : 6 - 2 * (x & 3);
            const unsigned mask = (bits == 1 ? 1u : 3u) << shift;
            row[x / ppb] = static_cast<unsigned char>((row[x / ppb] & ~mask) | (code << shift));
            ++x;
          }
          break;
        }
        case 8: std::memset(p, int(native & 0xFF), size_t(n)); break;
        case 16:
          for (int i = 0; i < n; ++i, p += 2) {
            p[0] = static_cast<unsigned char>(native >> 24);
            p[1] = static_cast<unsigned char>(native >> 16);
          }
          break;
        case 24:
          for (int i = 0; i < n; ++i, p += 3) PutBGR(p, native);
          break;
        default:
          for (int i = 0; i < n; ++i, p += 4) PutBGRA(p, native);
          break;
      }
    }
    a = b + 1;
  }
}

namespace {

void WriteNativeRun(UCVOffscreen *img, int x0, int x1, int y, uint32_t native) { FillNative(img, x0, x1, y, native); }

// A pixel written by FillLineRowForPolygon in mode 0-3 at the cursor.
struct PolygonPen {
  int bits;
  int mode;
  uint32_t colour;
  unsigned A, d;
  unsigned char byte1, byte2;

  PolygonPen(int bitCount, uint32_t c, int m) : bits(bitCount), mode(m), colour(c) {
    A = c >> 24;
    // Adding 1 makes full alpha weigh 256, so the shift by 8 returns the colour unchanged; alpha 0
    // stays 0. Alpha 127 gives 128, which turns 200 into 100.
    d = A > 0 ? A + 1 : 0;
    byte1 = UCVOffscreen::ULCOLORREFtoBYTE1(c);
    byte2 = UCVOffscreen::ULCOLORREFtoBYTE2(c);
  }
  void Put(UCVOffscreen *img) const {
    unsigned char *p = img->GetCurrentAddress();
    if (!p) return;
    const unsigned R = colour & 0xFF, G = (colour >> 8) & 0xFF, B = (colour >> 16) & 0xFF;
    switch (bits) {
      case 1:
        // Mode 1 can only add set pixels, so a pen whose bit is 0 leaves the image alone. Mode 3
        // has no effect at one or two bits.
        if (mode == 0 || mode == 2)
          img->Set1BitColor(byte1);
        else if (mode == 1 && byte1)
          img->Set1BitColor(1);
        break;
      case 2:
        if (mode == 0 || mode == 2)
          img->Set2BitColor(byte2);
        else if (mode == 1 && byte2 == UCVOffscreen::cbBlack2Bit)
          img->Set2BitColor(byte2);
        break;
      case 8:
        switch (mode) {
          case 0: *p = static_cast<unsigned char>(A); break;
          // Keeps the larger coverage, so overlapping spans do not build up.
          case 1: if (*p < A) *p = static_cast<unsigned char>(A); break;
          case 2: *p = static_cast<unsigned char>((*p + A) / 2); break;
          // Takes coverage away by capping it: with A 200 the cap is 55, so 100 drops to 55 and 30
          // stays.
          case 3: *p = static_cast<unsigned char>(std::min<unsigned>(*p, 255 - A)); break;
        }
        break;
      case 16: {
        const unsigned grey = (R * d) >> 8;
        if (mode == 0 || (mode == 1 && p[0] < d)) {
          p[0] = 255;
          p[1] = static_cast<unsigned char>(grey);
        } else if (mode == 2) {
          p[1] = static_cast<unsigned char>((R * d + p[1] * (256 - d)) >> 8);
          p[0] = static_cast<unsigned char>((p[0] * d) >> 8);
        }
        break;
      }
      case 24: {
        const unsigned v[3] = {(B * d) >> 8, (G * d) >> 8, (R * d) >> 8};
        // In mode 1 the darker colour wins, judged by the channel sum: a stored grey of 90, 90, 90
        // gives way only to a pen whose scaled channels add up to less than 270.
        if (mode == 0 || (mode == 1 && (v[0] + v[1] + v[2]) < unsigned(p[0] + p[1] + p[2]))) {
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(v[i]);
        } else if (mode == 2) {
          const unsigned c[3] = {B, G, R};
          // The weights d and 256 - d add up to 256, so the result stays within a byte: 200 over
          // 100 at d 128 gives 150.
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((c[i] * d + (256 - d) * p[i]) >> 8);
        }
        break;
      }
      case 32: {
        const unsigned c[3] = {B, G, R};
        // Compared with d, which is alpha + 1, so a pixel of equal alpha is replaced as well; a
        // pen of alpha 0 replaces nothing in mode 1.
        if (mode == 0 || (mode == 1 && p[3] < d)) {
          PutBGRA(p, colour);
        } else if (mode == 2) {
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((c[i] * d + (256 - d) * p[i]) >> 8);
          p[3] = 255;
        } else if (mode == 3) {
          p[3] = static_cast<unsigned char>(std::min<unsigned>(p[3], 255 - A));
        }
        break;
      }
    }
  }
};

// The span loop shared by the plain and the clip-black forms; put writes one eligible pixel.
template <class Put>
void PolygonSpan(UCVOffscreen *img, int x0, int x1, UCVOffscreen *mask, int maskOffsetX, const unsigned char *ditherRow,
                 int level, Put put) {
  // Both rows come from the cursors, so the caller must place the mask's cursor on its row as well
  // as the image's.
  if (!CursorRowInside(img)) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, img->GetWidth() - 1);
  if (x1 < x0) return;
  img->MoveCursor(x0, img->GetCursorPosY());
  // At equal resolution the mask cursor steps along with the image; otherwise each column is
  // converted anew, since one image step need not be one mask step.
  const bool sameRes = mask && mask->GetResolution() == img->GetResolution();
  auto maskColumn = [&](int x) { return sameRes ? x + maskOffsetX : mask->ConvertPointX(img, x + maskOffsetX); };
  if (mask) mask->MoveCursor(maskColumn(x0), mask->GetCursorPosY());
  for (int x = x0; x <= x1; ++x) {
    // The dither row repeats every 16 columns and is indexed by image column, not by distance from
    // the start, so the pattern lines up between spans that begin at different places.
    const bool eligible = (!ditherRow || level >= ditherRow[x & 15]) && (!mask || mask->Get1BitColor() == 1);
    if (eligible) put();
    // Advances for skipped pixels too. put must therefore leave the cursor on the pixel it was
    // given, or the rest of the span shifts.
    img->NextCursorX();
    if (mask) {
      if (sameRes)
        mask->NextCursorX();
      else
        mask->MoveCursor(maskColumn(x + 1), mask->GetCursorPosY());
    }
  }
}

}  // namespace

void FillLineRowForPolygon(UCVOffscreen *img, int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask,
                           int maskOffsetX, const unsigned char *ditherRow, int level) {
  const int bits = img->GetBitCount();
  if (bits == 2 && !mask && !ditherRow && (mode == 0 || mode == 2 ||
                                           (mode == 1 && UCVOffscreen::ULCOLORREFtoBYTE2(colour) == UCVOffscreen::cbBlack2Bit))) {
    // The run path takes the image's own thresholds, as the line primitives do.
    if (CursorRowInside(img)) DrawLineHorizon(img, x0, x1, colour);
    return;
  }
  // 16 and 24 bits stay out of this shortcut because the pen scales their colour by alpha even in
  // mode 0, which a plain store would not do.
  if (mode == 0 && !mask && !ditherRow && (bits == 1 || bits == 8 || bits == 32)) {
    if (CursorRowInside(img)) {
      const uint32_t v = bits == 1 ? UCVOffscreen::ULCOLORREFtoBYTE1(colour) : (bits == 8 ? colour >> 24 : colour);
      FillNative(img, x0, x1, img->GetCursorPosY(), v);
    }
    return;
  }
  const PolygonPen pen(bits, colour, mode);
  PolygonSpan(img, x0, x1, mask, maskOffsetX, ditherRow, level, [&] { pen.Put(img); });
}

void FillLineRowForPolygonClipBlack(UCVOffscreen *img, int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask,
                                    int maskOffsetX, const unsigned char *ditherRow, int level) {
  // Only white on a two-bit image needs the special treatment; everything else, and mode 1, goes
  // to the ordinary form.
  if (img->GetBitCount() != 2 || mode == 1 || UCVOffscreen::ULCOLORREFtoBYTE2(colour) != UCVOffscreen::cbWhite2Bit) {
    FillLineRowForPolygon(img, x0, x1, colour, mode, mask, maskOffsetX, ditherRow, level);
    return;
  }
  if (mode != 0 && mode != 2) return;
  // White never covers what is drawn already.
  PolygonSpan(img, x0, x1, mask, maskOffsetX, ditherRow, level, [&] {
    // Only pixels still holding the transmit code take the white, so black under the span
    // survives.
    if (img->GetCurrentAddress() && img->Get2BitColor() == UCVOffscreen::cbTransmit2Bit)
      img->Set2BitColor(UCVOffscreen::cbWhite2Bit);
  });
}

// Returns the greatest coverage found between x0 and x1 on the cursor's row, from 0 to 255. Pixels
// without storage count as 0, as does an empty or outside span.
int SearchLineRowForPolygon(UCVOffscreen *img, int x0, int x1) {
  if (!CursorRowInside(img)) return 0;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, img->GetWidth() - 1);
  if (x1 < x0) return 0;
  const int bits = img->GetBitCount();
  img->MoveCursor(x0, img->GetCursorPosY());
  int best = 0;
  for (int x = x0; x <= x1; ++x, img->NextCursorX()) {
    if (!img->GetCurrentAddress()) continue;
    int v = 0;
    switch (bits) {
      case 1: v = img->Get1BitColor() ? 255 : 0; break;
      // Tests the upper bit alone, so codes 2 and 3 count as covered while 0 and 1 do not.
      case 2: v = (img->Get2BitColor() & 2) ? 255 : 0; break;
      case 8: v = img->Get8BitColor(); break;
      case 24: v = int(img->Get24BitColor() & 0xFF); break;
      default: v = int(img->Get32BitColor() >> 24); break;
    }
    if (v > best) best = v;
    // At these depths a pixel yields 0 or 255, so the first hit is already the maximum.
    if ((bits == 1 || bits == 2) && best) return 255;
  }
  return best;
}

void FillLineRow(UCVOffscreen *img, int x0, int x1, int row, uint32_t colour, const tagRECT *clip) {
  // The clip can only narrow the image's own rectangle. Right and bottom are exclusive, whereas x1
  // is inclusive, hence the - 1 below.
  UCRect c = img->GetRect();
  if (clip) c &= UCRect(*clip);
  if (row < c.top || row >= c.bottom) return;
  x0 = std::max(x0, int(c.left));
  x1 = std::min(x1, int(c.right) - 1);
  if (x1 < x0) return;
  UCVOffscreenAutoLock lock(img, x0, row, 1);
  uint32_t v;
  switch (img->GetBitCount()) {
    case 1: v = UCVOffscreen::ULCOLORREFtoBYTE1(colour); break;
    case 2: v = UCVOffscreen::ULCOLORREFtoBYTE2(colour); break;
    // Coverage is the inverse of the low colour byte: black, 0, stores 255 and white stores 0.
    case 8: v = 255 - (colour & 0xFF); break;
    case 16: v = colour & 0xFFFF0000u; break;  // alpha, and the grey from bits 16-23
    case 24: v = colour & 0x00FFFFFFu; break;
    // The alpha passed in is overridden, so the row comes out opaque at this depth.
    default: v = colour | 0xFF000000u; break;
  }
  FillNative(img, x0, x1, row, v);
}

// Direction 1 is a column at x = position; any other value is a row at y = position. The length
// spans the whole image that way.
void DrawSimpleLine(UCVOffscreen *img, int direction, int position, uint32_t colour) {
  DrawSimpleSegment(img, direction, position, 0, direction == 1 ? img->GetHeight() : img->GetWidth(), colour);
}

void DrawSimpleSegment(UCVOffscreen *img, int direction, int position, int start, int length, uint32_t colour) {
  if (length <= 0) return;
  UCVOffscreenAutoLock lock(img, 1);
  const uint32_t native = img->MakeNativeColor(colour);
  if (direction != 1) {
    // start may be negative or the end too far, since the run is clipped further down. Start 5
    // with length 3 covers columns 5 to 7.
    WriteNativeRun(img, start, start + length - 1, position, native);
    return;
  }
  if (position < 0 || position >= img->GetWidth()) return;
  // The column form sets pixels one by one through the cursor, so it has to clip its own range
  // first.
  const int y0 = std::max(start, 0), y1 = std::min(start + length - 1, img->GetHeight() - 1);
  for (int y = y0; y <= y1; ++y) {
    img->MoveCursor(position, y);
    if (img->GetCurrentAddress()) img->SetColor(native);
  }
}

// Draws on the cursor's row, so the caller moves the cursor there beforehand. Unlike
// DrawSimpleSegment it takes no lock itself.
void DrawLineHorizon(UCVOffscreen *img, int x0, int x1, uint32_t colour) {
  WriteNativeRun(img, x0, x1, img->GetCursorPosY(), img->MakeNativeColor(colour));
}

}  // namespace ucvdraw
