// Brightness and contrast of the current raster layer in one table-driven step, and the automatic
// setting that stretches the occupied range of tones of the untouched image.
#pragma once

#include <cstdint>

#include "app/view/filtersmartdraw.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucprogressbar.h"

class UCVOffscreen;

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
  int32_t stepCount = 0;
  int32_t stepTotal = 0;

 private:
  UCVOffscreen *Destination() const;
  UCVOffscreen *Source();

  UCProgressBar progress;
  UCVOffscreenAutoLock destinationLock, sourceLock, spareLock;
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
