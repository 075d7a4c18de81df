// What one edit in the transform property dialog costs on a 4000 x 4000 selection (32 bits): a typed
// scale of 150 % with the ratio kept, the frame scaled and the content rendered through it again, and a
// mesh count change to 10 x 10, the grid laid out and the content rendered through the mesh; beside
// pixman's bilinear scale of the same pixels by 150 % about the centre.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "bench/benchimage.h"
#include "common/image/ucvoffscreenlock.h"

#include "bench/benchpixman.h"

namespace {

constexpr int kSide = 4000;

struct Selection {
  UCVOffscreen *image = nullptr;
  std::vector<uint32_t> flat;
};

Selection &Source() {
  static Selection s;
  if (!s.image) {
    s.image = qvBenchImage(32, kSide, kSide);
    std::mt19937 rng(11);
    UCVOffscreenAutoLock lock(s.image, 1);
    for (int y = 0; y < kSide; y += UCVOffscreen::kBlockSize)
      for (int x = 0; x < kSide; x += UCVOffscreen::kBlockSize) {
        s.image->MoveCursor(x, y);
        auto *p = reinterpret_cast<uint32_t *>(s.image->GetBaseAddress());
        for (int i = 0; i < s.image->GetBlockBytes() / 4; ++i) p[i] = rng() | 0xFF000000u;
      }
    s.flat.assign(size_t(kSide) * kSide, 0);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        s.image->MoveCursor(x, y);
        std::memcpy(&s.flat[size_t(y) * kSide + size_t(x)], s.image->GetCurrentAddress(), 4);
      }
  }
  return s;
}

void Report(benchmark::State &state) {
  state.counters["Mpixel/s"] =
      benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// The step: the scale from the start corners, then the render the step's preview does.
void BM_TypedScaleStep(benchmark::State &state) {
  Selection &s = Source();
  UCVOffscreen *dst = qvBenchImage(32, kSide, kSide);
  CTransform t(nullptr);
  t.SetFrameFromRect(UCRect(0, 0, kSide, kSide));
  t.SetAntiAlias(1);
  for (auto _ : state) {
    t.ScaleByPercent(1, 1, 50, 50, 2);
    TRANSFORM_RENDER_REQUEST r;
    r.source = s.image;
    r.destination = dst;
    for (int i = 0; i < 4; ++i) r.dstCorners[i] = t.GetCorners()[i], r.srcCorners[i] = t.GetBeginCorners()[i];
    qvInitResolveTransform(&r.solver, reinterpret_cast<const tagPOINTD *>(r.dstCorners),
                           reinterpret_cast<const tagPOINTD *>(r.srcCorners));
    // The destination keeps the selection's size: what lies past it is not drawn.
    r.left = std::max(0, r.solver.left), r.top = std::max(0, r.solver.top);
    r.right = std::min(kSide, r.solver.right + 1), r.bottom = std::min(kSide, r.solver.bottom + 1);
    r.srcRight = kSide, r.srcBottom = kSide;
    r.antiAlias = 1;
    int32_t immediate = -1;
    r.blockIndex = &immediate;
    t.RenderRaster(r);
  }
  Report(state);
  UCVOffscreen::DeleteOffscreen(dst);
}
BENCHMARK(BM_TypedScaleStep)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshCountChange10(benchmark::State &state) {
  Selection &s = Source();
  UCVOffscreen *dst = qvBenchImage(32, kSide, kSide);
  CTransform t(nullptr);
  t.SetMode(TRANSFORM_MODE_MESH);
  t.CreateMesh();
  t.SetFrameFromRect(UCRect(0, 0, kSide, kSide));
  CTransformMesh *mesh = t.GetMesh();
  for (auto _ : state) {
    mesh->SetGrid(10, 10);
    TRANSFORM_MESH_RENDER_REQUEST r;
    r.destination = dst;
    r.source = s.image;
    r.columns = 10, r.rows = 10;
    r.points = mesh->GetPoints().GetData();
    r.begin = t.GetBeginRect();
    int32_t immediate = -1;
    r.blockIndex = &immediate;
    mesh->Render(r);
  }
  Report(state);
  UCVOffscreen::DeleteOffscreen(dst);
}
BENCHMARK(BM_MeshCountChange10)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef QV_BENCH_PIXMAN
void BM_PixmanScale150(benchmark::State &state) {
  Selection &s = Source();
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, s.flat.data(), kSide * 4);
  pixman_f_transform_t ft;
  pixman_f_transform_init_translate(&ft, -kSide / 2.0, -kSide / 2.0);
  pixman_f_transform_scale(&ft, nullptr, 1 / 1.5, 1 / 1.5);
  pixman_f_transform_translate(&ft, nullptr, kSide / 2.0, kSide / 2.0);
  pixman_transform_t tr;
  pixman_transform_from_pixman_f_transform(&tr, &ft);
  pixman_image_set_transform(src, &tr);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, nullptr, 0);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
  pixman_image_unref(dst);
  pixman_image_unref(src);
  Report(state);
}
BENCHMARK(BM_PixmanScale150)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
