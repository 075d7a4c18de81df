// The progress bar of a ruler image being drawn, shown only while the layer asks for one.
#pragma once

#include <cstdint>

#include "common/string/ucstring.h"
#include "common/thread/ucprogressbar.h"
#include "core/layers/qvlayerkind.h"

struct QVRulerProgress {
  UCProgressBar bar;
  bool shown = false;
  QVRulerProgress(bool show, int total, uint32_t captionId) {
    if (!show) return;
    UCString caption;
    qvLoadCoreText(caption, captionId);
    bar.Create(total, caption.GetStr());
    shown = true;
  }
  void Step() {
    if (shown) bar.Step();
  }
};
