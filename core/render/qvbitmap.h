// QVBitmap is the in-memory raster that page views compose into and hand to the window system as a DIB
// without conversion. It owns its rows (a locked movable block) or describes outside memory, typically one
// 256 x 256 block of a tiled image, so that a block is read and drawn through the same interface.
//
// Colours are 32-bit words: red in bits 0-7, green 8-15, blue 16-23, alpha 24-31. Rows run top-down and
// are padded to 4 bytes; 1-bit rows keep the leftmost pixel in bit 7. Drawing into 2-, 4- and 16-bit
// bitmaps changes nothing: those depths exist for the copies.
#pragma once

#include <cstdint>

#include "platform/win/windows.h"

class UCBitmap;
class UCGdi;
class UCHandle;
class UCPoint;
class UCRect;
class UCVOffscreen;

class QVBitmap {
 public:
  QVBitmap();
  QVBitmap(const QVBitmap &src);
  QVBitmap &operator=(const QVBitmap &src);
  virtual ~QVBitmap();

  // Rows are not initialised. On exhausted memory the bitmap stays empty and error 8 passes on.
  void Create(int width, int height, int bitCount);
  // Describes rows that stay the caller's, alive for as long as the bitmap is used.
  void SetReference(void *pixels, int width, int height, int bitCount);
  void Destroy();
  // Always owning, also from a reference.
  void Copy(const QVBitmap &src);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBitCount() const { return m_bitCount; }
  int GetRowBytes() const { return m_rowBytes; }
  unsigned char *GetBaseAddress() const { return m_base; }
  const BITMAPINFOHEADER *GetBitmapInfoHeader() const { return &m_info.bmiHeader; }
  RGBQUAD *GetPalettes() { return m_info.bmiColors; }
  const RGBQUAD *GetPalettes() const { return m_info.bmiColors; }
  int GetThreshold() const { return m_threshold; }
  void SetThreshold(int threshold) { m_threshold = threshold; }
  void SetBltMode(int mode) { m_bltMode = static_cast<uint32_t>(mode); }
  // 1 while the bitmap owns pixel memory.
  int IsValid() const { return m_handle != nullptr; }
  // 1-bit: black, white; 8-bit: the gray ramp; other depths untouched.
  void SetMonochromePalettes();

  // Drawing; blend 1 composites onto 32-bit pixels by their fourth byte.
  void DrawSegment(int x0, int y0, int x1, int y1, int size, uint32_t colour, int blend);
  void DrawRect(int left, int top, int right, int bottom, int size, uint32_t colour, int blend);
  // Unclipped: the caller keeps the run inside the bitmap.
  void DrawSimpleSegment(int vertical, int fixed, int start, int length, uint32_t colour, int blend);
  void DrawCircle(int cx, int cy, int radius, int count, int size, uint32_t colour, int blend);
  void DrawCircle(int cx, int cy, int radius, int count, double startAngle, double endAngle, int size, uint32_t colour,
                  int blend);
  void FillPolygon(const UCPoint *points, int count, uint32_t colour, int blend);
  void FillPolygonConvex(const UCPoint *points, int count, uint32_t colour, int blend);
  void RectFill(const UCRect &rect, uint32_t colour, int blend);
  // Unclipped.
  void ClearRect(const UCRect &rect, int byteWise);
  // Text in CP932 through the window system's text path; only fully black text pixels are painted. font is
  // a font handle or null for the screen's own.
  void DrawString(const char *text, int x, int y, uint32_t colour, int centre, int align, int blend,
                  const HFONT *font);
  // This bitmap is a 1-bit mask with a one-pixel margin; target is 32-bit.
  void DrawSelectArea(QVBitmap &target, const UCRect &rect, int phase) const;
  void DigSelectArea(const UCRect &rect);
  // A 24- or 32-bit window bitmap into this 32-bit bitmap, the fourth byte carrying the opacity.
  void Copy(UCBitmap &src, int dx, int dy, int sx, int sy, int width, int height, int opacity);
  void Copy(UCBitmap &src, int dx, int dy, int opacity);

  void DrawGDI(UCGdi *gdi, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
  void DrawGDI(HDC dc, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
  void DrawGDI(UCGdi *gdi, int dx, int dy, int dw, int dh) const;

  // Copies with this bitmap as the source and the first argument as the destination, which exists with
  // its final size and depth. 0 when the clipped destination is empty (nothing written), else 1, also
  // when the depth pair or a mix of growing and shrinking axes leaves the destination untouched.
  int StretchCopy(QVBitmap &dst, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh) const;
  // Fractional source origin (sx - fx, sy - fy) for 1- and 8-bit sources into 1 bit; only sets bits.
  int StretchCopy2(QVBitmap &dst, int dx, int dy, int dw, int dh, int sx, int sy, int sw, int sh, double fx,
                   double fy) const;
  // Fractional destination; reductions of 1 and 8 into 1 bit and of 32 into 32 bits.
  int StretchCopy3(QVBitmap &dst, double dx, double dy, double dw, double dh, int sx, int sy, int sw, int sh) const;
  // Fractional destination with a smoothing filter for 32-bit reductions.
  int StretchCopy4(QVBitmap &dst, double dx, double dy, double dw, double dh, int sx, int sy, int sw, int sh) const;
  // The whole bitmap by an integer factor (box average), and by b / a (area weighted), into output.
  void Reduction(QVBitmap &output, int factor) const;
  void Scaling(QVBitmap &output, int a, int b, int reduce) const;
  // The rectangle (sx, sy, sw, sh) of a tiled image onto (dx, dy, dw, dh), one block at a time; blocks
  // never drawn into show white.
  static void DrawOffscreenToGDI(UCGdi *gdi, int dx, int dy, int dw, int dh, UCVOffscreen *image, int sx, int sy,
                                 int sw, int sh, int smooth);

 private:
  struct Info {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
  };

  void Describe(int width, int height, int bitCount);
  void Release();
  const BITMAPINFO *GetInfo() const { return reinterpret_cast<const BITMAPINFO *>(&m_info); }
  unsigned char *Row(int y) const { return m_base + static_cast<intptr_t>(y) * m_rowBytes; }
  void Pixel(unsigned char *row, int x, uint32_t colour, int blend);
  void Stamp(int x, int y, int size, uint32_t colour, int blend);

  UCHandle *m_handle;
  unsigned char *m_base;
  int32_t m_width;
  int32_t m_height;
  int32_t m_bitCount;
  int32_t m_rowBytes;
  int32_t m_threshold;
  Info m_info;
  uint32_t m_bltMode;

  friend class QVBitmapBlendRenderer;
};
