#include "app/tools/layermovemode.h"

#include <algorithm>
#include <map>

namespace {

std::map<const CToolManager *, int> &Modes() {
  static std::map<const CToolManager *, int> modes;
  return modes;
}

}  // namespace

int GetLayerMoveToneMode(const CToolManager &tools) {
  const auto found = Modes().find(&tools);
  return found == Modes().end() ? 1 : found->second;
}

void SetLayerMoveToneMode(CToolManager &tools, int mode) { Modes()[&tools] = std::clamp(mode, 0, 2); }
