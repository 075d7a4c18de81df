/*
 * Draws layers that alter the pixels already in the target instead of adding their own: one kind
 * erases them, the other inverts them. QVEffectLayer::Render clips the area, turns the layer's
 * offset into source pixels and picks one of three routines by target depth and zoom. RenderKernel
 * hands whole block pieces to the display kernels, while RenderEqual2Bit and RenderGeneral work
 * pixel by pixel. IsReverse, which reads the type set in the subclass constructors, decides the
 * effect in all three. The mask layer's own Render first forces full opacity, or draws the layer
 * as a plain bitmap.
 */
#include "core/layers/qveffectlayer.h"

#include <algorithm>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvdisplaykernels.h"

namespace {
// These constants exist for their initialisers, which register a maker for each kind during static
// initialisation.
const QVLayerMaker kMask = qvRegisterLayerClass(QVKIND_MASK, qvMakeLayer<QVMaskLayer>);
const QVLayerMaker kReverse = qvRegisterLayerClass(QVKIND_REVERSE, qvMakeLayer<QVReverseLayer>);

// The 2-bit image's colours.
constexpr unsigned char kTransparent2 = 0, kBlack2 = 3, kWhite2 = 2;
}  // namespace

// Leaves the layer type to the subclass constructors. The bit count stays 0 until Create supplies
// an image.
QVEffectLayer::QVEffectLayer() {
  SetDrawable(1);
  SetVisibility(1);
  SetModifiable(1);
  m_canLock = 1;
  m_haveThumbnail = 1;
  SetPrintability(0);
  SetBitCount(0);
  m_canColorize = 0;
  m_haveSetting = 0;
}

QVEffectLayer::~QVEffectLayer() { QVFolderLayer::Destroy(); }

QVMaskLayer::QVMaskLayer() {
  SetLayerType(QVKIND_MASK);
  SetCommonLayer(0);
}

QVReverseLayer::QVReverseLayer() { SetLayerType(QVKIND_REVERSE); }

// Any bit count is passed on, but Render draws nothing unless the image has 1 bit per pixel.
void QVEffectLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  ReplaceImage(width, height, bitCount, resolution, name, UCPoint(0, 0));
}

// Packs colour and opacity into the one argument the kernels take. Opacity runs up to 256, so 1 is
// subtracted to fit a byte: 256 gives 0xFF, 128 gives 0x7F. With the main colour unused the high
// byte is 0.
uint32_t QVEffectLayer::EffectColor() const {
  const uint32_t low = IsColorize() == 1 ? (GetMainColor() & 0xFFFFFF) : 0;
  const uint32_t high = GetUseMainColor() ? static_cast<uint32_t>((GetTransparency() - 1) & 0xFF) : 0;
  return low | (high << 24);
}

// Target depths other than 2, 16 and 32 bits are left untouched. Clipping works on a copy because
// info is the caller's.
void QVEffectLayer::Render(UCVOffscreen *dst, QVPageView *, const _RENDERLAYERINFO &info) {
  if (!IsVisibility()) return;
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || image->GetBitCount() != 1) return;
  _RENDERLAYERINFO clipped = info;
  if (!ClipArea(clipped, dst->GetResolution())) return;
  if ((info.renderFlags & QVRENDER_OUTPUT) && IsReverse()) {
    // Reverse layers belong to the finish: output without it leaves them out.
    const QVMain *main = QVMain::GetMain();
    const QVOutputDetails *details = nullptr;
    if (main && (info.renderFlags & QVRENDER_PRINT))
      details = main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
    else if (main)
      details = main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
    // Without settings to consult, details stays null and the reverse layer is drawn.
    if (details && !details->m_finish) return;
  }
  const double pageOffsetRes = GetDocumentOffsetResolution();
  // The layer's offset and the origin are in document offset units; this converts their difference
  // to pixels of the layer's own image, dropping the fraction.
  const UCPoint offset(static_cast<int>((GetOffset().x - info.origin.x) * GetResolution() / pageOffsetRes),
                       static_cast<int>((GetOffset().y - info.origin.y) * GetResolution() / pageOffsetRes));
  const int bits = dst->GetBitCount();
  const int scale = GetScaleType(dst->GetResolution(), GetResolution());
  if (bits == 2) {
    if (scale == 0)
      RenderEqual2Bit(dst, clipped, offset);
    else
      RenderGeneral(dst, clipped, offset);
  } else if (bits == 16 || bits == 32) {
    // The limits match the kernel tables: kKernels has entries for reductions 0 to 5, and
    // enlargements go up to 8 times. Every other ratio is sampled by RenderGeneral.
    if (scale >= -5 && scale <= 3)
      RenderKernel(dst, clipped, offset, scale);
    else
      RenderGeneral(dst, clipped, offset);
  }
}

