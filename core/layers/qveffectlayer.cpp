#include "core/layers/qveffectlayer.h"

#include <algorithm>
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvdisplaykernels.h"

namespace {
const QVLayerMaker kMask = qvRegisterLayerClass(QVKIND_MASK, qvMakeLayer<QVMaskLayer>);
const QVLayerMaker kReverse = qvRegisterLayerClass(QVKIND_REVERSE, qvMakeLayer<QVReverseLayer>);

// The 2-bit image's colours.
constexpr unsigned char kTransparent2 = 0, kBlack2 = 3, kWhite2 = 2;
}  // namespace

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

void QVEffectLayer::Create(int width, int height, int bitCount, double resolution, UCString name) {
  SetName(name);
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bitCount),
                                                                UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(UC_ERR_PARAMETER);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  image->SetOffset(UCPoint(0, 0));
  QVLayer::Destroy();
  SetOffscreenImage(image.release());
  SetResolution(resolution);
  SetWidth(width);
  SetHeight(height);
  SetBitCount(bitCount);
  SetExtentOff(UCRect(0, 0, width, height));
}

uint32_t QVEffectLayer::EffectColor() const {
  const uint32_t low = IsColorize() == 1 ? (GetMainColor() & 0xFFFFFF) : 0;
  const uint32_t high = GetUseMainColor() ? static_cast<uint32_t>((GetTransparency() - 1) & 0xFF) : 0;
  return low | (high << 24);
}

void QVEffectLayer::Render(UCVOffscreen *dst, QVPageView *, const _RENDERLAYERINFO &info) {
  if (!IsVisibility()) return;
  UCVOffscreen *image = GetOffscreenImage();
  if (!image || image->GetBitCount() != 1) return;
  _RENDERLAYERINFO clipped = info;
  if (!ClipArea(clipped, dst->GetResolution())) return;
  const double pageOffsetRes = GetDocumentOffsetResolution();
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
    if (scale == 0)
      RenderKernel100(dst, clipped, offset);
    else
      RenderGeneral(dst, clipped, offset);
  }
}

void QVEffectLayer::RenderKernel100(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset) {
  UCVOffscreen *src = GetOffscreenImage();
  const uint32_t colour = EffectColor();
  UCRect area = info.targetRect;
  area.OffsetRect(-offset.x, -offset.y);
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  const bool rgb = dst->GetBitCount() == 32;
  const int ds = dst->GetBlockRowBytes(), ss = src->GetBlockRowBytes();
  UCBlockGetter pieces(src, area, 1);
  UCRect p;
  while (pieces.GetNextBlock(p)) {
    if (!src->GetBlockExist(p.left, p.top) || !dst->GetBlockExist(p.left + offset.x, p.top + offset.y)) continue;
    src->MoveCursor(p.left, p.top);
    const unsigned char *s = src->GetCurrentAddress();
    dst->MoveCursor(p.left + offset.x, p.top + offset.y);
    unsigned char *d = dst->GetCurrentAddress();
    if (!s || !d) continue;
    const RECT *r = p;
    if (IsReverse())
      rgb ? RenderRGB100_Reverse(r, d, s, ds, ss, colour) : RenderGRAY100_Reverse(r, d, s, ds, ss, colour);
    else
      rgb ? RenderRGB100_Mask(r, d, s, ds, ss, colour) : RenderGRAY100_Mask(r, d, s, ds, ss, colour);
  }
}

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
      if (sx < 0 || sx >= src->GetWidth() || !src->GetBlockExist(sx, sy)) continue;
      src->MoveCursor(sx, sy);
      const int v = src->Get1BitColor() ? 255 : 0;
      if (((v * opacity) >> 8) <= 0) continue;
      dst->MoveCursor(x, y);
      const unsigned char c = dst->Get2BitColor();
      if (IsReverse())
        dst->Set2BitColor(c == kBlack2 ? kWhite2 : kBlack2);
      else if (c != kTransparent2)
        dst->Set2BitColor(kTransparent2);
    }
  }
}

void QVEffectLayer::RenderGeneral(UCVOffscreen *dst, const _RENDERLAYERINFO &info, const UCPoint &offset) {
  UCVOffscreen *src = GetOffscreenImage();
  const double s = GetResolution() / dst->GetResolution();
  const UCRect &t = info.targetRect;
  const UCRect srcRect(static_cast<int>(t.left * s) - offset.x, static_cast<int>(t.top * s) - offset.y,
                       static_cast<int>((t.right - 1) * s) - offset.x + 1,
                       static_cast<int>((t.bottom - 1) * s) - offset.y + 1);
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
  const int c = s > 0 ? static_cast<int>(s + 0.5 + 2) : 2;
  UCRect range(static_cast<int>((used.left - c + offset.x) / s), static_cast<int>((used.top - c + offset.y) / s),
               static_cast<int>((used.right + c + offset.x) / s), static_cast<int>((used.bottom + c + offset.y) / s));
  range.left = std::max({range.left, t.left, 0});
  range.top = std::max({range.top, t.top, 0});
  range.right = std::min({range.right, t.right, dst->GetWidth()});
  range.bottom = std::min({range.bottom, t.bottom, dst->GetHeight()});
  const int f = std::max(2, static_cast<int>(s + 1));
  const int opacity = GetTransparency();
  const int bits = dst->GetBitCount();
  const bool reverse = IsReverse();
  UCVOffscreenAutoLock dstLock(dst, 1), srcLock(src, 0);
  auto drawn = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= src->GetWidth() || y >= src->GetHeight() || !src->GetBlockExist(x, y)) return 0;
    src->MoveCursor(x, y);
    return src->Get1BitColor() ? 1 : 0;
  };
  for (int y = range.top; y < range.bottom; ++y) {
    const int sy = static_cast<int>(y * s - offset.y);
    if (sy >= src->GetHeight()) break;
    if (sy < 0) continue;
    for (int x = range.left; x < range.right; ++x) {
      const int sx = static_cast<int>(x * s - offset.x);
      if (sx >= src->GetWidth()) break;
      if (sx < 0) continue;
      int count = 0;
      for (int wy = 0; wy < f; ++wy)
        for (int wx = 0; wx < f; ++wx) count += drawn(sx + wx, sy + wy);
      if (count <= 0) continue;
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
          a = static_cast<unsigned char>((255 - n) * a / 255);
        }
      }
    }
  }
}

void QVMaskLayer::Render(UCVOffscreen *dst, QVPageView *view, const _RENDERLAYERINFO &info) {
  if ((info.renderFlags & QVRENDER_MASK_AS_IMAGE) || m_renderAsImage == 1) {
    QVBitmapLayer::Render(dst, view, info);
    return;
  }
  QVLockLayerSettings lock(this, 0, 0, 0);
  SetTransparency(256);
  QVEffectLayer::Render(dst, view, info);
}
