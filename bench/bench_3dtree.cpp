// A 3D layout whose objects form one chain as deep as they are many (the size of a file of about 100 MB):
// read and linked into its tree, walked from the deepest object up and down again, and written back.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "app/3d/z3ddata.h"
#include "app/3d/z3dfilterdata.h"

namespace {

UCHandle ChainBlock(int32_t levels) {
  TZ3DData d;
  for (int32_t i = 0; i < levels; ++i) {
    TZ3DObject *o = d.scene.AddObject();
    o->translation = {1, 0, 0};
    if (i > 0) o->parent = d.scene.objects[size_t(i) - 1];
  }
  UCHandle h(nullptr, 0, 1);
  Write3DSceneToHandle(h, d.scene, d.settings, d.previewExtra);
  return h;
}

void BM_Deep3DTreeReadWalkWrite(benchmark::State &state) {
  const int32_t levels = int32_t(state.range(0));
  UCHandle block = ChainBlock(levels);
  for (auto _ : state) {
    auto *d = static_cast<TZ3DData *>(Create3DData(block));
    TZ3DObject *root = d->scene.objects.front();
    benchmark::DoNotOptimize(d->scene.objects.back()->GetWorldMatrix().m[3][0]);
    root->SetTranslation({2, 0, 0});
    benchmark::DoNotOptimize(d->scene.objects.back()->GetWorldMatrix().m[3][0]);
    UCHandle back(nullptr, 0, 1);
    Write3DData(back, d);
    benchmark::DoNotOptimize(back.GetHandle());
    Free3DData(d);
  }
  state.counters["MB"] = double(block.GetMemSize()) / 1e6;
}
BENCHMARK(BM_Deep3DTreeReadWalkWrite)->Arg(100000)->Arg(120000)->Unit(benchmark::kMillisecond);

}  // namespace
