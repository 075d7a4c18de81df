// The values the transform property view shows and the transform reads and writes: scale in percent,
// position as lengths in millimetres, angle in degrees, and the three remembered switches. A plain record
// until the property palette owns it.
#pragma once

#include <cstdint>
#include <functional>

#include "common/length/uclength.h"

// The settings key of FixRatio, AntiAlias and NotDeleteOrg.
inline constexpr const char *kTransformSettingsKey = "Transform";

struct CPropertyTransformData {
  double scaleX = 100;
  double scaleY = 100;
  UCLength positionX{0, 2};
  UCLength positionY{0, 2};
  double angle = 0;
  int32_t FixRatio = 0;
  int32_t AntiAlias = 1;
  int32_t NotDeleteOrg = 0;
  // The percentages' factor that the dialog applies before a numeric entry.
  double factor = 1;
  // Called after the transform changed its frame: recorded when the change became a history step.
  std::function<void(int recorded, int kind)> changed;
};