namespace {

using EffectKernel = void (*)(const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t);
using EffectKernelX00 = void (*)(const RECT *, unsigned char *, const unsigned char *, int32_t, int32_t, uint32_t,
                                 int32_t, int32_t);

// By reduction step (0: 1:1, then 2 to 32 times finer sources): [reverse][rgb].
const EffectKernel kKernels[6][2][2] = {
    {{RenderGRAY100_Mask, RenderRGB100_Mask}, {RenderGRAY100_Reverse, RenderRGB100_Reverse}},
    {{RenderGRAY050_Mask, RenderRGB050_Mask}, {RenderGRAY050_Reverse, RenderRGB050_Reverse}},
    {{RenderGRAY025_Mask, RenderRGB025_Mask}, {RenderGRAY025_Reverse, RenderRGB025_Reverse}},
    {{RenderGRAY012_5_Mask, RenderRGB012_5_Mask}, {RenderGRAY012_5_Reverse, RenderRGB012_5_Reverse}},
    {{RenderGRAY006_25_Mask, RenderRGB006_25_Mask}, {RenderGRAY006_25_Reverse, RenderRGB006_25_Reverse}},
    {{RenderGRAY003_125_Mask, RenderRGB003_125_Mask}, {RenderGRAY003_125_Reverse, RenderRGB003_125_Reverse}},
};
// Indexed [reverse][rgb] like the table above. One entry serves every enlargement because the
// factor is passed as an argument.
const EffectKernelX00 kKernelsX00[2][2] = {{RenderGRAYX00_Mask, RenderRGBX00_Mask},
                                           {RenderGRAYX00_Reverse, RenderRGBX00_Reverse}};

// Rounds toward minus infinity, where plain division would round toward zero: FloorDiv(-3, 2) is
// -2, not -1. The divisor must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Maps the target rectangle back to source pixels, walks that area in pieces, and maps each piece
// forward again to find where the kernel writes.
void QVEffectLayer::RenderKernel(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset, int scale) {
  UCVOffscreen *src = GetOffscreenImage();
  const uint32_t colour = EffectColor();
  const UCRect &t = info.targetRect;
  const bool rgb = dst->GetBitCount() == 32;
  const int reverse = IsReverse() ? 1 : 0;
  UCRect area;
  int f = 1, k = 0;
  if (scale > 0) {
    f = 1 << scale;
    // Left and top round down and right and bottom round up, so partly visible source pixels are
    // included. With f = 2 and no offset, target columns 3 to 5 (exclusive) need source columns 1
    // to 3.
    area = UCRect(FloorDiv(t.left - f * offset.x, f), FloorDiv(t.top - f * offset.y, f),
                  FloorDiv(t.right + f - 1 - f * offset.x, f), FloorDiv(t.bottom + f - 1 - f * offset.y, f));
  } else {
    // The offset is shifted before use, so its low bits are dropped here and below alike. With k =
    // 1 and offset 5 the shifted offset is 2, and target column 10 starts at source column (10 -
    // 2) << 1 = 16.
    k = -scale;
    area = UCRect((t.left - (offset.x >> k)) << k, (t.top - (offset.y >> k)) << k, (t.right - (offset.x >> k)) << k,
                  (t.bottom - (offset.y >> k)) << k);
  }
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  const int ds = dst->GetBlockRowBytes(), ss = src->GetBlockRowBytes();
  UCBlockGetter pieces(src, area, 1);
  UCRect p;
  while (pieces.GetNextBlock(p)) {
    if (!src->GetBlockExist(p.left, p.top)) continue;
    src->MoveCursor(p.left, p.top);
    const unsigned char *s = src->GetCurrentAddress();
    if (!s) continue;
    if (scale > 0) {
      // The enlarged piece can reach past the target rectangle because of the outward rounding, so
      // it is cut back. The source address still belongs to the piece's corner, which is why
      // p.left goes to the kernel too.
      UCRect r(f * (p.left + offset.x), f * (p.top + offset.y), f * (p.right + offset.x), f * (p.bottom + offset.y));
      if (!r.IntersectRect(&t) || !dst->GetBlockExist(r.left, r.top)) continue;
      dst->MoveCursor(r.left, r.top);
      if (unsigned char *d = dst->GetCurrentAddress()) kKernelsX00[reverse][rgb](r, d, s, ds, ss, colour, f, p.left);
      continue;
    }
    // Inverse of the mapping used for the area: source column 16 with k = 1 and offset 5 returns
    // to 8 + 2 = 10.
    const UCPoint at((p.left >> k) + (offset.x >> k), (p.top >> k) + (offset.y >> k));
    if (!dst->GetBlockExist(at.x, at.y)) continue;
    dst->MoveCursor(at.x, at.y);
    if (unsigned char *d = dst->GetCurrentAddress()) kKernels[k][reverse][rgb](p, d, s, ds, ss, colour);
  }
}

// Works at equal resolution, one source pixel for each target pixel. It reads the opacity directly
// and not through EffectColor, so the main colour switch has no influence here.
void QVEffectLayer::RenderEqual2Bit(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset) {
  UCVOffscreen *src = GetOffscreenImage();
  const int opacity = GetTransparency();
  const UCRect &t = info.targetRect;
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  for (int y = t.top; y < t.bottom; ++y) {
    const int sy = y - offset.y;
    if (sy < 0 || sy >= src->GetHeight()) continue;
    for (int x = t.left; x < t.right; ++x) {
      const int sx = x - offset.x;
      // The bounds tests come first, so the block lookup only sees coordinates inside the image.
      if (sx < 0 || sx >= src->GetWidth() || !src->GetBlockExist(sx, sy)) continue;
      src->MoveCursor(sx, sy);
      const int v = src->Get1BitColor() ? 255 : 0;
      // Two bits cannot hold a partial effect, so opacity is only a threshold: at 1, 255 >> 8 is 0
      // and the pixel is skipped; at 2, 510 >> 8 is 1 and it gets the full effect.
      if (((v * opacity) >> 8) <= 0) continue;
      dst->MoveCursor(x, y);
      const unsigned char c = dst->Get2BitColor();
      // Black becomes white and everything else, transparent included, becomes black.
      if (IsReverse())
        dst->Set2BitColor(c == kBlack2 ? kWhite2 : kBlack2);
      else if (c != kTransparent2)
        dst->Set2BitColor(kTransparent2);
    }
  }
}

// Handles any ratio by counting the set source pixels in an f by f window for each target pixel
// and using their share as the strength of the effect.
void QVEffectLayer::RenderGeneral(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset) {
  UCVOffscreen *src = GetOffscreenImage();
  // Source pixels per target pixel, so 1.5 for a 900 dpi layer on a 600 dpi target.
  const double s = GetResolution() / dst->GetResolution();
  const UCRect &t = info.targetRect;
  const UCRect srcRect(static_cast<int>(t.left * s) - offset.x, static_cast<int>(t.top * s) - offset.y,
                       static_cast<int>((t.right - 1) * s) - offset.x + 1,
                       static_cast<int>((t.bottom - 1) * s) - offset.y + 1);
  // Union of the pieces whose blocks exist. It limits the slow pixel loop to where the mask can
  // have set pixels.
  UCRect used;
  {
    UCBlockGetter pieces(src, srcRect, 1);
    UCRect p;
    while (pieces.GetNextBlock(p)) {
      if (!src->GetBlockExist(p.left, p.top)) continue;
      if (used.IsRectEmpty()) {
        used = p;
      } else {
        used.left = std::min(used.left, p.left);
        used.top = std::min(used.top, p.top);
        used.right = std::max(used.right, p.right);
        used.bottom = std::max(used.bottom, p.bottom);
      }
    }
  }
  if (used.IsRectEmpty()) return;
  // Margin in source pixels, so that windows starting just outside the used area still count: s =
  // 1.5 gives 4.
  const int c = s > 0 ? static_cast<int>(s + 0.5 + 2) : 2;
  UCRect range(static_cast<int>((used.left - c + offset.x) / s), static_cast<int>((used.top - c + offset.y) / s),
               static_cast<int>((used.right + c + offset.x) / s), static_cast<int>((used.bottom + c + offset.y) / s));
  range.left = std::max({range.left, t.left, 0});
  range.top = std::max({range.top, t.top, 0});
  range.right = std::min({range.right, t.right, dst->GetWidth()});
  range.bottom = std::min({range.bottom, t.bottom, dst->GetHeight()});
  // Window side, at least 2 even when the layer is enlarged: s = 1.5 gives 2, s = 3 gives 4.
  const int f = std::max(2, static_cast<int>(s + 1));
  const int opacity = GetTransparency();
  const int bits = dst->GetBitCount();
  const bool reverse = IsReverse();
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  // A 1-bit mask is read straight from its blocks, held while a destination row is drawn.
  UCVOffscreenBlockPins pins(src);
  const bool oneBit = src->GetBitCount() == 1;
  auto drawn = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= src->GetWidth() || y >= src->GetHeight() || !src->GetBlockExist(x, y)) return 0;
    src->MoveCursor(x, y);
    return src->Get1BitColor() ? 1 : 0;
  };
  // The drawn pixels of row y from x to x + n.
  auto drawnIn = [&](int x, int y, int n) {
    if (!oneBit) {
      int count = 0;
      for (int i = 0; i < n; ++i) count += drawn(x + i, y);
      return count;
    }
    if (y < 0 || y >= src->GetHeight()) return 0;
    // Local, and unrelated to the registration constant of the same name. The bit arithmetic below
    // needs a block size that is a power of two.
    constexpr int kMask = UCVOffscreen::kBlockSize - 1;
    const int end = std::min(x + n, src->GetWidth());
    int count = 0;
    for (x = std::max(x, 0); x < end;) {
      const int blockEnd = std::min(end, (x | kMask) + 1);
      // A missing block yields no address and counts as empty. Bits are stored leftmost first: d =
      // 10 is byte 1, shifted right by 5.
      if (const unsigned char *row = pins.Address(x & ~kMask, y))
        for (int d = x & kMask, last = (blockEnd - 1) & kMask; d <= last; ++d) count += (row[d >> 3] >> (7 - (d & 7))) & 1;
      x = blockEnd;
    }
    return count;
  };
  struct RowEnd {
    UCVOffscreenBlockPins &pins;
    ~RowEnd() { pins.Release(); }
  };
  for (int y = range.top; y < range.bottom; ++y) {
    // Its destructor releases the pinned blocks on every way out of the row, including the break
    // and continue below.
    const RowEnd rowEnd{pins};
    const int sy = static_cast<int>(y * s - offset.y);
    // sy grows with y, so no later row can come back inside the image.
    if (sy >= src->GetHeight()) break;
    if (sy < 0) continue;
    for (int x = range.left; x < range.right; ++x) {
      const int sx = static_cast<int>(x * s - offset.x);
      if (sx >= src->GetWidth()) break;
      if (sx < 0) continue;
      int count = 0;
      for (int wy = 0; wy < f; ++wy) count += drawnIn(sx, sy + wy, f);
      if (count <= 0) continue;
      // Strength from 0 to 255 for opacities up to 256: with f = 2 and opacity 256, four set
      // pixels give 255 and one gives 63.
      const int n = opacity * count / (f * f) - 1;
      if (n <= 0) continue;
      dst->MoveCursor(x, y);
      unsigned char *p = dst->GetCurrentAddress();
      if (bits == 2) {
        const unsigned char v = dst->Get2BitColor();
        if (reverse)
          dst->Set2BitColor(v == kBlack2 ? kWhite2 : kBlack2);
        else if (v != kTransparent2)
          dst->Set2BitColor(kTransparent2);
        continue;
      }
      if (!p) continue;
      // Full strength is an exact inversion. Below that the result is centred on 128 with its
      // contrast scaled by n: at n = 63, 0 becomes 159 and 255 becomes 97.
      const auto invert = [&](unsigned char &v) {
        v = n >= 255 ? static_cast<unsigned char>(255 - v)
                     : static_cast<unsigned char>(std::min(255, 128 + (127 - v) * n / 255));
      };
      if (bits == 16) {  // coverage, value
        unsigned char &a = p[0], &v = p[1];
        if (reverse) {
          if (a < 255) a = static_cast<unsigned char>(255 - (((255 - n) * (255 - a)) >> 8));
          invert(v);
        } else if (n >= 255) {
          a = 0;
          v = 255;
        } else {
          a = static_cast<unsigned char>((255 - n) * a / 255);
        }
      } else {  // blue, green, red, coverage
        unsigned char &a = p[3];
        if (reverse) {
          // A pixel with no coverage has no meaningful colour, so it is treated as white; at full
          // strength the inversion then leaves opaque black.
          if (a == 0) {
            p[0] = p[1] = p[2] = 255;
            a = static_cast<unsigned char>(std::min(n, 255));
          } else if (a < 255) {
            a = n == 255 ? 255 : static_cast<unsigned char>(255 - (255 - n) * (255 - a) / 255);
          }
          for (int k = 0; k < 3; ++k) invert(p[k]);
        } else if (n >= 255) {
          a = 0;
          p[0] = p[1] = p[2] = 255;
        } else {
          // Partial erasing lowers coverage and keeps the colour: n = 63 takes 255 down to 192.
          a = static_cast<unsigned char>((255 - n) * a / 255);
        }
      }
    }
  }
}

// The view may be null, in which case the mask counts as neither current nor hidden by the view
// mode. Mode bit 0x100 overrides every reason to draw it as an image.
void QVMaskLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  const bool overlaysOff = view && (view->GetViewMode() & 0x100);
  // The mask being edited shows its own pixels.
  const bool current = !overlaysOff && view && view->GetCurrentLayer() == this;
  if (!overlaysOff && (current || (info.renderFlags & QVRENDER_MASK_AS_IMAGE) || m_renderAsImage == 1)) {
    QVBitmapLayer::Render(dst, view, info);
    return;
  }
  // Must precede the opacity change: the lock puts the layer's own settings back when it goes out
  // of scope, so the forced 256 lasts for this draw only.
  QVLockLayerSettings lock(this, 0, 0, 0);
  SetTransparency(256);
  QVEffectLayer::Render(dst, view, info);
}
