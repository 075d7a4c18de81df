// The frame border layer of a saved page and its panels' boxes, for the frame journeys.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/pagescreen.h"

inline QVFrameLineLayer *QvFrameLayer(QVPageDocument &page) {
  QVLayerArray *layers = page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    if (layers->GetLayer(i)->GetLayerType() == QVKIND_FRAME_LINE)
      return dynamic_cast<QVFrameLineLayer *>(layers->GetLayer(i));
  return nullptr;
}

// The panels' boxes in ruler units, left to right.
inline std::vector<UCRectD> QvSavedPanels(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<UCRectD> out;
  QVFrameLineLayer *frames = saved.opened ? QvFrameLayer(saved.page) : nullptr;
  for (int k = 0; frames && k < frames->GetRulerCount(); ++k) out.push_back(frames->GetRulerObject(k)->GetBoundingBox());
  std::sort(out.begin(), out.end(), [](const UCRectD &a, const UCRectD &b) { return a.left < b.left; });
  return out;
}
