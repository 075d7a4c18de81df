// The block kernels walk one destination block at a time: a render target that spans several blocks is
// handed on piece by piece.
#pragma once

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvrenderlayerinfo.h"

template <class Fn>
void qvForEachDestinationBlock(UCVOffscreen *dst, const _RENDERLAYERINFO &info, Fn &&fn) {
  const UCRect &t = info.targetRect;
  if (t.IsRectEmpty()) return;
  if ((t.left >> 8) == ((t.right - 1) >> 8) && (t.top >> 8) == ((t.bottom - 1) >> 8)) {
    fn(info);
    return;
  }
  UCBlockGetter blocks(dst, t, 1);
  UCRect piece;
  _RENDERLAYERINFO part = info;
  while (blocks.GetNextBlock(piece)) {
    part.targetRect = piece;
    fn(part);
  }
}
