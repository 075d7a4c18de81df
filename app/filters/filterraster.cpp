#include "app/filters/filterraster.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "app/view/filtersmartdraw.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

namespace {
int32_t g_productDiv255[2 * kProductDiv255Limit + 1];
std::once_flag g_productDiv255Once;
}  // namespace

void ReadRow8(UCVOffscreen *image, int x, int y, int width, unsigned char *out) {
  for (int i = 0; i < width;) {
    int n = 0;
    const unsigned char *p = image->GetSpan(x + i, y, n);
    if (n <= 0) {
      std::fill(out + i, out + width, 0);
      return;
    }
    n = std::min(n, width - i);
    if (p)
      std::copy(p, p + n, out + i);
    else
      std::fill(out + i, out + i + n, 0);
    i += n;
  }
}

void WriteRow8(UCVOffscreen *image, int x, int y, int width, const unsigned char *from) {
  for (int i = 0; i < width;) {
    int n = 0;
    unsigned char *p = image->GetSpan(x + i, y, n);
    if (n <= 0 || !p) return;
    n = std::min(n, width - i);
    std::copy(from + i, from + i + n, p);
    i += n;
  }
}

void InitProductDiv255() {
  std::call_once(g_productDiv255Once, [] {
    for (int p = -kProductDiv255Limit; p <= kProductDiv255Limit; ++p) g_productDiv255[p + kProductDiv255Limit] = p / 255;
  });
}

const int32_t *ProductDiv255Table() { return g_productDiv255 + kProductDiv255Limit; }

void CubicWeights(double u, int32_t weights[4]) {
  const double one = 1 << 20;
  const double w[4] = {-(u - 1) * (u - 2) * (u - 3) / 6, u * (u - 2) * (u - 3) / 2, -u * (u - 1) * (u - 3) / 2,
                       u * (u - 1) * (u - 2) / 6};
  for (int k = 0; k < 4; ++k) weights[k] = static_cast<int32_t>(std::floor(w[k] * one + 0.5));
}

void ResampleRowsCubic(UCVOffscreen *destination, int dx, int dy, int dw, UCVOffscreen *source, int sx, int sy, int sw,
                       int h) {
  if (!destination || !source || dw < 1 || sw < 1 || h < 1) return;
  const double s = dw > 1 ? double(sw - 1) / double(dw - 1) : 0.0;
  std::vector<int32_t> taps(static_cast<size_t>(dw) * 4), weights(static_cast<size_t>(dw) * 4);
  for (int i = 0; i < dw; ++i) {
    const double u = i * s;
    const int m = static_cast<int>(std::floor(u));
    CubicWeights(u - m + 1, &weights[size_t(i) * 4]);
    for (int k = 0; k < 4; ++k) taps[size_t(i) * 4 + k] = std::clamp(m - 1 + k, 0, sw - 1);
  }
  UCVOffscreenAutoLock in(source, 0), out(destination, 1);
  std::vector<unsigned char> row(static_cast<size_t>(sw)), result(static_cast<size_t>(dw));
  for (int k = 0; k < h; ++k) {
    ReadRow8(source, sx, sy + k, sw, row.data());
    for (int i = 0; i < dw; ++i) {
      const int32_t *w = &weights[size_t(i) * 4];
      const int32_t *t = &taps[size_t(i) * 4];
      int64_t sum = 1 << 19;
      for (int j = 0; j < 4; ++j) sum += int64_t(w[j]) * row[size_t(t[j])];
      result[size_t(i)] = static_cast<unsigned char>(std::clamp<int64_t>(sum, 0, 0xFF00000) >> 20);
    }
    WriteRow8(destination, dx, dy + k, dw, result.data());
  }
}

void TakeSelection(const CFilterSmartDraw &filter, QVLayer *layer, UCRect &work, UCVOffscreen *&mask, int32_t &owned,
                   int rectangularToo) {
  CPageDocHandler *handler = filter.GetDocHandler();
  if (!handler) return;
  CSelectArea *area = handler->GetSelectArea();
  area->GetLayerRect(work, layer);
  const uint32_t state = area->GetState();
  if (state == SELECTAREA_SHAPE || (rectangularToo && state == SELECTAREA_RECT)) {
    int took = 0;
    mask = area->GetMaskForLayer(&took, layer);
    owned = took;
  }
}
