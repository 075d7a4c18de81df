// Row primitives of every depth: the spans that the fills, lines, discs and rasterizers are made of.
#include <algorithm>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"

using namespace ucvoffscreen_p;

namespace ucvdraw {

namespace {

bool CursorRowInside(const UCVOffscreen *img) {
  const int y = img->GetCursorPosY();
  return y >= 0 && y < img->GetHeight();
}

// Writes the depth's own value of colour on [x0, x1] of row y, cut to the image.
void WriteNativeRun(UCVOffscreen *img, int x0, int x1, int y, uint32_t native) {
  if (y < 0 || y >= img->GetHeight()) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, img->GetWidth() - 1);
  if (x1 < x0) return;
  img->MoveCursor(x0, y);
  for (int x = x0; x <= x1; ++x) {
    if (img->GetCurrentAddress()) img->SetColor(native);
    img->NextCursorX();
  }
}

// A pixel written by FillLineRowForPolygon in mode 0-3 at the cursor.
struct PolygonPen {
  int bits;
  int mode;
  uint32_t colour;
  unsigned A, d;
  unsigned char byte1, byte2;

  PolygonPen(int bitCount, uint32_t c, int m) : bits(bitCount), mode(m), colour(c) {
    A = c >> 24;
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
          case 1: if (*p < A) *p = static_cast<unsigned char>(A); break;
          case 2: *p = static_cast<unsigned char>((*p + A) / 2); break;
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
        if (mode == 0 || (mode == 1 && (v[0] + v[1] + v[2]) < unsigned(p[0] + p[1] + p[2]))) {
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(v[i]);
        } else if (mode == 2) {
          const unsigned c[3] = {B, G, R};
          for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>((c[i] * d + (256 - d) * p[i]) >> 8);
        }
        break;
      }
      case 32: {
        const unsigned c[3] = {B, G, R};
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
  if (!CursorRowInside(img)) return;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, img->GetWidth() - 1);
  if (x1 < x0) return;
  img->MoveCursor(x0, img->GetCursorPosY());
  const bool sameRes = mask && mask->GetResolution() == img->GetResolution();
  auto maskColumn = [&](int x) { return sameRes ? x + maskOffsetX : mask->ConvertPointX(img, x + maskOffsetX); };
  if (mask) mask->MoveCursor(maskColumn(x0), mask->GetCursorPosY());
  for (int x = x0; x <= x1; ++x) {
    const bool eligible = (!ditherRow || level >= ditherRow[x & 15]) && (!mask || mask->Get1BitColor() == 1);
    if (eligible) put();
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
  const PolygonPen pen(bits, colour, mode);
  PolygonSpan(img, x0, x1, mask, maskOffsetX, ditherRow, level, [&] { pen.Put(img); });
}

void FillLineRowForPolygonClipBlack(UCVOffscreen *img, int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask,
                                    int maskOffsetX, const unsigned char *ditherRow, int level) {
  if (img->GetBitCount() != 2 || mode == 1 || UCVOffscreen::ULCOLORREFtoBYTE2(colour) != UCVOffscreen::cbWhite2Bit) {
    FillLineRowForPolygon(img, x0, x1, colour, mode, mask, maskOffsetX, ditherRow, level);
    return;
  }
  if (mode != 0 && mode != 2) return;
  // White never covers what is drawn already.
  PolygonSpan(img, x0, x1, mask, maskOffsetX, ditherRow, level, [&] {
    if (img->GetCurrentAddress() && img->Get2BitColor() == UCVOffscreen::cbTransmit2Bit)
      img->Set2BitColor(UCVOffscreen::cbWhite2Bit);
  });
}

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
      case 2: v = (img->Get2BitColor() & 2) ? 255 : 0; break;
      case 8: v = img->Get8BitColor(); break;
      case 24: v = int(img->Get24BitColor() & 0xFF); break;
      default: v = int(img->Get32BitColor() >> 24); break;
    }
    if (v > best) best = v;
    if ((bits == 1 || bits == 2) && best) return 255;
  }
  return best;
}

void FillLineRow(UCVOffscreen *img, int x0, int x1, int row, uint32_t colour, const tagRECT *clip) {
  UCRect c = img->GetRect();
  if (clip) c &= UCRect(*clip);
  if (row < c.top || row >= c.bottom) return;
  x0 = std::max(x0, int(c.left));
  x1 = std::min(x1, int(c.right) - 1);
  if (x1 < x0) return;
  UCVOffscreenAutoLock lock(img, x0, row, 1);
  const int bits = img->GetBitCount();
  for (int x = x0; x <= x1; ++x, img->NextCursorX()) {
    if (!img->GetCurrentAddress()) continue;
    switch (bits) {
      case 1: img->Set1BitColor(UCVOffscreen::ULCOLORREFtoBYTE1(colour)); break;
      case 2: img->Set2BitColor(UCVOffscreen::ULCOLORREFtoBYTE2(colour)); break;
      case 8: img->Set8BitColor(static_cast<unsigned char>(255 - (colour & 0xFF))); break;
      case 16: img->Set16BitColor(colour); break;
      default: img->Set24BitColor(colour); break;
    }
  }
}

void DrawSimpleLine(UCVOffscreen *img, int direction, int position, uint32_t colour) {
  DrawSimpleSegment(img, direction, position, 0, direction == 1 ? img->GetHeight() : img->GetWidth(), colour);
}

void DrawSimpleSegment(UCVOffscreen *img, int direction, int position, int start, int length, uint32_t colour) {
  if (length <= 0) return;
  UCVOffscreenAutoLock lock(img, 1);
  const uint32_t native = img->MakeNativeColor(colour);
  if (direction != 1) {
    WriteNativeRun(img, start, start + length - 1, position, native);
    return;
  }
  if (position < 0 || position >= img->GetWidth()) return;
  const int y0 = std::max(start, 0), y1 = std::min(start + length - 1, img->GetHeight() - 1);
  for (int y = y0; y <= y1; ++y) {
    img->MoveCursor(position, y);
    if (img->GetCurrentAddress()) img->SetColor(native);
  }
}

void DrawLineHorizon(UCVOffscreen *img, int x0, int x1, uint32_t colour) {
  WriteNativeRun(img, x0, x1, img->GetCursorPosY(), img->MakeNativeColor(colour));
}

}  // namespace ucvdraw
