// A 300 x 400 pixel page at 600 dpi with a page view in a window of its own, with frame border layers whose panels are given in
// page pixels, and the tool events of points given in page pixels.
#pragma once

#include <algorithm>
#include <vector>

#include "app/history/domanager.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/tools/toolevent.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/frames/qvframelinelayer.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "platform/ulw/ulhooks.h"

// Ruler geometry is in 1/9600 inch: 16 units are one pixel at 600 dpi.
constexpr double kRulerPx = 16.0;

// Keys held for the length of a test.
struct HeldKeys {
  static inline int shift = 0, ctrl = 0, alt = 0;
  HeldKeys(int s, int c, int a) {
    shift = s;
    ctrl = c;
    alt = a;
    ulSetKeyStateProc([](int key) { return key == 0x10 ? shift : key == 0x11 ? ctrl : key == 0x12 ? alt : 0; });
  }
  ~HeldKeys() { ulSetKeyStateProc(nullptr); }
  HeldKeys(const HeldKeys &) = delete;
  HeldKeys &operator=(const HeldKeys &) = delete;
};

struct RulerToolPage : TestPage {
  RulerToolPage() : TestPage(300, 400, 1, 1) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
  }
  CDoManager &History() { return *handler->GetDoManager(); }
  QVLayer *Frames(const char *name) {
    QVLayer *l = QVLayer::CreateLayer(QVKIND_FRAME_LINE, 0, page, 0);
    if (!l) {
      l = new QVFrameLineLayer;
      l->SetPageDocument(page);
      l->SetLayerID(QVLayer::NextLayerID());
    }
    l->SetName(name);
    page->InsertLayer(l, -1, 0);
    Layers().SetCurrentLayer(l, 1, 1);
    return l;
  }
  // A closed rectangular panel, page pixels.
  static QVRulerObject *Panel(QVLayer *l, double left, double top, double right, double bottom) {
    QVRulerObject *r = qvPanel({UCPointD(left * kRulerPx, top * kRulerPx), UCPointD(right * kRulerPx, top * kRulerPx),
                                UCPointD(right * kRulerPx, bottom * kRulerPx), UCPointD(left * kRulerPx, bottom * kRulerPx)},
                               1, kRulerPx);
    l->GetRulerData()->AddObject(r);
    return r;
  }
  static QVRulerFunction *Rulers(QVLayer *l) { return dynamic_cast<QVRulerFunction *>(l); }
  // The panels' boxes in page pixels, top to bottom, then left to right.
  static std::vector<UCRectD> Boxes(QVLayer *l) {
    std::vector<UCRectD> out;
    QVRulerFunction *r = Rulers(l);
    for (int i = 0; i < r->GetRulerCount(); ++i) {
      const UCRectD b = r->GetRulerObject(i)->GetBoundingBox();
      out.emplace_back(b.left / kRulerPx, b.top / kRulerPx, b.right / kRulerPx, b.bottom / kRulerPx);
    }
    std::sort(out.begin(), out.end(), [](const UCRectD &a, const UCRectD &b) {
      return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return out;
  }
  CPageView *View() { return &view; }
  TOOL_EVENT At(double x, double y) {
    TOOL_EVENT e;
    e.view = View();
    UCPoint w;
    View()->PageToWindowPoint(w, static_cast<int>(x), static_cast<int>(y));
    e.window = w;
    View()->WindowToPagePoint(e.page, w.x, w.y);
    return e;
  }
};
