// The parameters of one image filter on a layer: brightness and contrast with a tone curve, threshold,
// posterize levels and a three-point level correction. Folders, groups and templates keep eight, one
// per filter slot; the slot decides which filter a record drives.
//
// Stored form, one section: int32 enabled flag, six int32 parameters, three double level positions,
// three int32 level values, 256 bytes of the tone table. The working values and the point block are
// not stored: a record read back keeps its own.
#pragma once

#include <cstdint>

#include "common/color/uclookuptable.h"

class UCArchive;

class QVLayerFilterData {
 public:
  QVLayerFilterData();
  QVLayerFilterData(const QVLayerFilterData &src);
  QVLayerFilterData &operator=(const QVLayerFilterData &src);
  virtual ~QVLayerFilterData();

  void Init();
  // A damaged section raises 0x2001000B and leaves the record as it was.
  void Read(UCArchive &ar, int &enabled);
  void Write(UCArchive &ar, int enabled) const;
  // The tone table is not compared.
  bool operator==(const QVLayerFilterData &o) const;
  bool operator!=(const QVLayerFilterData &o) const { return !(*this == o); }

  int32_t brightness = 0;
  int32_t contrast = 0;
  int32_t param3 = 0;
  int32_t threshold = 0;
  int32_t posterize = 2;
  int32_t param6 = 0;
  double levelPosition[3] = {0, 0, 0};
  int32_t levelValue[3] = {0, 0, 0};
  // Working values of the filter dialogs.
  int32_t workInt = 0;
  double workDouble = 0;
  int32_t workValue[3] = {0, 0, 0};
  int32_t points[32][2] = {};
  int32_t pointCount = 0;
  UCLookUpTable toneTable;

 private:
  void CopyMembers(const QVLayerFilterData &src);
};
