// Records of operations that are not menu commands: the distortions a filter-driven transform hands to
// the recorder, the change of a layer's properties from the palettes, and the request with which an
// image file is read through a file-format plug-in.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "app/commands/transformdata.h"
#include "common/path/ucfilepath.h"
#include "core/layers/qvlayerproperty.h"

// A transform driven by a distortion filter, with two option words of the filter.
class CCommandDistortionTransformData : public CCommandTransformData {
 public:
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  // The transform's whole form, then a section of the two words; the size word covers both.
  void Serialize(UCArchive &ar) override;

  int32_t optionA = 0;
  int32_t optionB = 1;
};

class CCommandDistortionMeshData : public CCommandTransformMeshData {
 public:
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t optionB = 1;
};

// Flags of a property change, one per property.
enum : int32_t {
  LAYERPROP_NAME,
  LAYERPROP_RESOLUTION,
  LAYERPROP_BITCOUNT,
  LAYERPROP_OPACITY,
  LAYERPROP_COLORIZE,
  LAYERPROP_MAINCOLOR,
  LAYERPROP_SUBCOLOR,
  LAYERPROP_PALETTECOLOR,
  LAYERPROP_VISIBLEMASKAREA,
  LAYERPROP_MASKCOLOR,
  LAYERPROP_MASKOPACITY,
  LAYERPROP_LAYERIZERULER,
  LAYERPROP_INVISIBLERULER,
  LAYERPROP_PRINTABILITY,
  LAYERPROP_MONOTRACETYPE,
  LAYERPROP_THRESHOLD,
  LAYERPROP_LOCK,
  LAYERPROP_COUNT
};

// A change of a layer's properties: the properties after it, and which of them changed.
class CCommandExtraLayerPropertyData : public CCommandDataBase {
 public:
  CCommandExtraLayerPropertyData();

  int32_t IsEmpty() const override { return 0; }
  // One line per changed property.
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  void SetChanges(const _LAYER_PROP &before, const _LAYER_PROP &after);
  void SetProperty(const _LAYER_PROP &prop) { property = prop; }

  _LAYER_PROP property;
  int32_t changed[LAYERPROP_COUNT];
};

// A read of an image file through a file-format plug-in.
struct READFILE_INFO {
  UCFilePath path;
  // Given to an image whose plug-in reports none (-1).
  double resolution = 600.0;
  // 0 the reader chooses from the image, -1 the image's own, anything else as it stands.
  int32_t bitCount = 0;
  int32_t colorModeRead = 0;
  double resolutionRead = -1.0;
  // 0 silent, -1 the reader's own, anything else the object to use (an IUCProgressBar, an IUCAbort).
  intptr_t progress = -1;
  intptr_t abort = -1;

  // The bit count an image of imageBits in the colour mode is read as.
  int32_t ChooseBitCount(int32_t imageBits, int32_t colorMode) const;
};
