// Black and white from grey or colour pixels: a fixed threshold by table, an ordered 16 x 16 dither,
// or error diffusion in 16-row bands. The engine drives it over the current layer within the
// selection; the image import calls the block and band workers directly.
#pragma once

#include <cstdint>
#include <vector>

#include "app/view/filtersmartdraw.h"
#include "common/color/uclookuptable.h"
#include "common/memory/uctarray.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucprogressbar.h"

class UCVOffscreen;

// The 16 x 16 ordered matrix of the values 0..255, row by row.
void MakeBayerMatrix(int n, unsigned char *out);
// For row r and column c: 256 entries mapping an input to 0 or 255 by the matrix value there.
const unsigned char *DitherCell(int row, int column);

class CFilterThresholdSmartDraw : public CFilterSmartDraw {
 public:
  CFilterThresholdSmartDraw();
  ~CFilterThresholdSmartDraw() override;

  int Start() override;
  int Step(int checkAbort) override;
  int Finish() override;
  void RecordUndo() override;

  // 1 when the block was converted; 0 when the source or the mask has no block there, or the block
  // misses the working rectangle. Depths other than 8, 16, 24 and 32 bits stay as they are.
  static int ThresholdBlock(const UCRect &block, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                            const UCRect &work, const unsigned char *table);
  static int DitherBlock(const UCRect &block, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                         const UCRect &work);

  // Error diffusion without the engine: the band grid over work, then StepBand until it answers 0.
  void SetupBands(UCVOffscreen *source, UCVOffscreen *mask, const UCRect &work);
  int StepBand(UCVOffscreen *source, UCVOffscreen *destination, UCVOffscreen *mask);
  int DiffuseBand(const UCRect &band, UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask,
                  const UCRect &work);

  // 0 threshold table, 1 ordered dither, 2 error diffusion.
  int32_t mode = 0;
  // Table entries below it give 0, the rest 255.
  int32_t level = 127;
  int32_t firstStart = 1;
  int32_t stepCount = 0;
  int32_t stepTotal = 0;
  UCRect workRect{0, 0, 0, 0};
  UCVOffscreen *selectionMask = nullptr;
  int32_t maskOwned = 0;
  UCTArray<tagRECT> blockList;

  int32_t bandLeft = 0, bandTop = 0, bandRight = 0, bandBottom = 0;
  std::vector<unsigned char> bandBuffer;
  int32_t bandStride = 0;
  std::vector<unsigned char> maskBuffer;
  int32_t maskStride = 0;
  // Three rows of errors, each errorRowLength entries per channel.
  std::vector<int32_t> errorRows;
  int32_t *errorCurrent = nullptr, *errorNext = nullptr, *errorAfter = nullptr;
  int32_t errorRowLength = 0;
  int32_t errorRowBytes = 0;

 private:
  void BuildTable();
  void ClearErrors();
  void GatherBand(const UCRect &rows, UCVOffscreen *source, UCVOffscreen *mask, int top);
  void DiffuseRow(unsigned char *row, int channels);
  void ScatterBand(const UCRect &rows, UCVOffscreen *destination, UCVOffscreen *mask, int sourceBits, int top);

  UCVOffscreenAutoLock layerLock, sourceLock, maskLock;
  UCProgressBar progress;
  UCLookUpTable table;
};
