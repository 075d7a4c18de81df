// What the 3D preview draws with: depth, shading, tone steps, outline width and colour. Most values are
// only carried through the 3D data from one save to the next.
#pragma once

#include <cstdint>

#include "app/3d/z3dmath.h"

class UCLookUpTable;

inline constexpr int Z3D_TONE_SLOTS = 16;
inline constexpr int Z3D_POINT_PAIRS = 32;

// Bits of TZ3DPreviewSettings::renderFlags.
enum PreviewRenderFlags : int32_t {
  Z3D_RENDER_OUTLINES = 0x01,
  Z3D_RENDER_SHADED = 0x02,
  Z3D_RENDER_TONE_STEPS = 0x04,
  Z3D_RENDER_KEPT_08 = 0x08,
  Z3D_RENDER_COLOR = 0x20,
};

struct TZ3DPointPair {
  float a = 0;
  float b = 0;
  bool operator==(const TZ3DPointPair &o) const { return a == o.a && b == o.b; }
};

struct TZ3DPreviewSettings {
  TZ3DPreviewSettings() { SetDefaults(); }

  // Leaves the third light angle alone; the owner clears it once when it is built.
  void SetDefaults();
  // A view-space direction.
  void GetLightDirection(TZ3DVector *light) const;
  // Grey level to tone-step output; answers the table's 256 bytes.
  unsigned char *BuildToneTable(UCLookUpTable &table) const;

  int32_t tag1Value;
  int32_t tag14Value;
  int32_t sizeValues[4];
  int32_t outlineWidth;  // tenths of a millimetre
  int32_t tag3Value;
  int32_t tag4Value;
  int32_t tag23Flag;
  int32_t tag18Flag;
  int32_t tag19Flag;
  int32_t tag20Value;
  TZ3DPointPair pointPairs[Z3D_POINT_PAIRS];
  int32_t tag15Flag;
  int32_t tag16Flag;
  int32_t tag17Value;
  TZ3DVector lightAngles;  // degrees
  int32_t toneLevelCount;
  double tag7Value;
  int32_t toneLevels[Z3D_TONE_SLOTS];
  int32_t tonePercents[Z3D_TONE_SLOTS];
  int32_t reservedWord;
  int32_t tag12Value;
  int32_t tag13Value;
  int32_t tag24Value;
  int32_t tag25Value;
  int32_t renderFlags;
  int32_t tag29Value;
  int32_t tag30Value;
  int32_t tag31Value;
  int32_t tag32Value;
  int32_t tag33Value;
  int32_t tag34Value;
  int32_t tag35Value;
  int32_t tag36Value;
  int32_t tag37Value;
  uint32_t baseColor;  // 0xAARRGGBB
};

struct TZ3DPreviewExtra {
  void SetDefaults() {
    tag128Value = 0;
    tag129Value = 1;
  }

  int32_t tag128Value = 0;
  int32_t tag129Value = 1;
};
