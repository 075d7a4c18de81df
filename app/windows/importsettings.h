// The remembered settings of image imports: how a placed image becomes a layer, and the line and tone
// conversion of a photo. Both live below "Data" in the settings store.
#pragma once

#include <cstdint>

struct _IMPORT2DLTINFO;

struct IMPORTIMAGE_SETTINGS {
  int32_t layerKind = 269;
  double resolution = 600.0;
  int32_t bitCount = 2;
  int32_t isDraft = 0;
  uint32_t monoTraceType = 100;
  int32_t threshold = 127;
  int32_t whiteTrans = 1;
};

// The defaults, then the stored values when a layer kind other than 0 is stored.
void LoadImportImageSettings(IMPORTIMAGE_SETTINGS &settings);
void SaveImportImageSettings(const IMPORTIMAGE_SETTINGS &settings);
// The stored values over the info's; at most 11 values of each list.
void Load2DLTInfoSettings(_IMPORT2DLTINFO &info);
