// Joining two page files into a spread page, and splitting a spread page file into its two pages:
// layer by layer, which layers are carried over, with which layers under them, to which half and how
// far they move.
#pragma once

#include "common/geometry/ucpoint.h"
#include "common/path/ucfilepath.h"
#include "core/layers/qvlayer.h"

class QVLayerArray;
class QVPageDocument;
class QVPageInfo;

class QVPageCombineWork {
 public:
  QVPageCombineWork() = default;

  // A null path or a missing file leaves that half empty.
  void CombinePage(QVPageDocument &target, const QVPageInfo &info, const UCFilePath *leftPath,
                   const UCFilePath *rightPath);
  // info: the geometry of one page.
  void SplitPage(QVPageDocument &left, QVPageDocument &right, const QVPageInfo &info, const UCFilePath &path);

 protected:
  static int IsExistNormalImageLayer(QVPageDocument &page);
  // Older vector layers only; the point in offset-resolution pixels.
  static void OffsetVectorLayer(QVLayer *layer, const UCPoint &point);
  static void OffsetVectorLayerInGroup(QVLayerArray *layers, const UCPoint &point);
};
