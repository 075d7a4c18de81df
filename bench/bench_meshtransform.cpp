// The mesh transform's forward-mapping render of an A4 layer at 600 dpi (4960 x 7016, 8 bits) through
// 4 x 4 and 10 x 10 grids with their inner points moved, beside the free transform's 30 degree bilinear
// turn of the same layer and a memcpy of the layer's bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"

namespace {

constexpr int kW = 4960, kH = 7016;

// The image is built on the first call and shared by both render benchmarks, so neither deletes
// it. The fixed seed gives the same noise on each run.
UCVOffscreen *Source() {
  static UCVOffscreen *image = [] {
    UCVOffscreen *i = qvBenchImage(8, kW, kH);
    std::mt19937 rng(5);
    UCVOffscreenAutoLock lock(i, 1);
    for (int y = 0; y < kH; y += UCVOffscreen::kBlockSize)
      for (int x = 0; x < kW; x += UCVOffscreen::kBlockSize) {
        i->MoveCursor(x, y);
        unsigned char *p = i->GetBaseAddress();
        // The remainder plus one lies in 1 to 255, so no byte of the layer is zero.
        for (int k = 0; k < i->GetBlockBytes(); ++k) p[k] = static_cast<unsigned char>(rng() % 255 + 1);
      }
    return i;
  }();
  return image;
}

void Report(benchmark::State &state) {
  // One iteration counts as 4960 x 7016 = 34.8 megapixels whatever area was really written, so the
  // three benchmarks compare directly; kIsRate divides the total by the measured time.
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kW) * kH * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// range(0): points per side.
void BM_MeshRender(benchmark::State &state) {
  const int n = int(state.range(0));
  UCVOffscreen *dst = qvBenchImage(8, kW, kH);
  CTransform t(nullptr);
  t.SetMode(TRANSFORM_MODE_MESH);
  t.CreateMesh();
  t.SetFrameFromRect(UCRect(0, 0, kW, kH));
  CTransformMesh *mesh = t.GetMesh();
  mesh->SetGrid(n, n);
  std::mt19937 rng(7);
  // Only inner points move, each by -80 to 80 per axis, and the border keeps the layer's outline.
  // With n = 4 these are the points 5, 6, 9 and 10 of the row-by-row array; with n = 10 there are
  // 64.
  for (int j = 1; j + 1 < n; ++j)
    for (int i = 1; i + 1 < n; ++i) mesh->MovePoint(j * n + i, int(rng() % 161) - 80, int(rng() % 161) - 80);
  for (auto _ : state) {
    TRANSFORM_MESH_RENDER_REQUEST r;
    r.destination = dst;
    r.source = Source();
    r.columns = n, r.rows = n;
    r.points = mesh->GetPoints().GetData();
    r.begin = t.GetBeginRect();
    // The request holds a pointer to this local, so it has to outlive the call; declared in the
    // loop, it starts at -1 for each render.
    int32_t immediate = -1;
    r.blockIndex = &immediate;
    mesh->Render(r);
  }
  Report(state);
  UCVOffscreen::DeleteOffscreen(dst);
}
BENCHMARK(BM_MeshRender)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_FrameRotate30(benchmark::State &state) {
  UCVOffscreen *dst = qvBenchImage(8, kW, kH);
  CTransform t(nullptr);
  t.SetFrameFromRect(UCRect(0, 0, kW, kH));
  t.SetAntiAlias(1);
  t.RotateBy(30);
  for (auto _ : state) {
    TRANSFORM_RENDER_REQUEST r;
    r.source = Source();
    r.destination = dst;
    for (int i = 0; i < 4; ++i) r.dstCorners[i] = t.GetCorners()[i], r.srcCorners[i] = t.GetBeginCorners()[i];
    // This has to come after the corners are filled and before the bounds below, which are read
    // from the solver.
    qvInitResolveTransform(&r.solver, reinterpret_cast<const tagPOINTD *>(r.dstCorners),
                           reinterpret_cast<const tagPOINTD *>(r.srcCorners));
    r.left = r.solver.left, r.top = r.solver.top, r.right = r.solver.right + 1, r.bottom = r.solver.bottom + 1;
    r.srcRight = kW, r.srcBottom = kH;
    r.antiAlias = 1;
    int32_t immediate = -1;
    r.blockIndex = &immediate;
    t.RenderRaster(r);
  }
  Report(state);
  UCVOffscreen::DeleteOffscreen(dst);
}
BENCHMARK(BM_FrameRotate30)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MemcpyLayerBytes(benchmark::State &state) {
  std::vector<unsigned char> in(size_t(kW) * kH, 7), out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  Report(state);
}
BENCHMARK(BM_MemcpyLayerBytes)->Unit(benchmark::kMillisecond);

}  // namespace
