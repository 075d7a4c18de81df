// Laying a render cache block onto the page cache.
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/render/qvrender.h"

namespace {

// One row of source-over in the page-cache convention; bpp 4 (blue, green, red, coverage) or 2
// (coverage, gray).
template <int kBpp>
void ResolveRow(unsigned char *d, unsigned char *s, int width, bool keep) {
  // Byte offsets within a pixel: coverage comes last in the four-byte form and first in the
  // two-byte form.
  constexpr int kCov = kBpp == 4 ? 3 : 0, kFirst = kBpp == 4 ? 0 : 1, kChannels = kBpp == 4 ? 3 : 1;
  for (int x = 0; x < width; ++x, d += kBpp, s += kBpp) {
    const unsigned sa = s[kCov];
    if (sa == 0) continue;
    if (sa == 255) {
      for (int i = 0; i < kChannels; ++i) d[kFirst + i] = s[kFirst + i];
      if (!keep) d[kCov] = 255;
      continue;
    }
    for (int i = 0; i < kChannels; ++i) {
      // Takes the white back out of a colour that was composed over it. With coverage 128 a byte
      // of 127 gives 255 - 128 * 255 / 128 = 0, while 100 would fall below zero and is held at 0.
      double plain = 255.0 - (255.0 - s[kFirst + i]) * 255.0 / sa;
      const unsigned x0 = plain < 0 ? 0u : static_cast<unsigned>(plain);
      // The plain colour is also written back, so a source block cannot be laid on twice with the
      // same result.
      s[kFirst + i] = static_cast<unsigned char>(x0);
      d[kFirst + i] = static_cast<unsigned char>((x0 * sa + d[kFirst + i] * (255 - sa)) / 255);
    }
    if (!keep) d[kCov] = static_cast<unsigned char>((d[kCov] * (255 - sa) + 255 * sa) / 255);
  }
}

}  // namespace

// The rectangle must lie within one block, because rows are reached by stepping from a single
// address. Other depths than 32 and 16 bits, or two that differ, leave the destination as it was.
void QVRender::EffectCacheResolve(UCVOffscreen *destination, UCVOffscreen *source, UCRect rect, int keepCoverage) {
  if (!destination || !source || rect.IsRectEmpty()) return;
  const int bits = destination->GetBitCount();
  if ((bits != 32 && bits != 16) || source->GetBitCount() != bits) return;
  UCVOffscreenAutoLock dstLock(destination, 1);
  UCVOffscreenAutoLock srcLock(source, 0);
  source->MoveCursor(rect.left, rect.top);
  unsigned char *s = source->GetCurrentAddress();
  if (!s) return;
  const int dstRow = destination->GetBlockRowBytes(), srcRow = source->GetBlockRowBytes();
  const int height = rect.Height(), width = rect.Width();
  if (!destination->GetBlockExist(rect.left, rect.top)) {
    // Checked before the write cursor arrives, which would make the block.
    if (keepCoverage) return;
    destination->MoveCursor(rect.left, rect.top);
    unsigned char *d = destination->GetCurrentAddress();
    if (!d) return;
    // A full-width, aligned rectangle with equal row sizes is contiguous in both images, so one
    // copy covers all its rows.
    if (width == UCVOffscreen::kBlockSize && (rect.left & (UCVOffscreen::kBlockSize - 1)) == 0 && dstRow == srcRow) {
      std::memcpy(d, s, static_cast<size_t>(dstRow) * height);
      return;
    }
    const size_t rowBytes = static_cast<size_t>(width) * bits / 8;
    for (int y = 0; y < height; ++y, d += dstRow, s += srcRow) std::memcpy(d, s, rowBytes);
    return;
  }
  destination->MoveCursor(rect.left, rect.top);
  unsigned char *d = destination->GetCurrentAddress();
  if (!d) return;
  for (int y = 0; y < height; ++y, d += dstRow, s += srcRow) {
    if (bits == 32)
      ResolveRow<4>(d, s, width, keepCoverage != 0);
    else
      ResolveRow<2>(d, s, width, keepCoverage != 0);
  }
}
