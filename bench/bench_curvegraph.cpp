// One drag step of the curve graph (a point moved, the spline table of 256 columns made and the graph
// painted and shown) with 32 points, beside the same table made by linear interpolation between the
// points in a flat loop; and the spline table alone beside that loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/controls/curvegraph.h"

namespace {

constexpr int kPoints = 32;

std::vector<POINT> curvePoints() {
  std::vector<POINT> points;
  for (int i = 0; i < kPoints; ++i) points.push_back(POINT{i * 255 / (kPoints - 1), (i * 37) % 256});
  return points;
}

struct Graph {
  HWND parent;
  CWCurveGraph window;
  Graph() {
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr,
                             nullptr);
    window.Create(parent, 1, RECT{0, 0, 258, 258});
    const std::vector<POINT> points = curvePoints();
    window.GetGraph()->m_maxPoints = kPoints;
    window.GetGraph()->SetPoints(points.data(), kPoints);
  }
  ~Graph() { DestroyWindow(parent); }
};

void linearTable(const std::vector<POINT> &points, int *values, int n) {
  const int x0 = points.front().x, span = points.back().x - x0;
  size_t seg = 0;
  for (int i = 0; i < n; ++i) {
    const double x = x0 + static_cast<double>(span) * i / n;
    while (seg + 2 < points.size() && x > points[seg + 1].x) ++seg;
    const POINT a = points[seg], b = points[seg + 1];
    const double t = b.x == a.x ? 0.0 : (x - a.x) / (b.x - a.x);
    values[i] = static_cast<int>(a.y + t * (b.y - a.y) + 0.5);
  }
}

void BM_CurveDragStep(benchmark::State &state) {
  Graph g;
  std::vector<POINT> points = curvePoints();
  int step = 0;
  for (auto _ : state) {
    points[kPoints / 2].y = (step++ * 7) % 256;
    g.window.GetGraph()->SetPoints(points.data(), kPoints);
    g.window.UpdateGraph();
  }
}
BENCHMARK(BM_CurveDragStep);

void BM_CurveTable(benchmark::State &state) {
  Graph g;
  std::vector<int> values(256);
  for (auto _ : state) {
    benchmark::DoNotOptimize(g.window.GetGraph()->GetTable(values.data(), 256));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CurveTable);

void BM_LinearTableReference(benchmark::State &state) {
  const std::vector<POINT> points = curvePoints();
  std::vector<int> values(256);
  for (auto _ : state) {
    linearTable(points, values.data(), 256);
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LinearTableReference);

}  // namespace
