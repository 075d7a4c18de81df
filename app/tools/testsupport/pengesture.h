// A test page with the twelve pen operations installed, and strokes fed to a tool one packet per point.
#pragma once

#include <algorithm>
#include <memory>

#include "app/tools/penop.h"
#include "app/tools/tool.h"
#include "app/tools/toolevent.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

// The first byte of a layer pixel; -1 where no block is allocated yet.
inline int LayerByte(QVLayer *layer, int x, int y) {
  UCVOffscreen *im = layer->GetOffscreenImage();
  UCVOffscreenAutoLock lock(im, 0);
  int count = 0;
  const unsigned char *p = im->GetSpan(x, y, count);
  return p ? p[0] : -1;
}

// The number of a vector layer's strokes and their extent along x, in layer pixels.
inline int StrokeSpan(QVLayer *layer, int &left, int &right) {
  auto *v = dynamic_cast<QVVectorV4Layer *>(layer);
  left = 1 << 30;
  right = -(1 << 30);
  int n = 0;
  for (QVVStroke *s = v->GetDataBase()->GetStroke().GetHead(); s; s = s->next, ++n) {
    left = std::min(left, int(s->bound.left / 16));
    right = std::max(right, int(s->bound.right / 16));
  }
  return n;
}

struct PenGesture {
  TestPage page;
  std::unique_ptr<CPenOp> ops[CPenOp::kCopies];
  CPenOp *pointers[CPenOp::kCopies] = {};
  PenGesture() {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    for (int i = 0; i < CPenOp::kCopies; ++i) {
      ops[i] = std::make_unique<CPenOp>();
      pointers[i] = ops[i].get();
    }
    SetPenOps(pointers);
  }
  ~PenGesture() { SetPenOps(nullptr); }
  PenGesture(const PenGesture &) = delete;
  PenGesture &operator=(const PenGesture &) = delete;

  // A current layer of the page, 300 x 400 at 600 dpi.
  QVLayer *AddLayer(uint32_t kind, int bits = 8) {
    QVLayer *layer = page.page->CreateNewLayer(300, 400, bits, 600, "ink", kind, 1);
    page.page->InsertLayer(layer, -1, 0);
    page.page->SetCurrentLayer(layer);
    return layer;
  }
  // A rectangle selected, replacing (SELECT_NEW) or joining (SELECT_ADD) what was selected.
  void Select(const UCRect &r, int mode = SELECT_NEW) {
    CSelectArea *area = page.handler->GetSelectArea();
    if (!area->GetOffscreen(0)) area->CreateMaskLayers(1);
    area->SelectRect(&page.view, r, mode, 0, 0);
  }
  TOOL_EVENT At(int x, int y, double pressure = 1.0) {
    TOOL_EVENT e;
    e.view = &page.view;
    e.page = UCPoint(x, y);
    e.window = e.page;
    e.color = 0xFF000000u;
    e.packet.pressure = pressure;
    e.packet.pointerKind = QVD_POINTER_PEN;
    return e;
  }
  void Stroke(CTool &tool, int x0, int y, int x1) {
    tool.OnLButtonDown(At(x0, y));
    for (int x = x0 + 5; x <= x1; x += 5) tool.OnLButtonDrag(At(x, y));
    tool.OnLButtonUp(At(x1, y));
  }
};
