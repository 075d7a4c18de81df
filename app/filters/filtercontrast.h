// The one-step table pass of the tone filters, and brightness and contrast of the current raster layer in
// one table-driven step, and the automatic
// setting that stretches the occupied range of tones of the untouched image.
#pragma once

#include <cstdint>

#include "app/view/filtersmartdraw.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucprogressbar.h"

class UCVOffscreen;

// What a one-step table pass holds between Start and Finish: the locks, the progress display and its
// count. The filter owns the private copy; it lives until the result is kept, so that a Restart or a
// Cancel after a finished preview still has the untouched pixels to go back to.
class CFilterTablePass {
 public:
  // Start or Step found no layer to work on.
  static constexpr int kNoLayer = 3;
  // 0 when there is a layer and a source; the caption is the text followed by "...".
  int Begin(CFilterSmartDraw &filter, int captionId);
  // The layer image, or null.
  static UCVOffscreen *Destination(const CFilterSmartDraw &filter);
  // The untouched pixels, taking the private copy first when the filter asks for one.
  static UCVOffscreen *Source(CFilterSmartDraw &filter);
  // Counts the step; FILTER_MORE while steps remain.
  int Advance();
  void End();
  // Lets go of the source before the filter drops the private copy it may be.
  void ReleaseSource() { sourceLock.Unlock(); }

  int32_t stepCount = 0;
  int32_t stepTotal = 0;

 private:
  UCProgressBar progress;
  UCVOffscreenAutoLock destinationLock, sourceLock, spareLock;
};

class CFilterContrast : public CFilterSmartDraw {
 public:
  CFilterContrast() = default;
  ~CFilterContrast() override;

  int Start() override;
  int Step(int checkAbort) override;
  int Finish() override;
  void RecordUndo() override;
  // The automatic values from the image being read in, else from the untouched current layer; 0 when
  // there is no image to measure.
  virtual int AutoAdjust(int *contrastOut, int *brightnessOut);

  int32_t brightness = 0;
  int32_t contrast = 0;
  CFilterTablePass pass;
};

// Which bin a pixel of density d goes to: 255 - d (the tone's brightness) or d itself.
enum HISTOGRAM_BINS : int32_t {
  HISTOGRAM_BRIGHTNESS = 0,
  HISTOGRAM_DENSITY = 1,
};

// Counts over the rectangle's existing blocks; at 16 and 32 bits only pixels with alpha count, other
// depths than 8, 16, 24 and 32 count nothing.
void BuildBrightnessHistogram(UCVOffscreen *image, uint32_t histogram[256], int x, int y, int width, int height,
                              HISTOGRAM_BINS bins = HISTOGRAM_BRIGHTNESS);

// The occupied range of a brightness histogram, runs of bins above the threshold with gaps up to 30
// bins closed; usedRuns and usedRange drop to 0 when the runs, and the non-zero extent too, are narrow.
int FindHistogramRange(const uint32_t histogram[256], unsigned short *low, unsigned short *high, uint32_t threshold,
                       int *usedRuns, int *usedRange);
