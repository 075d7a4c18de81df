// The fill parameter block of the bucket tools, as far as the paint records copy, describe and store
// it. The bucket tools replace it.
#pragma once

#include <cstdint>

#include "common/length/uclength.h"

struct CFloodParam {
  CFloodParam() { SetDefault(); }
  void SetDefault() { *this = CFloodParam(0); }

  uint32_t optionMask = 0;
  int32_t closeGapUse = 0;       // "FloodCloseGapUse"
  int32_t expandUse = 0;         // "FloodExpandUse"
  UCLength closeGap{0, 2};       // "FloodCloseGap"
  UCLength expand{0, 2};         // "FloodExpand"
  double colorMargin = 0;        // "FloodColorMargin"
  int32_t useFrame = 0;          // "FloodUseFrame"
  int32_t referMultiLayer = 0;   // "FloodReferMultiLayer"
  int32_t referLayerType = 0;    // "FloodReferLayerType"
  int32_t notReferDraft = 0;     // "FloodNotReferDraft"
  int32_t notReferText = 0;      // "FloodNotReferText"
  int32_t vectorCenter = 0;      // "FloodVectorCenter"

 private:
  explicit CFloodParam(int) {}
};
