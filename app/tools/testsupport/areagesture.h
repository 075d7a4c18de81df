// A page shown in a window (so that page and window points differ as on the screen) with the twelve pen
// operations installed, for the tools that mark areas.
#pragma once

#include <memory>

#include "app/tools/penop.h"
#include "app/tools/toolevent.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"

struct AreaGesture {
  TestPage page;
  std::unique_ptr<CPenOp> ops[CPenOp::kCopies];
  CPenOp *pointers[CPenOp::kCopies] = {};
  explicit AreaGesture(double dpi = 600) : page{300, 400, 1, 1, dpi} {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    for (int i = 0; i < CPenOp::kCopies; ++i) {
      ops[i] = std::make_unique<CPenOp>();
      pointers[i] = ops[i].get();
    }
    SetPenOps(pointers);
  }
  ~AreaGesture() { SetPenOps(nullptr); }
  AreaGesture(const AreaGesture &) = delete;
  AreaGesture &operator=(const AreaGesture &) = delete;

  // The current layer, at the page's resolution.
  QVLayer *AddLayer(uint32_t kind, int bits = 8, int width = 300, int height = 400) {
    QVLayer *layer = page.page->CreateNewLayer(width, height, bits, page.page->GetBaseResolution(), "ink", kind, 1);
    page.page->InsertLayer(layer, -1, 0);
    page.page->SetCurrentLayer(layer);
    return layer;
  }
  TOOL_EVENT At(int x, int y, uint32_t key = 0) {
    TOOL_EVENT e;
    e.view = &page.view;
    e.page = UCPoint(x, y);
    page.view.PageToWindowPoint(e.window, x, y);
    e.color = 0xFF000000u;
    e.key = key;
    e.packet.pressure = 1.0;
    e.packet.pointerKind = QVD_POINTER_PEN;
    return e;
  }
};
