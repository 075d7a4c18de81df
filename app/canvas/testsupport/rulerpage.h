// A page in a window at scale 1 with a ruler layer as the current layer, rulers drawn on it by page
// points, and the key state the controls read held in a table.
#pragma once

#include <initializer_list>
#include <map>

#include "app/history/domanager.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace rulerpage {

inline std::map<int, int> &Keys() {
  static std::map<int, int> keys;
  return keys;
}
inline int KeyState(int key) { return Keys().count(key) ? Keys()[key] : 0; }

struct RulerPage {
  TestPage t;
  QVLayer *layer;

  explicit RulerPage(int width = 1200, int height = 1600) : t(width, height, 1, 1) {
    Keys().clear();
    ulSetKeyStateProc(KeyState);
    t.view.SetScaleAt(1.0, nullptr, 1);
    layer = t.Add(QVKIND_RULER);
    t.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  }
  ~RulerPage() { ulSetKeyStateProc(nullptr); }
  RulerPage(const RulerPage &) = delete;
  RulerPage &operator=(const RulerPage &) = delete;

  CPageView *view() { return &t.view; }
  // A layer of a ruler-holding kind on top.
  QVLayer *AddLayer(uint32_t kind) {
    // Frame images live in the virtual memory.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return t.Add(kind);
  }
  QVRulerFunction *Rulers(QVLayer *l = nullptr) { return dynamic_cast<QVRulerFunction *>(l ? l : layer); }
  // Page pixels at 600 dpi are 16 ruler units.
  QVRulerObject *Add(std::initializer_list<UCPointD> page, int kind = 0, QVLayer *l = nullptr, int closed = 0) {
    UCPointD points[16];
    int n = 0;
    for (const UCPointD &p : page) points[n++] = UCPointD(p.x * 16, p.y * 16);
    return Rulers(l)->AddRuler(points, n, closed, UCLength(1, 2, 600), kind);
  }
  // A closed panel border.
  QVRulerObject *Panel(QVLayer *l, double left, double top, double right, double bottom) {
    return Add({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, 0, l, 1);
  }
  static UCPointD Page(const UCPointD &ruler) { return UCPointD(ruler.x / 16, ruler.y / 16); }
  CDoManager *History() { return t.handler->GetDoManager(); }
  static void Hold(int key, int down) { Keys()[key] = down; }
};

}  // namespace rulerpage
