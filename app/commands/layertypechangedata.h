// The record of the layer type change: which conversion ran and its settings, one group per conversion
// (a general one, frame lines into panels or drawing layers, rulers into drawn lines).
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "app/commands/layernewdata.h"
#include "common/length/uclength.h"

enum : int32_t {
  TYPECHANGEMODE_GENERAL = 0,
  TYPECHANGEMODE_FRAMELINE = 1,
  TYPECHANGEMODE_RULER = 2,
};

struct TypeChangeSettings {
  TypeChangeSettings();

  double resolution = 600.0;
  double pageResolution = 600.0;
  int32_t bitCount = 2;
  int32_t layerKind = 269;
  uint32_t kindWord = 5;
  int32_t draft = 0;
  uint32_t toneType = 1;  // 7 asks for a grey tone
  int32_t keepLayer = 0;
  UCString name;
  int32_t threshold = 127;  // -1 leaves the layer's own
  uint32_t monoTraceType = 3;
  VectorizeSettings vectorize;
  // The threshold conversion of 1- and 2-bit results; one run's choice, never copied or stored.
  int32_t useSHD = 0;
  double shdResolution = 600.0;
  int32_t shdThreshold = 0;
  int32_t shdThresholdSize = 127;
};

struct FrameLineChangeSettings {
  FrameLineChangeSettings();

  int32_t leaveLayer = 0;    // 1 hides the frame-line layer instead of deleting it
  int32_t outputRaster = 0;  // 1 a drawing layer, 0 frame folders
  UCLength frameLength;
  int32_t layerKind = 269;  // 269 raster, 263 vector, 257 into the holding layer
  double resolution;
  int32_t bitCount;
  int32_t frameBitCount;
  double frameResolution;
  UCString rasterLayerName;
  UCString frameLayerName;
  double pageResolution = 600.0;
  // Options of the frame-folder creation, in memory only.
  int32_t frameSeparate = 0;
  int32_t frameRasterize = 0;
  int32_t nonOptimize = 0;
};

struct RulerChangeSettings {
  RulerChangeSettings();

  int32_t leaveLayer = 0;  // 1 hides the ruler layer instead of deleting it
  int32_t fromDialog = 1;  // selects the long description
  int32_t layerKind = 269;  // 269 raster, 263 vector
  double resolution = 600.0;
  UCString name;
  UCLength lineWidth{1.0, 2, 9600.0};
  double pageResolution = 0;
};

class CCommandLayerTypeChangeData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t mode = TYPECHANGEMODE_GENERAL;
  TypeChangeSettings general;
  FrameLineChangeSettings frameLine;
  RulerChangeSettings ruler;
};
