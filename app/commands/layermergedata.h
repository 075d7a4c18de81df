// The records of the merge commands and of rasterize: the settings of a merged layer, and the answer
// to the question whether the rasterized layers stay.
#pragma once

#include <cstdint>

#include "app/commands/commanddata.h"
#include "app/commands/layernewdata.h"

// What a merge made: 0 a raster merge, 1 a selection merge, 2 guides, 3 rulers or frame lines.
enum : int32_t {
  MERGEMODE_RASTER = 0,
  MERGEMODE_SELECT = 1,
  MERGEMODE_GUIDE = 2,
  MERGEMODE_RULER = 3,
};

class CCommandLayerMergeData : public CCommandDataBase {
 public:
  CCommandLayerMergeData();

  int32_t IsEmpty() const override { return 0; }
  int32_t GetTextCount() const override;
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;
  virtual int32_t IsMergeData() const { return 1; }

  int32_t mode = MERGEMODE_RASTER;
  double resolution = 600.0;
  int32_t bitCount = 1;
  int32_t layerKind = 269;
  uint32_t kindWord = 5;
  int32_t draft = 0;
  int32_t keepLayers = 0;
  UCString name;
  double pageResolution = 600.0;
  int32_t threshold = 127;
  uint32_t monoTraceType = 3;
  VectorizeSettings vectorize;
};

// The keep question's answer: 6 keep the sources hidden, 7 replace them, 2 asked nothing; -1 none yet.
class CCommandLayerRasterizeData : public CCommandDataBase {
 public:
  int32_t IsEmpty() const override { return answer == -1 ? 1 : 0; }
  int32_t GetTextCount() const override { return answer == -1 ? 0 : 1; }
  void GetText(UCString &text, int32_t index) const override;
  void CopyFrom(const CCommandDataBase &other) override;
  void Serialize(UCArchive &ar) override;

  int32_t answer = -1;
};

// The tracing settings as every layer record stores them: the widest line in millimetres (12), the
// sampling level (13) and trace white (14); then, where bytes are left, the width as entered (17) and
// the line-edge check (18), written by the caller after its own items 15 and 16.
void WriteTraceHead(UCArchive &ar, const VectorizeSettings &v);
void ReadTraceHead(UCArchive &ar, VectorizeSettings &v);
void WriteTraceTail(UCArchive &ar, const VectorizeSettings &v);
// A record that ends before the tail keeps the millimetres at no resolution and no line-edge check.
void ReadTraceTail(UCArchive &ar, VectorizeSettings &v);
// A stored length taken as it stands (assigning would keep the old resolution where none was stored).
void ReadLengthAsStored(UCArchive &ar, UCLength &length);
