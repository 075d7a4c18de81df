// A page's layers drawn as an export draws them: block by block, for output, into a 32-bit image made
// white first.
#pragma once

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvrender.h"

inline void qvRenderForOutput(UCVOffscreen *image, QVLayerArray *layers) {
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(image->GetRect(), 0, UCVOffscreen::ccrWhite32Bit);
  UCBlockGetter blocks(image, image->GetRect(), 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    _RENDERLAYERINFO info;
    info.targetRect = piece;
    info.renderFlags = QVRENDER_NO_PAGE_VIEW | QVRENDER_OUTPUT;
    QVRender::BlockRender(image, layers, info, nullptr);
  }
}
