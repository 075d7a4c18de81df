// The conversion of a raster layer of any depth into a new 1- or 2-bit layer at a chosen resolution: an
// 8-bit copy is edge-smoothed, resized with the cubic resize and turned into ink by a threshold, a 4 x 4
// ordered dither or error diffusion. A 2-bit source converts its black and its white apart and merges
// them. The source is never changed. On the filter engine the result goes above the current layer.
#pragma once

#include <cstdint>

#include "app/view/filtersmartdraw.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/string/ucstring.h"
#include "common/thread/ucprogressbar.h"

class CLayerFilterApply;
class QVLayer;
class QVPageDocument;
class UCLookUpTable;
class UCVOffscreen;

class CFilterSHD : public CFilterSmartDraw {
 public:
  enum : int32_t { kThreshold = 0, kOrderedDither = 1, kErrorDiffusion = 2 };

  CFilterSHD();
  ~CFilterSHD() override;

  int Start() override;
  int Step(int checkAbort) override;
  int Finish() override;
  void RecordUndo() override;

  // Inserts the converted current layer above it and makes it current; 0 when the page takes no more
  // layers. Errors pass on with nothing inserted.
  virtual int ConvertToNewLayer();
  // Smooths work (inside rect), resizes it from the source's resolution to the given one and converts
  // it by method into a new layer of bitCount bits; the caller owns the result.
  virtual QVLayer *ConvertGrayLayer(QVLayer *work, QVLayer *source, const UCRect &rect, QVPageDocument *page,
                                    CLayerFilterApply &apply, const UCLookUpTable &table, int method,
                                    double resolution, int bitCount, UCProgressBar *progress);

  // The new layer of the source's page, not inserted; the caller inserts or deletes it. Throws 8 when a
  // layer cannot be made and the cancel error when the user aborts; the source stays as it was.
  QVLayer *Execute(QVLayer *source, double resolution, int bitCount, int method, int threshold);
  void BeginProgress(int steps);
  void EndProgress();

  double resolution = 600.0;
  int32_t bitCount = 2;
  int32_t method = kThreshold;
  int32_t threshold = 127;
  int32_t stepCounter = 0;
  int32_t stepTotal = 0;

 private:
  QVLayer *SplitTwoBit(QVLayer *source, QVPageDocument *page, CLayerFilterApply &apply, const UCLookUpTable &table,
                       int method, double resolution, int bitCount);
  void StepProgress();

  UCVOffscreenAutoLock layerLock, sourceLock, maskLock;
  UCProgressBar progress;
  QVLayer *added = nullptr;
  UCString title;
};
