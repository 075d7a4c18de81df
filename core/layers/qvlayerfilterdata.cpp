/*
 * Copies, compares, stores and loads one filter record. Copy construction, assignment and Init all
 * go through CopyMembers, so a new field has to be added there and in operator==, and in both
 * Write and Read if it is stored. Write and Read must keep the same field order, because the
 * values are stored without names. Read fills a copy and assigns it as its last step, which is why
 * a failure part way leaves the record and the enabled flag unchanged.
 */
#include "core/layers/qvlayerfilterdata.h"

#include <algorithm>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "core/documents/qvformerror.h"

QVLayerFilterData::QVLayerFilterData() { toneTable.Create(1); }

QVLayerFilterData::QVLayerFilterData(const QVLayerFilterData &src) : QVLayerFilterData() { CopyMembers(src); }

QVLayerFilterData &QVLayerFilterData::operator=(const QVLayerFilterData &src) {
  if (this != &src) CopyMembers(src);
  return *this;
}

QVLayerFilterData::~QVLayerFilterData() { toneTable.Destroy(); }

void QVLayerFilterData::CopyMembers(const QVLayerFilterData &src) {
  brightness = src.brightness;
  contrast = src.contrast;
  param3 = src.param3;
  threshold = src.threshold;
  posterize = src.posterize;
  param6 = src.param6;
  std::copy(src.levelPosition, src.levelPosition + 3, levelPosition);
  std::copy(src.levelValue, src.levelValue + 3, levelValue);
  workInt = src.workInt;
  workDouble = src.workDouble;
  std::copy(src.workValue, src.workValue + 3, workValue);
  std::memcpy(points, src.points, sizeof points);
  pointCount = src.pointCount;
  // A table never made is no table to take over.
  if (src.toneTable.GetTableType() != 0) toneTable = src.toneTable;
}

void QVLayerFilterData::Init() { *this = QVLayerFilterData(); }

// All 32 point pairs are compared, so two records with equal pointCount still differ if leftover
// entries beyond the count differ.
bool QVLayerFilterData::operator==(const QVLayerFilterData &o) const {
  return brightness == o.brightness && contrast == o.contrast && param3 == o.param3 && threshold == o.threshold &&
         posterize == o.posterize && param6 == o.param6 && std::equal(levelPosition, levelPosition + 3, o.levelPosition) &&
         std::equal(levelValue, levelValue + 3, o.levelValue) && workInt == o.workInt && workDouble == o.workDouble &&
         std::equal(workValue, workValue + 3, o.workValue) && std::memcmp(points, o.points, sizeof points) == 0 &&
         pointCount == o.pointCount;
}

void QVLayerFilterData::Write(UCArchive &ar, int enabled) const {
  ar.BeginSection();
  ar << static_cast<int32_t>(enabled) << brightness << contrast << param3 << threshold << posterize << param6;
  for (double p : levelPosition) ar << p;
  for (int32_t v : levelValue) ar << v;
  unsigned char table[256];
  // Without a valid tone table the identity curve is stored (0 gives 0, 128 gives 128, 255 gives
  // 255), so the values take the same room either way: 28 + 24 + 12 + 256 = 320 bytes.
  if (toneTable.IsValid())
    std::memcpy(table, toneTable.Get32BitTable(), 256);
  else
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  ar.Write(table, 256);
  ar.EndSection();
}

void QVLayerFilterData::Read(UCArchive &ar, int &enabled) {
  // Starting from a copy of this record carries over the working values and points, which the
  // section does not hold.
  QVLayerFilterData read(*this);
  int32_t flag = 0;
  unsigned char table[256];
  qvReadStoredForm([&] {
    ar.BeginSection();
    ar >> flag >> read.brightness >> read.contrast >> read.param3 >> read.threshold >> read.posterize >> read.param6;
    for (double &p : read.levelPosition) ar >> p;
    for (int32_t &v : read.levelValue) ar >> v;
    if (ar.Read(table, 256) != 256) ucThrowError(UC_ERR_FILE_FORMAT);
    ar.EndSection();
  });
  // The table has to exist before the 256 bytes are copied through its pointer.
  if (!read.toneTable.IsValid()) read.toneTable.Create(1);
  std::memcpy(read.toneTable.Get32BitTable(), table, 256);
  *this = read;
  enabled = flag;
}
