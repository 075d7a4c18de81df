/*
 * Fills in the preview's starting values and derives two things from the settings: a view-space
 * light direction from the angles, and a 256-entry grey table from the tone levels and percents.
 * Both derivations only read the settings, and the table is built in the caller's UCLookUpTable.
 */
#include "app/3d/z3dpreviewsettings.h"

#include <cmath>

#include "common/color/uclookuptable.h"

void TZ3DPreviewSettings::SetDefaults() {
  tag1Value = 6;
  tag14Value = 2;
  for (int32_t &v : sizeValues) v = 600;
  outlineWidth = 1;
  tag3Value = 50;
  tag4Value = 0;
  tag23Flag = 0;
  tag18Flag = 1;
  tag19Flag = 0;
  tag20Value = 3;
  for (TZ3DPointPair &p : pointPairs) p = {};
  pointPairs[0] = {0.0f, 0.5f};
  pointPairs[1] = {0.02f, 0.04f};
  pointPairs[2] = {1.0f, 0.025f};
  tag15Flag = 0;
  tag16Flag = 0;
  tag17Value = 0;
  lightAngles.x = 30;
  lightAngles.y = -30;
  toneLevelCount = 2;
  tag7Value = 60;
  for (int i = 0; i < Z3D_TONE_SLOTS; ++i) toneLevels[i] = tonePercents[i] = 0;
  toneLevels[0] = 180;
  toneLevels[1] = 77;
  tonePercents[0] = 30;
  tonePercents[1] = 70;
  reservedWord = 0;
  tag12Value = 1;
  tag13Value = 0;
  tag24Value = 0;
  tag25Value = 4;
  renderFlags = 15;
  tag29Value = 1;
  tag30Value = 3;
  tag31Value = 1;
  tag32Value = 1;
  tag33Value = 4;
  tag34Value = 1;
  tag35Value = 45;
  tag36Value = 100;
  tag37Value = 0;
  baseColor = 0xFF48590Du;
}

void TZ3DPreviewSettings::GetLightDirection(TZ3DVector *light) const {
  TZ3DMatrix r;
  r.SetRotation(lightAngles);
  const TZ3DVector d = r.TransformDirection({0, 0, 1});
  *light = {d.x, d.y, -d.z};
}

unsigned char *TZ3DPreviewSettings::BuildToneTable(UCLookUpTable &table) const {
  // The step table holds ten steps; further levels are not used.
  constexpr int kSteps = 10;
  int32_t threshold[kSteps] = {};
  unsigned char output[kSteps] = {};
  for (int i = 0; i < toneLevelCount && i < kSteps; ++i) {
    // The percent is darkness: 30 gives 255 - 76 = 179, and 70 gives 77.
    output[i] = static_cast<unsigned char>((255 - tonePercents[i] * 255 / 100) & 0xFF);
    // Level 180 becomes 135 + 63 = 198, and 77 becomes 58 + 63 = 121.
    threshold[i] = static_cast<int32_t>(std::round(toneLevels[i] * 0.75)) + 63;
  }
  table.Create(1);
  unsigned char *t = table.Get32BitTable();
  int c = 255;
  // Walks down from white. With the defaults, 255 to 198 give 255, 197 to 121 give 179 and the
  // rest 77, because unused thresholds are 0. Without levels everything is 255.
  for (; c >= 0 && c >= threshold[0]; --c) t[c] = 255;
  for (int j = 0; j + 1 < kSteps; ++j)
    for (; c >= 0 && c >= threshold[j + 1]; --c) t[c] = output[j];
  for (; c >= 0; --c) t[c] = output[kSteps - 1];
  return t;
}
