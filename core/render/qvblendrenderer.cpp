// The blend renderer: the display bitmap's walks with every pixel decided by a pixel blender.
#include "core/render/qvblendrenderer.h"

#include <algorithm>

#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucrect.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "core/documents/qvmain.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvbitmap_p.h"
#include "core/render/qvpixelblender.h"

namespace {

// The static is built on the first call and lasts until the program ends, so every renderer made
// without a blender can keep a pointer to this one object.
QVPixelBlender &NormalBlender() {
  static QVPixelBlenderNormal normal;
  return normal;
}

// These are the depths Put has a case for. All three are whole bytes per pixel, which the bitCount
// / 8 steps in the drawing methods rely on.
bool Drawable(int bitCount) { return bitCount == 8 || bitCount == 24 || bitCount == 32; }

}  // namespace

// The stored blender is never null, so Put calls it unchecked. The target is held by reference and
// has to outlive the renderer.
QVBitmapBlendRenderer::QVBitmapBlendRenderer(QVBitmap &target, QVPixelBlender *blender)
    : m_target(target), m_blender(blender ? blender : &NormalBlender()) {}

// All drawing ends here. The blender sees both pixels before the target is written, and its answer
// carries red in the low byte, while 24- and 32-bit pixels are stored blue first: 0x80102030
// becomes the bytes 0x10, 0x20, 0x30 and, at 32 bits, 0x80.
void QVBitmapBlendRenderer::Put(const unsigned char *source, unsigned char *target, uint32_t colour) {
  const uint32_t c = m_blender->GetColor(source, target, colour);
  switch (m_target.m_bitCount) {
    case 8:
      // Gray weighs red, green and blue 1 : 4 : 2. The weights add up to the divisor, so white
      // stays 255, while pure red gives 255 / 7 = 36.
      target[0] = uint8_t(((c & 255) + 4 * ((c >> 8) & 255) + 2 * ((c >> 16) & 255)) / 7);
      break;
    case 24:
    case 32:
      target[0] = uint8_t(c >> 16);
      target[1] = uint8_t(c >> 8);
      target[2] = uint8_t(c);
      if (m_target.m_bitCount == 32) target[3] = uint8_t(c >> 24);
      break;
    default:
      break;
  }
}

void QVBitmapBlendRenderer::DrawSegment(const QVBitmap &source, int x0, int y0, int x1, int y1, int size,
                                        uint32_t colour) {
  // Only the target's depth is tested, because source and target are stepped with their own pixel
  // sizes below and may differ in depth.
  if (size < 1 || !m_target.m_base || !source.m_base || !Drawable(m_target.m_bitCount)) return;
  const int w = std::min(m_target.m_width, source.m_width), h = std::min(m_target.m_height, source.m_height);
  const int tb = m_target.m_bitCount / 8, sb = source.m_bitCount / 8;
  qvb::WalkSegment(x0, y0, x1, y1, [&](int x, int y) {
    // Each point of the walk is the top left corner of a size x size square, clipped on its own:
    // size 3 at x = -1 draws columns 0 and 1. Where squares overlap, a pixel is blended again on
    // top of its earlier result.
    for (int j = std::max(y, 0); j < std::min(y + size, h); ++j)
      for (int i = std::max(x, 0); i < std::min(x + size, w); ++i)
        Put(source.Row(j) + i * sb, m_target.Row(j) + i * tb, colour);
  });
}

void QVBitmapBlendRenderer::DrawSimpleSegment(const QVBitmap &source, int vertical, int fixed, int start, int length,
                                              uint32_t colour, int) {
  // A length of 0 or less ends here, so callers may pass an empty run without testing it.
  if (length < 1 || !m_target.m_base || !source.m_base || !Drawable(m_target.m_bitCount) ||
      m_target.m_bitCount != source.m_bitCount)
    return;
  const int bytes = m_target.m_bitCount / 8;
  for (int n = 0; n < length; ++n) {
    const int x = vertical ? fixed : start + n, y = vertical ? start + n : fixed;
    // One offset, built from the target's row size and depth, is applied to both bases, so the two
    // bitmaps need the same row size as well as the same depth. Coordinates are not checked;
    // callers clip first.
    const intptr_t offset = intptr_t(y) * m_target.m_rowBytes + x * bytes;
    Put(source.m_base + offset, m_target.m_base + offset, colour);
  }
}

