#include "app/3d/z3dgrid.h"

#include <cassert>

void TZ3DGrid::Rebuild() {
  points.clear();
  screenPoints.clear();
  pointVisible.clear();
  lineCount = cellCount = 0;
  if (!(size > 0) || divisions <= 0) return;
  const int32_t n = divisions, c = n + 1;
  lineCount = n * c * 2;
  cellCount = n * n;
  const size_t count = static_cast<size_t>(c) * static_cast<size_t>(c);
  points.assign(count, TZ3DVector{});
  screenPoints.assign(count, TZ3DScreenPoint{});
  pointVisible.assign(count, 0);
  for (int32_t i = 0; i <= n; ++i)
    for (int32_t j = 0; j <= n; ++j) {
      const double r = -size / 2 + i * size / n, s = -size / 2 + j * size / n;
      TZ3DVector &p = points[static_cast<size_t>(i * c + j)];
      if (plane == 0)
        p = {r, s, 0};
      else if (plane == 1)
        p = {0, r, s};
      else if (plane == 2)
        p = {s, 0, r};
    }
}

int TZ3DGrid::GetLine(int32_t line, int32_t *first, int32_t *second) const {
  const int32_t n = divisions, half = lineCount / 2;
  if (line < half) {
    *first = line % n + line / n * (n + 1);
    *second = *first + 1;
  } else {
    *first = line - half;
    *second = *first + n + 1;
  }
  assert(line >= 0 && line < lineCount);
  return pointVisible[static_cast<size_t>(*first)] && pointVisible[static_cast<size_t>(*second)] ? 1 : 0;
}
