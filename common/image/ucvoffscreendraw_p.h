// The drawing kernels behind the tiled image's fill, line, copy and tone members, one family per file:
// ucvoffscreenscan.cpp (row primitives per depth), ucvoffscreenfill.cpp (rectangles, polygons,
// ellipses), ucvoffscreenline.cpp (segments, discs, clearing), ucvoffscreencopy.cpp (copies and
// compositing), ucvoffscreenblock.cpp (the per-depth block copy), ucvoffscreentone.cpp (tones).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"

class UCVOffscreen;
class UCFastPixelMixer;
class UCVOffPixelMixer;
class UCVOffPixelMask;

namespace ucvdraw {

// ---- row primitives (spans inclusive; the cursor's row unless a row is given)
void DrawSimpleLine(UCVOffscreen *img, int direction, int position, uint32_t colour);
void DrawSimpleSegment(UCVOffscreen *img, int direction, int position, int start, int length, uint32_t colour);
void FillLineRowForPolygon(UCVOffscreen *img, int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask,
                           int maskOffsetX, const unsigned char *ditherRow, int level);
void FillLineRowForPolygonClipBlack(UCVOffscreen *img, int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask,
                                    int maskOffsetX, const unsigned char *ditherRow, int level);
void FillLineRow(UCVOffscreen *img, int x0, int x1, int row, uint32_t colour, const tagRECT *clip);
int SearchLineRowForPolygon(UCVOffscreen *img, int x0, int x1);
void DrawLineHorizon(UCVOffscreen *img, int x0, int x1, uint32_t colour);
// Row y from x0 to x1 in the depth's own value (1- and 2-bit codes, the 8-bit value, alpha and grey in
// bits 24-31 and 16-23 at 16 bits, colour values above), cut to the image; the image is write-locked.
void FillNative(UCVOffscreen *img, int x0, int x1, int y, uint32_t native);

// ---- area fills
void RectFill(UCVOffscreen *img, const UCRect &rect, int clear, uint32_t colour);
void RectFill(UCVOffscreen *img, const UCRect &rect, int clear, uint32_t colour, int behind);
void RectFill(UCVOffscreen *img, const UCRect &rect, UCFastPixelMixer *mixer, const tagRECT *clip);
// Composites colour behind the pixel under the cursor, through the image's colour values.
void BehindPixel(UCVOffscreen *img, uint32_t colour);
void FillPolygon(UCVOffscreen *img, const UCPoint *points, int count, const tagRECT *clip, uint32_t colour, int endFlag,
                 int level);
void ArcFill(UCVOffscreen *img, int left, int top, int right, int bottom, uint32_t colour, const tagRECT *clip);
int SearchPolygon(UCVOffscreen *img, const UCPoint *points, int count);
int SearchPolygon(UCVOffscreen *img, const UCPoint *points, int count, int threshold);
int CheckLinePixel(UCVOffscreen *img, int row, int &x0, int &x1);

// ---- segments, discs, clearing
void DrawSegment(UCVOffscreen *img, int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle);
void DrawSegment2(UCVOffscreen *img, int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle);
void CircleFill(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip);
void CircleFillAA(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip);
void CircleFill(UCVOffscreen *img, int left, int top, int diameter, uint32_t colour, int mode, UCVOffscreen *mask,
                const tagPOINT &maskOffset, const tagRECT *clip, const unsigned char *dither, int level);
void Circle(UCVOffscreen *img, int cx, int cy, int r, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask, const tagRECT *clip);
void ClrRect(UCVOffscreen *img, const tagRECT &rect);

// ---- copies and compositing
void CommonCopy(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int mode, int merge,
                int skip);
void CommonCopy2(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int mode, int merge);
void CommonCopy3(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy,
                 UCVOffPixelMixer *mixer, uint32_t colour, int mode);
void CompositAlpha(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *colourSrc, UCVOffscreen *alphaSrc,
                   int sx, int sy, UCVOffPixelMixer *mixer);
void CopyAll(UCVOffscreen *dst, UCVOffscreen *src);
void AlphaMergePixelCore(unsigned char *src, unsigned char *dst);
void AlphaMergePixel(UCVOffscreen *img, uint32_t src, uint32_t dst);
void AlphaMergeColorPixel(UCVOffscreen *img, uint32_t bottom, uint32_t top);
void Copy(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int mode);
// The rows of one copy of `total` bytes in all. Once a copy passes half the last-level cache, source and
// destination no longer stay there together: its destination is then streamed to memory, where an
// ordinary store would first read each line in. The rows are done when the copier goes.
class RowCopier {
 public:
  explicit RowCopier(size_t total);
  ~RowCopier();
  RowCopier(const RowCopier &) = delete;
  RowCopier &operator=(const RowCopier &) = delete;
  void Row(unsigned char *dst, const unsigned char *src, size_t bytes) const;
  bool Streams() const { return m_bStream; }
  // The size past which copies stream; for tests, 0 streams every copy and -1 restores it.
  static void SetStreamBytesForTest(long long bytes);

 private:
  bool m_bStream;
};

// ---- tones
void Monochromic(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int reverse,
                 int plain);
void Grayish(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int grey);
void ReverseImage(UCVOffscreen *img, UCVOffscreen *mask, int left, int top, int width, int height);
void ReversePixel(UCVOffscreen *img);

}  // namespace ucvdraw