void QVBitmapBlendRenderer::RectFill(const QVBitmap &source, const UCRect &rect, uint32_t colour, int) {
  const int w = std::min(m_target.m_width, source.m_width), h = std::min(m_target.m_height, source.m_height);
  // Right and bottom are exclusive. With a target 4 wide and a source 2 wide, a rectangle from -1
  // to 9 gives l = 0 and r = 2.
  const int l = std::max<int>(rect.left, 0), r = std::min<int>(rect.right, w);
  for (int y = std::max<int>(rect.top, 0); y < std::min<int>(rect.bottom, h); ++y)
    DrawSimpleSegment(source, 0, y, l, r - l, colour);
}

void QVBitmapBlendRenderer::FillPolygonConvex(const QVBitmap &source, const UCPoint *points, int count,
                                              uint32_t colour, int) {
  const int w = std::min(m_target.m_width, source.m_width), h = std::min(m_target.m_height, source.m_height);
  // The scan gets the common size as its limits because the run drawing does no clipping of its
  // own.
  qvb::ScanConvex(points, count, w, h, [&](int y, int x, int n) { DrawSimpleSegment(source, 0, y, x, n, colour); });
}

void QVBitmapBlendRenderer::Copy(const QVBitmap &source, UCBitmap &window, int dx, int dy, int enable) {
  const int depth = window.GetBitCount();
  if (!m_target.m_base || m_target.m_bitCount != 32 || !enable || (depth != 24 && depth != 32)) return;
  const int sb = source.m_bitCount / 8;
  // A source without pixels turns the width limit into 0, which leaves the walk no column to draw
  // and keeps source.Row from being used.
  const int w = source.m_base ? std::min(m_target.m_width, source.m_width) : 0;
  const int h = std::min(m_target.m_height, source.m_height);
  qvb::WalkWindowBitmap(window, dx, dy, 0, 0, window.GetWidth(), window.GetHeight(), w, h,
                        [&](int x, int y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
                          // Magenta marks the transparent pixels of a 24-bit window bitmap, which
                          // has no alpha to say so.
                          if (depth == 24 && red == 255 && green == 0 && blue == 255) return;
                          // Alpha works as a switch and not as a weight: a pixel with alpha 254 is
                          // skipped just like one with 0.
                          if (depth == 32 && alpha != 255) return;
                          // The inverted colour is always opaque. Red 30, green 20, blue 10 become
                          // 225, 235, 245, which makes the word 0xFFF5EBE1.
                          const uint32_t c = uint32_t(255 - red) | uint32_t(255 - green) << 8 |
                                             uint32_t(255 - blue) << 16 | 0xFF000000u;
                          Put(source.Row(y) + x * sb, m_target.Row(y) + 4 * x, c);
                        });
}

namespace {

struct BlendModeName {
  int kind, text;
};
// Pairs a blend mode with the id of its string. The ids 1400 to 1418 are each used once but do not
// follow the order of the modes (0x101 has 1405, 0x102 has 1402), so they have to be looked up,
// not computed.
constexpr BlendModeName kBlendModeNames[] = {
    {0, 1400},     {0x101, 1405}, {0x102, 1402}, {0x103, 1403}, {0x104, 1416}, {0x105, 1417}, {0x201, 1401},
    {0x202, 1404}, {0x203, 1407}, {0x204, 1414}, {0x205, 1415}, {0x301, 1408}, {0x302, 1409}, {0x303, 1410},
    {0x304, 1411}, {0x305, 1412}, {0x306, 1413}, {0x401, 1406}, {0x402, 1418},
};

}  // namespace

int QVLayerBlendModeUtility::GetLayerBlendModeName(UCString &text, int kind) {
  for (const BlendModeName &n : kBlendModeNames) {
    if (n.kind != kind) continue;
    QVMain *main = QVMain::GetMain();
    UCStringResource *table = main ? main->GetStringResource() : nullptr;
    UCString loaded;
    // The string is loaded into a local, so a failed load leaves the caller's text as it was.
    if (!table || !table->LoadStringA(loaded, n.text)) return 0;
    text = loaded;
    return 1;
  }
  return 0;
}
