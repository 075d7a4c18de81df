/*
 * Holds the one rasterizer state that the whole renderer shares and manages its pixel and depth
 * memory. The calls build on each other: RasterInit sets defaults, RasterSetDepth picks the pixel
 * size, RasterCreateTarget allocates with it, RasterClear fills, and RasterFreeTarget gives the
 * memory back. Colour is kept as one packed value, from which the 8-bit and 16-bit forms are
 * derived ahead of drawing.
 */
#include <cmath>
#include <cstring>

#include "app/3d/raster.h"

namespace {

// The address matters as well as the content: the triangle code compares texture pointers with it
// to skip texturing.
const uint8_t kBuiltinTexel[4] = {0xff, 0xff, 0xff, 0xff};

// Rounds each row up to whole 32-bit words, as Windows bitmaps require: 24 bits by 5 pixels is 120
// bits, so 16 bytes rather than 15.
int32_t RowPitch(int32_t bits, int32_t width) { return ((bits * width + 31) / 32) * 4; }

void UpdatePixelValues(RasterState &s) {
  // The low colour byte is the palette index. At other depths value8 keeps its last value, so
  // RasterCreateTarget calls this again once the depth is settled.
  if (s.bits == 8) s.value8 = static_cast<uint8_t>(s.color);
  s.value16 = RasterPack565(s.color & 0xff, (s.color >> 8) & 0xff, (s.color >> 16) & 0xff);
}

void Release(HGLOBAL &handle) {
  if (handle != nullptr) GlobalFree(handle);
  handle = nullptr;
}

}  // namespace

RasterState &RasterGetState() {
  static RasterState *state = new RasterState();
  return *state;
}

const uint8_t *RasterBuiltinTexel() { return kBuiltinTexel; }

uint16_t RasterPack565(uint32_t blue, uint32_t green, uint32_t red) {
  // Keeps the top 5, 6 and 5 bits: blue 0xff, green 0x80, red 0x10 give 0x141f. Arguments must not
  // exceed 255, or they spill into the neighbouring field.
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

void RasterInit() {
  RasterState &s = RasterGetState();
  std::memset(&s.header, 0, sizeof s.header);
  // Handles are dropped here, not freed, so an existing target must go through RasterFreeTarget
  // first.
  s.pixelHandle = nullptr;
  s.pixels = nullptr;
  s.depthHandle = nullptr;
  s.depth = nullptr;
  s.color = 0xff000000u;
  s.value8 = 0;
  s.value16 = 0;
  s.depthBufferOn = 1;
  s.depthTestOn = 1;
  s.blendOn = 0;
  s.bits = 24;
  s.clearDepth = 1.0f;
  s.width = s.height = 0;
  s.lastColumn = s.lastRow = -1;
  s.pitch = 0;
  s.depthActive = 1;
  s.texture = kBuiltinTexel;
  s.textureWidth = s.textureHeight = 1;
  s.texturePitch = 4;
  s.texelTable = nullptr;
}

int RasterSetDepth(int32_t bits) {
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  // Takes effect at the next RasterCreateTarget; a live target keeps the pitch and header it was
  // made with.
  RasterGetState().bits = bits;
  return 1;
}

int RasterCreateTarget(int32_t width, int32_t height) {
  RasterState &s = RasterGetState();
  s.pixelHandle = nullptr;
  s.pixels = nullptr;
  s.depthHandle = nullptr;
  s.depth = nullptr;
  if (width < 1 || height < 1 || width > RASTER_MAX_WIDTH || height > RASTER_MAX_HEIGHT) return 0;
  const int32_t pitch = RowPitch(s.bits, width);
  HGLOBAL pixels = GlobalAlloc(GMEM_SHARE, size_t(pitch) * size_t(height));
  HGLOBAL depth = nullptr;
  if (pixels != nullptr && s.depthBufferOn) {
    depth = GlobalAlloc(GMEM_SHARE, size_t(width) * size_t(height) * sizeof(float));
    // Giving the pixels back here lets the single test below report either allocation failing.
    if (depth == nullptr) Release(pixels);
  }
  if (pixels == nullptr) return 0;

  std::memset(&s.header, 0, sizeof s.header);
  BITMAPINFOHEADER &h = s.header.bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  // A negative height marks the bitmap as top-down, so row 0 comes first in memory.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(s.bits);
  h.biCompression = BI_RGB;
  if (s.bits == 8) {
    for (int i = 0; i < 256; ++i) {
      const BYTE grey = static_cast<BYTE>(i);
      s.header.bmiColors[i] = {grey, grey, grey, 0};
    }
  }
  s.width = width;
  s.height = height;
  s.lastColumn = width - 1;
  s.lastRow = height - 1;
  s.pitch = pitch;
  s.pixelHandle = pixels;
  s.pixels = static_cast<uint8_t *>(GlobalLock(pixels));
  s.depthHandle = depth;
  s.depth = depth != nullptr ? static_cast<float *>(GlobalLock(depth)) : nullptr;
  // Without a depth buffer the test must stay off whatever depthTestOn says.
  s.depthActive = s.depthBufferOn ? s.depthTestOn : 0;
  UpdatePixelValues(s);
  return 1;
}

void RasterFreeTarget() {
  RasterState &s = RasterGetState();
  if (s.pixelHandle != nullptr) {
    GlobalUnlock(s.pixelHandle);
    Release(s.pixelHandle);
  }
  s.pixels = nullptr;
  if (s.depthHandle != nullptr) {
    GlobalUnlock(s.depthHandle);
    Release(s.depthHandle);
  }
  s.depth = nullptr;
}

int RasterGetBitmap(BITMAPINFO **header, uint8_t **pixels) {
  RasterState &s = RasterGetState();
  if (header != nullptr) *header = reinterpret_cast<BITMAPINFO *>(&s.header);
  if (pixels != nullptr) *pixels = s.pixels;
  return 1;
}

float *RasterGetDepthBuffer() { return RasterGetState().depth; }

void RasterSetColor(uint32_t packed) {
  RasterState &s = RasterGetState();
  s.color = packed;
  UpdatePixelValues(s);
}

void RasterSetColorRGBA(float red, float green, float blue, float alpha) {
  // Rounds to nearest, so 0.5 becomes 128. Nothing is clamped: inputs must lie in 0 to 1 or they
  // disturb other channels.
  const auto channel = [](float v) { return static_cast<uint32_t>(std::lround(static_cast<float>(v * 255.0f))); };
  RasterSetColor(channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue));
}

