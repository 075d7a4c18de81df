// The parameters of one created layer, the tracing settings of a vector result, and the description
// lines that every layer record shares.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "common/length/uclength.h"

// A layer kind of the dialogs and records with the kind word of the layer it makes.
struct LAYERKINDWORD {
  uint32_t layerKind;
  uint32_t kindWord;
};
// The kinds the creation commands and their records use.
extern const LAYERKINDWORD kLayerKindWords[12];
// 0 for a kind the table does not hold.
uint32_t LayerKindToKindWord(uint32_t layerKind);

// Category modes of the new-layer dialog, kept in a record's mode.
enum : int32_t {
  NEWLAYERMODE_ALL = 0,
  NEWLAYERMODE_BITMAP = 1,
  NEWLAYERMODE_SELECT = 3,
  NEWLAYERMODE_RULER = 4,
  NEWLAYERMODE_GUIDE = 5,
  NEWLAYERMODE_BITMAP_IN_FOLDER = 6,  // also the raster with its frame line
  NEWLAYERMODE_SELECT_IN_FOLDER = 8,
};

class CCommandLayerNewData : public CCommandDataBase {
 public:
  CCommandLayerNewData();

  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t mode = NEWLAYERMODE_ALL;
  int32_t bitCount = 2;
  double resolution = 600.0;  // 0 for kinds without their own
  double pageResolution = 600.0;
  uint32_t layerKind = 269;
  uint32_t kindWord = 5;
  UCString name;
  int32_t draft = 0;
  int32_t threshold = 127;
  uint32_t monoTraceType = 3;
};

// Raster tracing of a vector result.
struct VectorizeSettings {
  VectorizeSettings();
  VectorizeSettings(const VectorizeSettings &) = default;
  // Copies the width as it stands: a length's own assignment keeps its resolution where the other has none.
  VectorizeSettings &operator=(const VectorizeSettings &other);

  UCLength maxLineWidth;
  int32_t samplingLevel;
  int32_t vectorizeWhite = 0;
  int32_t checkLineEdge = 0;
};

// The whole dots per inch a record's older readers take, toward zero; a value no 32-bit word holds is
// clamped (not a number: 0).
int32_t TruncatedResolution(double resolution);

void FormatLayerKindText(UCString &text, uint32_t layerKind, int32_t mode);
void FormatMonoTraceText(UCString &text, uint32_t type);
void FormatBitCountText(UCString &text, int32_t bitCount);
void FormatDraftText(UCString &text, int32_t flag);
void FormatFolderBitCountText(UCString &text, int32_t bitCount);
// Red, green and blue of the colour word, in that order.
void FormatColorText(UCString &text, int32_t formatId, uint32_t rgb);
