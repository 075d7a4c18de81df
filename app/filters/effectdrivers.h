// Drivers that let the on-canvas lightning points run an effect: the effect's point list kept in step
// with the page view's control points, and its passes run in the engine's order of operations.
#pragma once

#include <cstdint>
#include <vector>

#include "common/geometry/ucrect.h"

class CPageView;

struct EffectPoint {
  int32_t active = 0;
  int32_t second = 0;
  double radius = 0.0;
  double innerRadius = 0.0;
  int32_t x = 0, y = 0;
};

// The part of an effect the drivers read and write; the effect itself is its owner's.
class CCanvasEffect {
 public:
  virtual ~CCanvasEffect() = default;
  virtual int Start() = 0;
  virtual int Step(int checkAbort) = 0;
  virtual int Finish() = 0;

  int32_t busy = 0;
  // 2 set the points up, 1 read them back from the page view, 0 write them out to it.
  int32_t pointMode = 2;
  int32_t stepParameter = 0;
  int32_t stepWord = 0;
  UCRect referenceRect{0, 0, 0, 0};
  // Positions are stored as rectangle positions times scale2 / scale1.
  double scale1 = 1.0, scale2 = 1.0;
  int32_t pointCount = 0;
  EffectPoint points[10];
  // 0 both parts, 1 only the first, 2 only the second.
  int32_t parts = 0;
  // 0: the run drivers do nothing.
  int32_t enable = 1;
};

int SetupEffectPoints(CCanvasEffect *effect, CPageView *view);
// 1 after running, 0 when the effect is not enabled.
int RunEffectPasses(CCanvasEffect *effect, int parameter);
int RunEffectPassList(CCanvasEffect *effect, const std::vector<int32_t> &list);
void RunEffectOnce(CCanvasEffect *effect);
