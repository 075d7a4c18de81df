// The live form of a 3D layout layer's stored block, made, written back and freed by the layer model
// through the three host callbacks.
#pragma once

#include <cstdint>

#include "app/3d/z3dpreviewsettings.h"
#include "app/3d/z3dscene.h"
#include "common/memory/uchandle.h"

struct TZ3DData {
  TZ3DData() { settings.lightAngles.z = 0; }

  int32_t valid = 0;  // 0: made from an empty block
  TZ3DScene scene;
  TZ3DPreviewSettings settings;
  TZ3DPreviewExtra previewExtra;
};

void *Create3DData(UCHandle &handle);
void Free3DData(void *data);
int Write3DData(UCHandle &handle, void *data);

// Links the objects from first to last inclusive to their parents by position. A position that names no
// other object, or a chain that would come back to the object, leaves it a root.
void BuildObjectTree(TZ3DScene &scene, int32_t first, int32_t last);
