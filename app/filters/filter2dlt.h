// The conversion of a read photo into a manga-style drawing: black line art (directional masks or edge
// detection) or the photo's densities reduced to a few tone levels or grey steps, from the conversion
// record's source image into a target image. Densities: 0 white, 255 full black.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucrect.h"
#include "common/thread/ucprogressbar.h"

class CPageView;
class QVLayer;
class QVPageDocument;
class UCVOffscreen;
struct _IMPORT2DLTINFO;

// The conversion's names for the fields of the layout record it reads.
struct C2DLTFields {
  explicit C2DLTFields(_IMPORT2DLTINFO &info);

  UCVOffscreen *&sourceImage;
  int32_t &smoothLines;
  int32_t &toneCount;
  int32_t *tonePercent;
  int32_t &toneBorderCount;
  int32_t *toneBorder;
  int32_t &grayStepCount;
  int32_t *grayStep;
  int32_t &blackFill;
  int32_t &blackLevel;
  int32_t &lineMethod;
  int32_t &maskThreshold;
  int32_t *useMask[4];
  int32_t &gapLength;
  double &edgeLowRatio;
  double &edgeHighRatio;
  double &edgeBlurRadius;
  uint32_t &convertMode;
  int32_t &edgeSkipEmpty;
  int32_t &preposterize;
  int32_t &preposterizeLevels;
};

// One range of the tone pass: densities low < v <= high become density.
struct ToneLevelRange {
  int32_t low;
  int32_t high;
  int32_t span;
  uint32_t density;
};

class CFilter2DLT {
 public:
  enum PixelOp { kThreshold = 0, kLevelLookup = 1 };
  static constexpr int kLevelTableSize = 256;

  CFilter2DLT();
  virtual ~CFilter2DLT();
  CFilter2DLT(const CFilter2DLT &) = delete;
  CFilter2DLT &operator=(const CFilter2DLT &) = delete;

  // Draws the conversion of the record's source into target; 1 when a pass ran, 0 when nothing was
  // drawn (a mode past 4, an empty list the mode needs, an empty source, a failed tone pass). Errors of
  // the work images pass on.
  int Execute(_IMPORT2DLTINFO &info, CPageView *view, UCVOffscreen *target);

  // The tone pass into target over the extent of the (rewritten) lists; 0 when it failed.
  int RenderToneLevels(_IMPORT2DLTINFO &info, const UCRect &extent, UCVOffscreen *target);
  int ExtractMaskLines(_IMPORT2DLTINFO &info, const UCRect &extent, UCVOffscreen *target);
  int ExtractEdgeLines(_IMPORT2DLTINFO &info, const UCRect &extent, UCVOffscreen *target);

  // Threshold (param the density t: below t 0, else 255) or level lookup over the rectangle.
  static void ApplyPixelOp(UCVOffscreen *destination, UCVOffscreen *source, const UCRect &rect, PixelOp op,
                           int threshold, const ToneLevelRange *levels = nullptr, int levelCount = 0);
  // The larger density of the two sources per pixel into destination.
  static void CombineMax(UCVOffscreen *destination, UCVOffscreen *first, UCVOffscreen *second, const UCRect &rect);
  // Mask 1..4 over the bordered input (one pixel larger on each side) into output: 255 at a response at
  // or above the threshold, else 0.
  static void ConvolveThreshold(UCVOffscreen *output, UCVOffscreen *bordered, int mask, int threshold);

  // The edge detector's stages over w x h planes of signed values.
  static void Gradients(std::vector<int16_t> &gx, std::vector<int16_t> &gy, UCVOffscreen *input, int w, int h,
                        int skipEmpty);
  static void GradientMagnitude(std::vector<int16_t> &magnitude, const std::vector<int16_t> &gx,
                                const std::vector<int16_t> &gy);
  static void SuppressNonMaxima(std::vector<uint8_t> &candidates, const std::vector<int16_t> &magnitude,
                                const std::vector<int16_t> &gx, const std::vector<int16_t> &gy, int w, int h);
  // Promotes candidates into edges (0 promoted or not a candidate, 128 rejected) and answers the two
  // thresholds found.
  static void Hysteresis(std::vector<uint8_t> &edges, const std::vector<uint8_t> &candidates,
                         const std::vector<int16_t> &magnitude, int w, int h, double lowRatio, double highRatio,
                         int *lowOut = nullptr, int *highOut = nullptr);
  static void FollowEdges(std::vector<uint8_t> &edges, const std::vector<int16_t> &magnitude, int w, int x, int y,
                          int low, std::vector<int32_t> &stack);
  static void MarkPromoted(std::vector<uint8_t> &edges, const std::vector<uint8_t> &candidates);

  // The level table of the tone pass from the rewritten lists; the entry count.
  static int BuildLevelTable(const _IMPORT2DLTINFO &info, ToneLevelRange *table);

  CPageView *pageView = nullptr;
  QVPageDocument *pageDocument = nullptr;
  UCProgressBar progress;

 private:
  void Step(int count = 1);
};
