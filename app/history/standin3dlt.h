// The 3D layout control of a page view, as far as the undo records reach it, until the 3D layout
// subsystem brings its own: it only notes the calls.
#pragma once

#include <vector>

#include "app/canvas/bitmapcontrol.h"

class CPageView;
class QVFolderLayer;
class QVLayer;
class QVRulerObject;

class C3DLTControl : public CBitmapControl {
 public:
  struct Call {
    int what;  // 0 RefreshForUndo, 1 ResetTarget, 2 Render
    QVFolderLayer *folder;
    int flag;
  };
  QVFolderLayer *GetFolder() const { return folder; }
  void RefreshForUndo(QVFolderLayer *target) { calls.push_back({0, target, 0}); }
  void ResetTarget(int flag) { calls.push_back({1, folder, flag}); }
  void Render(int flag) { calls.push_back({2, folder, flag}); }
  // The perspective rulers of a ruler layer for the layout; only noted.
  void SetRulers(QVLayer *layer, const std::vector<QVRulerObject *> &rulers) {
    rulerLayer = layer;
    handedRulers = rulers;
  }

  QVFolderLayer *folder = nullptr;
  std::vector<Call> calls;
  QVLayer *rulerLayer = nullptr;
  std::vector<QVRulerObject *> handedRulers;
};

// The view's canvas control when it is a 3D layout control.
C3DLTControl *DoView3DLTControl(CPageView *view);
