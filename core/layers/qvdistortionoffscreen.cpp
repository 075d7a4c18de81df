/*
 * Packs pairs of signed displacements into 32-bit pixels, and adds one map onto another with
 * saturation. The single-pixel methods work at the image's cursor, which MergeCopy moves under its
 * own locks.
 */
#include "core/layers/qvdistortionoffscreen.h"

#include <algorithm>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

UCVOffscreen *QVDistortionOffscreen::CreateMap(UCVirtualMemory *memory, int width, int height, double resolution) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(32);
  // Untouched pixels displace nothing.
  image->SetClearColor(uint32_t{0});
  image->Create(memory, width, height, resolution);
  return image;
}

void QVDistortionOffscreen::GetDistortPixel(int16_t &dx, int16_t &dy) const {
  const unsigned char *p = m_image->GetCurrentAddress();
  uint32_t v = 0;
  if (p) std::memcpy(&v, p, 4);
  dx = static_cast<int16_t>(v & 0xFFFF);
  dy = static_cast<int16_t>(v >> 16);
}

void QVDistortionOffscreen::SetDistortPixelRangeCheck(int dx, int dy) {
  unsigned char *p = m_image->GetCurrentAddress();
  if (!p) return;
  dx = std::clamp(dx, -32768, 32767);
  dy = std::clamp(dy, -32768, 32767);
  // The casts to 16 bits keep a negative dx out of dy's half: (-2, 3) packs to 0x0003FFFE.
  // Clamping comes first, because 40000 would otherwise wrap to -25536.
  const uint32_t v = uint32_t(uint16_t(dx)) | uint32_t(uint16_t(dy)) << 16;
  std::memcpy(p, &v, 4);
}

void QVDistortionOffscreen::MergeCopy(int x, int y, int w, int h, QVDistortionOffscreen *source, int sx, int sy) {
  UCVOffscreen *src = source->GetImage();
  UCVOffscreenAutoLock dl(m_image, 1), sl(src, 0);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int tx = x + i, ty = y + j, fx = sx + i, fy = sy + j;
      if (tx < 0 || ty < 0 || tx >= m_image->GetWidth() || ty >= m_image->GetHeight()) continue;
      src->MoveCursor(fx, fy);
      int16_t ax, ay;
      source->GetDistortPixel(ax, ay);
      // A zero pair adds nothing, so the target pixel is not visited.
      if (!ax && !ay) continue;
      m_image->MoveCursor(tx, ty);
      int16_t bx, by;
      GetDistortPixel(bx, by);
      // The sum is formed in int, so 30000 + 10000 reaches the clamp as 40000 and is stored as
      // 32767.
      SetDistortPixelRangeCheck(bx + ax, by + ay);
    }
}
