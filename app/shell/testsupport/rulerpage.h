// A page file written for a journey: a page of the size in pixels with one ruler layer, current,
// holding straight rulers given by their two ends in page pixels.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/shell/testsupport/journeypage.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerkind.h"

inline bool QvWriteRulerPage(const std::string &path, int width, int height,
                             const std::vector<std::array<UCPointD, 2>> &rulers, const UCLength &lineWidth) {
  return QvWriteJourneyPage(path, width, height, [&](QVPageDocument &page) -> QVLayer * {
    QVLayer *layer = qvAddLayer(page, QVKIND_RULER, 8, "Rulers");
    auto *function = dynamic_cast<QVRulerFunction *>(layer);
    if (!function) return nullptr;
    // Ruler points are in sixteenths of a page pixel.
    for (const auto &r : rulers) {
      const UCPointD points[2] = {{r[0].x * 16, r[0].y * 16}, {r[1].x * 16, r[1].y * 16}};
      function->AddRuler(points, 2, 0, lineWidth, 0);
    }
    return layer;
  });
}

// Every ruler object of the page's ruler layers, bottom layer first.
inline std::vector<QVRulerObject *> QvRulerObjects(QVLayerArray *layers) {
  std::vector<QVRulerObject *> out;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto *rulers = layers->GetLayer(i)->GetLayerType() == QVKIND_RULER
                       ? dynamic_cast<QVRulerFunction *>(layers->GetLayer(i))
                       : nullptr;
    for (int k = 0; rulers && k < rulers->GetRulerCount(); ++k) out.push_back(rulers->GetRulerObject(k));
  }
  return out;
}
