#include "app/3d/z3ddata.h"

#include <memory>

#include "app/3d/z3dfilterdata.h"

void *Create3DData(UCHandle &handle) {
  auto data = std::make_unique<TZ3DData>();
  data->settings.SetDefaults();
  data->previewExtra.SetDefaults();
  if (handle.IsValid()) {
    Read3DSceneFromHandle(data->scene, data->settings, data->previewExtra, handle);
    BuildObjectTree(data->scene, 0, static_cast<int32_t>(data->scene.objects.size()) - 1);
    data->valid = 1;
  }
  return data.release();
}

void Free3DData(void *data) { delete static_cast<TZ3DData *>(data); }

int Write3DData(UCHandle &handle, void *data) {
  auto *d = static_cast<TZ3DData *>(data);
  if (d == nullptr || d->valid == 0) return 1;
  return Write3DSceneToHandle(handle, d->scene, d->settings, d->previewExtra);
}

namespace {

bool NamesObject(int32_t p, int32_t count) { return p >= 0 && p < count; }

// Whether following the parents from p comes back to self.
bool LeadsBack(const TZ3DScene &scene, int32_t self, int32_t p) {
  const int32_t count = static_cast<int32_t>(scene.objects.size());
  for (int32_t steps = 0; NamesObject(p, count) && steps <= count; ++steps) {
    if (p == self) return true;
    p = scene.objects[static_cast<size_t>(p)]->parentIndex;
  }
  // Still going after count steps: a loop that does not pass self, whose members all stay roots.
  return false;
}

}  // namespace

void BuildObjectTree(TZ3DScene &scene, int32_t first, int32_t last) {
  const int32_t count = static_cast<int32_t>(scene.objects.size());
  for (int32_t i = first; i <= last && i < count; ++i) {
    if (i < 0) continue;
    TZ3DObject *o = scene.objects[static_cast<size_t>(i)];
    o->StoreInitialPose();
    const int32_t p = o->parentIndex;
    if (!NamesObject(p, count) || LeadsBack(scene, i, p)) {
      o->parent = nullptr;
      continue;
    }
    o->parent = scene.objects[static_cast<size_t>(p)];
    o->parent->AddChild(o);
  }
}