void RasterClear() {
  RasterState &s = RasterGetState();
  if (s.pixels == nullptr) return;
  const size_t rows = size_t(s.height);
  switch (s.bits) {
    case 8:
      std::memset(s.pixels, s.value8, size_t(s.pitch) * rows);
      break;
    case 16: {
      auto *p = reinterpret_cast<uint16_t *>(s.pixels);
      for (size_t i = 0, n = size_t(s.pitch / 2) * rows; i < n; ++i) p[i] = s.value16;
      break;
    }
    case 24: {
      const uint8_t b = uint8_t(s.color), g = uint8_t(s.color >> 8), r = uint8_t(s.color >> 16);
      for (size_t y = 0; y < rows; ++y) {
        // Rows are addressed through the pitch because three-byte pixels need not fill it; the
        // padding is left untouched.
        uint8_t *p = s.pixels + y * size_t(s.pitch);
        for (int32_t x = 0; x < s.width; ++x, p += 3) {
          p[0] = b;
          p[1] = g;
          p[2] = r;
        }
      }
      break;
    }
    default: {
      auto *p = reinterpret_cast<uint32_t *>(s.pixels);
      for (size_t i = 0, n = size_t(s.pitch / 4) * rows; i < n; ++i) p[i] = s.color;
      break;
    }
  }
  if (s.depthBufferOn && s.depth != nullptr)
    for (size_t i = 0, n = size_t(s.width) * rows; i < n; ++i) s.depth[i] = s.clearDepth;
}

void RasterSetTexture(const uint8_t *pixels, int32_t width, int32_t height, int32_t pitch, int32_t bits) {
  RasterState &s = RasterGetState();
  if (pixels == nullptr) {
    s.texture = kBuiltinTexel;
    s.textureWidth = s.textureHeight = 1;
    s.texturePitch = 4;
    s.textureBits = 32;
    return;
  }
  // Only the pointer is kept, so the caller's pixels must outlive their use for drawing.
  s.texture = pixels;
  s.textureWidth = width;
  s.textureHeight = height;
  s.texturePitch = pitch;
  s.textureBits = bits;
}

void RasterSetTexelTable(const uint8_t *table) { RasterGetState().texelTable = table; }
