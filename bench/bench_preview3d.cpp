// A rendering run of the 3D preview: a 5,000-face textured scene with outlines and a ground grid,
// shaded in colour, drawn and copied into a 32-bit preview image over a whole A4 frame at 600 dpi
// (4961 x 7016) and over a 2000 x 1400 dirty rectangle of it.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/3d/lock3d.h"
#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3drender.h"
#include "app/3d/z3dscene.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

constexpr int32_t kFrameWidth = 4961;
constexpr int32_t kFrameHeight = 7016;
constexpr int kSide = 50;  // 50 x 50 quads: 5,000 faces
constexpr int kTextureSide = 256;

// A wavy sheet of kSide x kSide quads facing the camera, textured over its whole extent.
struct PreviewScene {
  TZ3DScene scene;
  std::vector<uint8_t> texels = std::vector<uint8_t>(size_t(kTextureSide) * kTextureSide * 3);
  TZ3DPreviewSettings settings;

  PreviewScene() {
    TZ3DObject *o = scene.AddObject();
    for (int j = 0; j <= kSide; ++j)
      for (int i = 0; i <= kSide; ++i) {
        const double x = -1.5 + 3.0 * i / kSide, y = -2.0 + 4.0 * j / kSide;
        o->AddVertex({x, y, 0.3 * std::sin(x * 3) * std::cos(y * 2)});
      }
    const auto at = [](int i, int j) { return j * (kSide + 1) + i; };
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        const int q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
        for (const auto &corners : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
          TZ3DFace f;
          f.index0 = q[corners[0]];
          f.index1 = q[corners[1]];
          f.index2 = q[corners[2]];
          f.materialIndex = 0;
          for (int k = 0; k < 3; ++k) {
            const int v = f.Index(k);
            f.texCoords[k] = {double(v % (kSide + 1)) / kSide, double(v / (kSide + 1)) / kSide};
          }
          o->AddFace(f);
        }
      }
    o->FinishLoad();
    o->ComputeVertexNormals();
    uint32_t seed = 99;
    for (uint8_t &t : texels) t = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    TZ3DTexture &t = o->AddMaterial()->texture;
    t.width = t.height = kTextureSide;
    t.rowBytes = kTextureSide * 3;
    t.bitsPerPixel = 24;
    t.pixels = texels.data();
    o->StoreInitialPose();
    TZ3DGrid &g = scene.grids[2];
    g.visible = 1;
    g.size = 6;
    g.divisions = 20;
    g.Rebuild();
    g.projectionDirty = 1;
    scene.SetEyeOffset({0, 0, 6});
    scene.Update(kFrameWidth, kFrameHeight, 1, 1);
    settings.renderFlags = Z3D_RENDER_OUTLINES | Z3D_RENDER_SHADED | Z3D_RENDER_COLOR;
    settings.lightAngles = {30, -30, 0};
  }
  ~PreviewScene() { scene.objects[0]->materials[0]->texture.pixels = nullptr; }
};

void Run(benchmark::State &state, const UCRect &work) {
  Init3DPreviewLock();
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(1024u << 20, static_cast<const char *>(nullptr), 0);
  static PreviewScene s;
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32),
                                                                UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), kFrameWidth, kFrameHeight, 600);
  for (auto _ : state) {
    if (!RenderPreviewRect(s.scene, s.settings, work, 9, 1, *image)) {
      state.SkipWithError("no target");
      return;
    }
  }
  state.counters["pixels/s"] = benchmark::Counter(double(work.Width()) * work.Height(),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PreviewWholeFrame(benchmark::State &state) { Run(state, UCRect(0, 0, kFrameWidth, kFrameHeight)); }
void BM_PreviewDirtyRect(benchmark::State &state) { Run(state, UCRect(1500, 2800, 3500, 4200)); }
BENCHMARK(BM_PreviewWholeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewDirtyRect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
