/*
 * Appends each accepted rectangle to one list shared by the whole program; null images, depths
 * below 8 bits and sides under 2 pixels go unrecorded.
 */
#include "app/filters/imagesmooth.h"

#include "common/image/ucvoffscreen.h"

namespace {

std::vector<UCRect> &calls() {
  static std::vector<UCRect> list;
  return list;
}

}  // namespace

void SmoothImageEdges(UCVOffscreen *image, const UCRect &rect) {
  if (!image || image->GetBitCount() < 8 || rect.Width() < 2 || rect.Height() < 2) return;
  calls().push_back(rect);
}

// The reference stays live: later calls and a clear change what it shows.
const std::vector<UCRect> &SmoothImageEdgesCalls() { return calls(); }

void ClearSmoothImageEdgesCalls() { calls().clear(); }
