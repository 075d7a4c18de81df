// The tiled image's drawing members over the kernels of ucvoffscreendraw_p.h.
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenkinds.h"

void UCVOffscreen::RectFill(const UCRect &rect, int clear, uint32_t colour) { ucvdraw::RectFill(this, rect, clear, colour); }
void UCVOffscreen::RectFill(const UCRect &rect, int clear, uint32_t colour, int behind) {
  ucvdraw::RectFill(this, rect, clear, colour, behind);
}
void UCVOffscreen::DrawSimpleLine(int direction, int position, uint32_t colour) {
  ucvdraw::DrawSimpleLine(this, direction, position, colour);
}
void UCVOffscreen::DrawSimpleSegment(int direction, int position, int start, int length, uint32_t colour) {
  ucvdraw::DrawSimpleSegment(this, direction, position, start, length, colour);
}
void UCVOffscreen::DrawSegment(int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle) {
  ucvdraw::DrawSegment(this, x0, y0, x1, y1, width, colour, behind, angle);
}
void UCVOffscreen::DrawSegment2(int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle) {
  ucvdraw::DrawSegment2(this, x0, y0, x1, y1, width, colour, behind, angle);
}
int UCVOffscreen::CheckLinePixel(int row, int &x0, int &x1) { return ucvdraw::CheckLinePixel(this, row, x0, x1); }
void UCVOffscreen::FillLineRowForPolygon(int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask, int maskOffsetX,
                                         const unsigned char *ditherRow, int level) {
  ucvdraw::FillLineRowForPolygon(this, x0, x1, colour, mode, mask, maskOffsetX, ditherRow, level);
}
void UCVOffscreen::FillLineRowForPolygonClipBlack(int x0, int x1, uint32_t colour, int mode, UCVOffscreen *mask,
                                                  int maskOffsetX, const unsigned char *ditherRow, int level) {
  ucvdraw::FillLineRowForPolygonClipBlack(this, x0, x1, colour, mode, mask, maskOffsetX, ditherRow, level);
}
void UCVOffscreen::FillLineRow(int x0, int x1, int row, uint32_t colour, const tagRECT *clip) {
  ucvdraw::FillLineRow(this, x0, x1, row, colour, clip);
}
int UCVOffscreen::SearchLineRowForPolygon(int x0, int x1) { return ucvdraw::SearchLineRowForPolygon(this, x0, x1); }
void UCVOffscreen::Copy(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int mode) {
  ucvdraw::Copy(this, dx, dy, width, height, source, sx, sy, mode);
}
void UCVOffscreen2Bit::DrawLineHorizon(int x0, int x1, uint32_t colour) { ucvdraw::DrawLineHorizon(this, x0, x1, colour); }
void UCVOffscreen::RectFill(const UCRect &rect, UCFastPixelMixer *mixer, const tagRECT *clip) {
  ucvdraw::RectFill(this, rect, mixer, clip);
}
void UCVOffscreen::FillPolygon(const UCPoint *points, int count, const tagRECT *clip, uint32_t colour, int endFlag,
                               int level) {
  ucvdraw::FillPolygon(this, points, count, clip, colour, endFlag, level);
}
void UCVOffscreen::ArcFill(int left, int top, int right, int bottom, uint32_t colour, const tagRECT *clip) {
  ucvdraw::ArcFill(this, left, top, right, bottom, colour, clip);
}
int UCVOffscreen::SearchPolygon(const UCPoint *points, int count) { return ucvdraw::SearchPolygon(this, points, count); }
int UCVOffscreen::SearchPolygon(const UCPoint *points, int count, int threshold) {
  return ucvdraw::SearchPolygon(this, points, count, threshold);
}
void UCVOffscreen::CircleFill(double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip) {
  ucvdraw::CircleFill(this, cx, cy, r, mixer, clip);
}
void UCVOffscreen::CircleFillAA(double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip) {
  ucvdraw::CircleFillAA(this, cx, cy, r, mixer, clip);
}
void UCVOffscreen::CircleFill(int left, int top, int diameter, const uint32_t &colour, int mode, UCVOffscreen *mask,
                              const tagPOINT &maskOffset, const tagRECT *clip, const unsigned char *dither, int level) {
  ucvdraw::CircleFill(this, left, top, diameter, colour, mode, mask, maskOffset, clip, dither, level);
}
void UCVOffscreen::Circle(int cx, int cy, int r, int, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask, const tagRECT *clip,
                          unsigned char *) {
  ucvdraw::Circle(this, cx, cy, r, mixer, mask, clip);
}
void UCVOffscreen::ClrRect(const tagRECT &rect) { ucvdraw::ClrRect(this, rect); }
void UCVOffscreen::CommonCopy(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int mode,
                              int merge, int skip) {
  ucvdraw::CommonCopy(this, dx, dy, width, height, source, sx, sy, mode, merge, skip);
}
void UCVOffscreen::CommonCopy2(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int mode,
                               int merge) {
  ucvdraw::CommonCopy2(this, dx, dy, width, height, source, sx, sy, mode, merge);
}
void UCVOffscreen::CommonCopy3(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy,
                               UCVOffPixelMixer *mixer, uint32_t colour, int mode) {
  ucvdraw::CommonCopy3(this, dx, dy, width, height, source, sx, sy, mixer, colour, mode);
}
void UCVOffscreen::CompositAlpha(int dx, int dy, int width, int height, UCVOffscreen *colourSource,
                                 UCVOffscreen *alphaSource, int sx, int sy, UCVOffPixelMixer *mixer) {
  ucvdraw::CompositAlpha(this, dx, dy, width, height, colourSource, alphaSource, sx, sy, mixer);
}
void UCVOffscreen::CopyAll(UCVOffscreen *source) { ucvdraw::CopyAll(this, source); }
void UCVOffscreen::AlphaMergePixelCore(unsigned char *source, unsigned char *destination) {
  ucvdraw::AlphaMergePixelCore(source, destination);
}
void UCVOffscreen::AlphaMergePixel(uint32_t source, uint32_t destination) {
  ucvdraw::AlphaMergePixel(this, source, destination);
}
void UCVOffscreen::AlphaMergePixel(uint32_t source, uint32_t destination, int x, int y) {
  MoveCursor(x, y);
  ucvdraw::AlphaMergePixel(this, source, destination);
}
void UCVOffscreen::AlphaMergeColorPixel(uint32_t bottom, uint32_t top) { ucvdraw::AlphaMergeColorPixel(this, bottom, top); }
void UCVOffscreen::Monochromic(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int reverse,
                               int plainDither) {
  ucvdraw::Monochromic(this, dx, dy, width, height, source, sx, sy, reverse, plainDither);
}
void UCVOffscreen::Grayish(int dx, int dy, int width, int height, UCVOffscreen *source, int sx, int sy, int grey) {
  ucvdraw::Grayish(this, dx, dy, width, height, source, sx, sy, grey);
}
void UCVOffscreen::ReverseImage(UCVOffscreen *mask, int left, int top, int width, int height) {
  ucvdraw::ReverseImage(this, mask, left, top, width, height);
}
void UCVOffscreen::ReversePixel() { ucvdraw::ReversePixel(this); }
