// The working context of the tone filters on a raster layer: a filter record turned into 256-entry
// tables of densities (0 no ink, 255 full ink; colour channels go in as 255 - c), those tables applied
// block by block within the page's selection, and the cubic resize of 8-bit images.
#pragma once

#include <cstdint>

#include "common/geometry/ucrect.h"
#include "core/layers/qvlayerfilterdata.h"

class CPageView;
class QVLayer;
class UCVOffscreen;

class CLayerFilterApply {
 public:
  // With noActiveView 0 the page view is the active page window's.
  explicit CLayerFilterApply(int noActiveView = 0);
  ~CLayerFilterApply();
  CLayerFilterApply(const CLayerFilterApply &) = delete;
  CLayerFilterApply &operator=(const CLayerFilterApply &) = delete;

  // Fill an existing table; 0 (table untouched) for 0 and for values outside -127..127.
  static int MakeContrastTable(UCLookUpTable &table, int value);
  static int MakeBrightnessTable(UCLookUpTable &table, int value);
  // Contrast, then brightness, then the tone curve of the record.
  int MakeLookUpTable(UCLookUpTable &table);
  int MakeThresholdTable(UCLookUpTable &table);
  int MakePosterizeTable(UCLookUpTable &table);
  int MakeLevelTable(UCLookUpTable &table);

  // Mode 1 turns colour into black ink whose alpha is the complement of the looked-up gray.
  static uint32_t LookUpPixel(uint32_t pixel, int bitCount, int mode, const unsigned char *table);
  // From source into destination over (x, y, width, height), within the selection unless ignored.
  void ApplyLookUpTable(UCVOffscreen *destination, int x, int y, int width, int height, UCVOffscreen *source, int, int,
                        const UCLookUpTable &table, int mode);
  void ApplyLookUpTables(UCVOffscreen *destination, int x, int y, int width, int height, UCVOffscreen *source, int, int,
                         const UCLookUpTable *tables, int count);

  // The 8-bit source rectangle onto the 8-bit destination rectangle.
  void ResampleCubic(UCVOffscreen *destination, int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy,
                     int sw, int sh);
  // The vertical pass: rows sy..sy+sh-1 of w columns resized down to dh rows at (dx, dy); a height of
  // 1 takes the first source row.
  static void ResampleColumnsCubic(UCVOffscreen *destination, int dx, int dy, int dh, UCVOffscreen *source, int sx,
                                   int sy, int w, int sh);

  // The 4 x 4 ordered dither of source (sx, sy, width, height) into destination at (x, y), as 2-bit
  // codes; invert swaps ink and no ink; alwaysDither dithers 16- and 32-bit sources as well.
  void OrderedDither(UCVOffscreen *destination, int x, int y, int width, int height, UCVOffscreen *source, int sx,
                     int sy, int invert, int alwaysDither);
  // Error diffusion over three rows of the source's densities into destination (the source itself when
  // null): pixels darker than half become ink, the rest nothing.
  void ErrorDiffuse(UCVOffscreen *source, UCVOffscreen *destination);

  // Contrast and brightness (each -100..100) that stretch the image's occupied tones; 0 when none found.
  static int ComputeAutoContrast(UCVOffscreen *image, int x, int y, int width, int height, int *contrastOut,
                                 int *brightnessOut);

  QVLayerFilterData filterData;
  CPageView *pageView = nullptr;
  QVLayer *layer = nullptr;
  int32_t showProgress = 0;
  int32_t ignoreSelection = 0;
  uint32_t progressTextId = 0;

 private:
  // The selection's mask for the target layer, narrowing work to its bounds; null without a selection,
  // when it is ignored, or for a rectangle unless always. owned is set when the caller must delete it.
  UCVOffscreen *SelectionMask(UCRect &work, int always, UCVOffscreen *&owned) const;
  void Apply(UCVOffscreen *destination, const UCRect &area, UCVOffscreen *source, const unsigned char *table, int mode,
             int chained);
};

// Straight from (S, A) to (E, B), A below S and B from E on.
void FillLinearRamp(unsigned char *table, int end, int start, int startValue, int endValue);
