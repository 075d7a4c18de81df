// A panel outline for frame folder tests: a kind-0 ruler object, lengths in 1/9600 inch.
#pragma once

#include <vector>

#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"
#include "core/frames/qvruler.h"

inline QVRulerObject *qvPanel(const std::vector<UCPointD> &points, int closed, double width, int doubleLine = 0,
                              double ditch = 0) {
  QVRulerObject *panel = QVRuler::CreateRulerObject(0);
  for (const UCPointD &p : points) panel->AddVertex(p);
  panel->SetClosed(closed);
  panel->SetLineWidth(UCLength(width, 0, 9600));
  panel->SetLineDitch(doubleLine, UCLength(ditch, 0, 9600));
  return panel;
}
