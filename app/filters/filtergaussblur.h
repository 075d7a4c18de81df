// A separable Gaussian blur of integer weights over 8-, 16- and 32-bit images, in bands copied out of
// the tiled image: at once over a rectangle for the conversions that need it, or band by band on the
// engine over the current layer within the selection (1- and 2-bit layers through a deeper copy).
#pragma once

#include <cstdint>
#include <vector>

#include "app/view/filtersmartdraw.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/length/uclength.h"
#include "common/thread/ucprogressbar.h"

class UCVOffscreen;

class CFilterGaussBlur : public CFilterSmartDraw {
 public:
  CFilterGaussBlur();
  ~CFilterGaussBlur() override;

  int Start() override;
  int Step(int checkAbort) override;
  int Finish() override;
  void RecordUndo() override;

  // Radius and weights for a radius in pixels, limited to 60; the weights fall to 1/255 of the centre
  // at that distance.
  void MakeKernel(double radiusPixels);
  // The extent of source blurred into destination, through a mask when given; 1 done, 0 when an error
  // stopped it (nothing is left allocated).
  int BlurImage(const UCRect &area, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                const UCRect &extent, double radiusPixels);
  // Across every row of the band, the band's full width.
  void BlurRowBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                   const UCRect &work);
  // Down every column of the band; 0 when the band misses work.
  int BlurColumnBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                     const UCRect &work);

  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t radius = 0;
  int32_t kernelScale = 256;
  std::vector<int32_t> weights;
  // The owner's radius; 0.1 mm at 600 dpi until set.
  UCLength length{0.1, 2, 600.0};
  UCVOffscreen *intermediate = nullptr;
  UCVOffscreen *workDestination = nullptr;
  UCVOffscreen *workSource = nullptr;
  int32_t converted = 0;
  int32_t firstStart = 1;
  int32_t buffersToSize = 1;
  int32_t stepCount = 0;
  int32_t rowBands = 0, columnBands = 0;
  UCRect workRect{0, 0, 0, 0};
  UCVOffscreen *selectionMask = nullptr;
  int32_t maskOwned = 0;
  int32_t rowLeft = 0, rowTop = 0, rowRight = 0, rowBottom = 0;
  int32_t columnLeft = 0, columnTop = 0, columnRight = 0, columnBottom = 0;

 private:
  // Band bounds over work; grow adds R to each side first.
  void Bounds(const UCRect &work, int width, int height, int grow);
  void ReleaseWork(int convertBack);
  // Reads the band, blurs its rows (down 0) or columns (down 1) and writes it; 0 when nothing to do.
  int BlurBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask, int down);

  std::vector<unsigned char> inputBand, outputBand;
  UCVOffscreen *layerImage = nullptr;
  UCVOffscreenAutoLock destinationLock, sourceLock, maskLock, intermediateLock;
  UCProgressBar progress;
};
