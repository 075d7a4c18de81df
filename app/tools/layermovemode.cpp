/*
 * Reads and writes the tone drag mode kept in the layer move tool's parameter block, which is
 * looked up through the manager on each call.
 */
#include "app/tools/layermovemode.h"

#include <algorithm>

#include "app/tools/layermovetool.h"
#include "app/tools/toolmanager.h"

namespace {

CLayerMoveToolParam *paramOf(const CToolManager &tools) {
  CTool *tool = tools.FindTool(ToolFourCC("LYMV"));
  return tool ? dynamic_cast<CLayerMoveToolParam *>(tool->GetParam()) : nullptr;
}

}  // namespace

int GetLayerMoveToneMode(const CToolManager &tools) {
  const CLayerMoveToolParam *p = paramOf(tools);
  return p ? p->toneMoveMode : 1;
}

void SetLayerMoveToneMode(CToolManager &tools, int mode) {
  // Out-of-range modes are clamped, so -1 is stored as 0.
  if (CLayerMoveToolParam *p = paramOf(tools)) p->toneMoveMode = std::clamp(mode, 0, kToneMoveModes - 1);
}
