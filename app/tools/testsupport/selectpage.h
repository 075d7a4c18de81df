// A page of 300 x 400 pixels at 600 dpi with one 8-bit raster layer, shown by an edit view in a window of
// its own (so that the view holds the mouse capture as in the program), the twelve pen operations
// installed, and the keys held down chosen by the test.
#pragma once

#include <memory>
#include <set>

#include "app/history/domanager.h"
#include "app/tools/penop.h"
#include "app/tools/tool.h"
#include "app/tools/toolevent.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagedochandler.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulhooks.h"

class SelectPageView : public QvPopupView<CPageEditView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestSelectPageView"; }
};

// The keys a test holds down: virtual key codes.
inline std::set<int> &HeldKeys() {
  static std::set<int> keys;
  return keys;
}
inline int HeldKeyState(int key) { return HeldKeys().count(key) ? 0x8000 : 0; }

struct SelectPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  SelectPageView view;
  QVLayer *ink = nullptr;
  std::unique_ptr<CPenOp> ops[CPenOp::kCopies];
  CPenOp *pointers[CPenOp::kCopies] = {};

  explicit SelectPage(int bits = 8, uint32_t kind = QVKIND_RASTER_V3) {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    for (int i = 0; i < CPenOp::kCopies; ++i) {
      ops[i] = std::make_unique<CPenOp>();
      pointers[i] = ops[i].get();
    }
    SetPenOps(pointers);
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
    page->CreateNewPage(info, 0);
    page->GetPageInfo()->SetStructure(1, 0);
    handler->SetDocument(page);
    while (page->GetLayerArray()->GetCount()) page->GetLayerArray()->Delete(0, 1);
    ink = Add(kind, bits, "ink");
    MakeCurrent(ink);
    const RECT r{0, 0, 400, 500};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
    handler->GetSelectArea()->CreateMaskLayers(1);
    HeldKeys().clear();
    ulSetKeyStateProc(HeldKeyState);
  }
  ~SelectPage() {
    ulSetKeyStateProc(nullptr);
    HeldKeys().clear();
    view.DetachDocHandler();
    if (view.IsCreated()) view.Close();
    handler->Release();
    SetPenOps(nullptr);
  }
  SelectPage(const SelectPage &) = delete;
  SelectPage &operator=(const SelectPage &) = delete;

  QVLayer *Add(uint32_t kind, int bits, const char *name) {
    QVLayer *l = page->CreateNewLayer(300, 400, bits, 600, name, kind, 1);
    page->InsertLayer(l, -1, 0);
    return l;
  }
  // As the edit view does before a press, the raster records take their before pixels from the copy.
  void MakeCurrent(QVLayer *layer) {
    page->SetCurrentLayer(layer);
    handler->BackupLayer(layer, 1);
  }
  CSelectArea *Area() { return handler->GetSelectArea(); }
  CDoManager &History() { return *handler->GetDoManager(); }
  int Selected(int x, int y) { return Area()->IsSelectedAt(&view, x, y); }

  // An event at a page point.
  TOOL_EVENT At(int x, int y, uint32_t key = 0) {
    TOOL_EVENT e;
    e.view = &view;
    e.page = UCPoint(x, y);
    view.PageToWindowPoint(e.window, x, y);
    e.color = 0xFF000000u;
    e.key = key;
    e.packet.pressure = 1.0;
    return e;
  }
  // A press, moves and a release through the points.
  void Drag(CTool &tool, std::initializer_list<UCPoint> points) {
    const UCPoint *p = points.begin();
    tool.OnLButtonDown(At(p->x, p->y));
    for (++p; p + 1 < points.end(); ++p) tool.OnLButtonDrag(At(p->x, p->y));
    tool.OnLButtonDrag(At(p->x, p->y));
    tool.OnLButtonUp(At(p->x, p->y));
  }
};
