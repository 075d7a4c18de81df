#include "app/3d/z3ddata.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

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

// Whether following the parents from each object comes back to it, for every object at once: each
// chain is followed only as far as the first object already settled, so a deep tree costs one pass.
std::vector<char> OnParentLoop(const TZ3DScene &scene) {
  const int32_t count = static_cast<int32_t>(scene.objects.size());
  enum : char { kUnseen, kOnPath, kSettled };
  std::vector<char> state(static_cast<size_t>(count), kUnseen), onLoop(static_cast<size_t>(count), 0);
  std::vector<int32_t> path;
  for (int32_t start = 0; start < count; ++start) {
    path.clear();
    int32_t p = start;
    while (NamesObject(p, count) && state[static_cast<size_t>(p)] == kUnseen) {
      state[static_cast<size_t>(p)] = kOnPath;
      path.push_back(p);
      p = scene.objects[static_cast<size_t>(p)]->parentIndex;
    }
    // Back on this walk's own path: from there on the path is a loop.
    if (NamesObject(p, count) && state[static_cast<size_t>(p)] == kOnPath)
      for (auto at = std::find(path.begin(), path.end(), p); at != path.end(); ++at) onLoop[static_cast<size_t>(*at)] = 1;
    for (int32_t settled : path) state[static_cast<size_t>(settled)] = kSettled;
  }
  return onLoop;
}

}  // namespace

void BuildObjectTree(TZ3DScene &scene, int32_t first, int32_t last) {
  const int32_t count = static_cast<int32_t>(scene.objects.size());
  const std::vector<char> onLoop = OnParentLoop(scene);
  std::vector<TZ3DObject *> linked;
  for (int32_t i = std::max(first, 0); i <= last && i < count; ++i) {
    TZ3DObject *o = scene.objects[static_cast<size_t>(i)];
    // The caches below each object go stale once, after the links: marking each subtree as its root's
    // pose is stored would make a chain whose parents come last quadratic.
    o->StoreOwnInitialPose();
    linked.push_back(o);
    const int32_t p = o->parentIndex;
    if (!NamesObject(p, count) || onLoop[static_cast<size_t>(i)]) {
      o->parent = nullptr;
      continue;
    }
    o->parent = scene.objects[static_cast<size_t>(p)];
    o->parent->AddChild(o);
  }
  // A subtree already marked is marked all through.
  std::unordered_set<const TZ3DObject *> marked;
  marked.reserve(linked.size());
  for (TZ3DObject *o : linked)
    o->ForSubtree([&](TZ3DObject &below) {
      if (!marked.insert(&below).second) return false;
      below.dirtyFlags |= 0xFE;
      return true;
    });
}
