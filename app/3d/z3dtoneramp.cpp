#include "app/3d/z3dtoneramp.h"

#include <cstring>

#include "platform/ulw/ulmath.h"

void SetIdentityRamp(uint8_t table[256]) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
}

void BuildToneRamp(uint8_t table[256], int end, int start, int low, int high) {
  for (int i = 0; i < start && i < 256; ++i) table[i] = static_cast<uint8_t>(low);
  const double slope = end == start ? 0.0 : static_cast<double>(high - low) / static_cast<double>(end - start);
  const int base = ulDouble2Int(low - start * slope);
  for (int i = start < 0 ? 0 : start; i < end && i < 256; ++i) {
    const int v = ulDouble2Int(base + i * slope);
    table[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
  for (int i = end < 0 ? 0 : end; i < 256; ++i) table[i] = static_cast<uint8_t>(high);
}

int32_t MakeContrastRamp(int value, uint8_t ramp[256]) {
  if (value == 0 || value < -127 || value > 127) return 0;
  if (value > 0)
    BuildToneRamp(ramp, 255 - value, value, 0, 255);
  else
    BuildToneRamp(ramp, 255, 0, -value, 255 + value);
  return 1;
}

int32_t MakeBrightnessRamp(int value, uint8_t ramp[256]) {
  if (value == 0 || value < -127 || value > 127) return 0;
  if (value > 0)
    BuildToneRamp(ramp, 255, value, 0, 255 - value);
  else
    BuildToneRamp(ramp, 255 + value, 0, -value, 255);
  return 1;
}

void ComposeRamp(const uint8_t ramp[256], uint8_t table[256]) {
  uint8_t old[256];
  std::memcpy(old, table, sizeof old);
  for (int i = 0; i < 256; ++i) table[i] = ramp[old[i]];
}
