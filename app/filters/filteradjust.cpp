#include "app/filters/filteradjust.h"

#include <algorithm>
#include <cstring>

#include "common/image/ucvoffscreen.h"
#include "core/layers/qvlayerfilterdata.h"

int CFilterContrast::Analyze(int32_t &outContrast, int32_t &outBrightness) {
  return FilterAnalyzeContrast(nullptr, nullptr, outContrast, outBrightness);
}

int FilterAnalyzeContrast(UCVOffscreen *, const UCRect *, int32_t &outContrast, int32_t &outBrightness) {
  outContrast = 0;
  outBrightness = 0;
  return 0;
}

void CFilterToneCurve::SetCurve(int32_t count, const int32_t (*from)[2], const UCLookUpTable &values) {
  pointCount = std::clamp(count, 0, 32);
  std::memset(points, 0, sizeof points);
  for (int i = 0; i < pointCount; ++i) {
    points[i][0] = from[i][0];
    points[i][1] = from[i][1];
  }
  table.Copy(values);
}

namespace {
inline int lum(int r, int g, int b) { return (r + 4 * g + 2 * b) / 7; }
}  // namespace

void FilterHistogram(UCVOffscreen *image, uint32_t counts[256], const UCRect *area) {
  std::fill(counts, counts + 256, 0u);
  if (!image) return;
  const int bits = image->GetBitCount();
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return;
  UCRect limit = image->GetRect();
  if (area) {
    const UCRect whole = limit;
    limit.IntersectRect(&whole, area);
  }
  if (limit.IsRectEmpty()) return;
  const int bytes = bits / 8;
  int across = 0, down = 0;
  const int blocks = image->GetBlockCount(&across, &down);
  image->Lock(limit.left, limit.top, 0);
  for (int index = 0; index < blocks; ++index) {
    if (!image->GetBlockExist(index)) continue;
    const UCRect block = image->GetBlockRect(index);
    UCRect r;
    r.IntersectRect(&block, &limit);
    if (r.IsRectEmpty()) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      int n = 0;
      const unsigned char *p = image->GetSpan(r.left, y, n);
      if (!p) continue;
      n = std::min(n, r.right - r.left);
      // The 8-bit layer keeps its ink, which is already 255 - gray.
      switch (bytes) {
        case 1:
          for (int i = 0; i < n; ++i) ++counts[p[i]];
          break;
        case 2:
          for (int i = 0; i < n; ++i, p += 2)
            if (p[0]) ++counts[255 - p[1]];
          break;
        case 3:
          for (int i = 0; i < n; ++i, p += 3) ++counts[255 - lum(p[2], p[1], p[0])];
          break;
        default:
          for (int i = 0; i < n; ++i, p += 4)
            if (p[3]) ++counts[255 - lum(p[2], p[1], p[0])];
          break;
      }
    }
  }
  image->Unlock();
}

void CLayerFilterApply::BuildTable(const QVLayerFilterData &record, UCLookUpTable &out) {
  out.Create(1);
  unsigned char *t = out.Get32BitTable();
  const int b = std::clamp(record.brightness, -100, 100), c = std::clamp(record.contrast, -100, 100);
  // Contrast turns around the middle gray; brightness shifts by up to the whole range.
  const double slope = c >= 0 ? 100.0 / std::max(1, 100 - c) : (100.0 + c) / 100.0;
  for (int i = 0; i < 256; ++i) {
    const double v = (i - 127.5) * slope + 127.5 + b * 255.0 / 100.0;
    t[i] = static_cast<unsigned char>(std::clamp(static_cast<int>(v + 0.5), 0, 255));
  }
  if (record.toneTable.IsValid() && record.toneTable.GetTableType() == 1) out.Merge(record.toneTable);
}
