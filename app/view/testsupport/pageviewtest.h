// A page of 300 x 400 pixels at 600 dpi in a handler, and a page view in a popup window bound to it.
#pragma once

#include <memory>

#include "app/view/pageview.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"

class TestPageView : public QvPopupView<CPageView> {
 public:
  void GetWndClassName(UCString &name) override { name = "QvTestPageView"; }
  int updates = 0;
  void SetTextArea(int on) { showTextArea = on; }
  void SetFrameArea(int on) { showFrameArea = on; }
  void SetNavigator(int on) { isNavigator = on; }
  void Update(int code, void *rect) override {
    ++updates;
    CPageView::Update(code, rect);
  }
};

struct TestPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  TestPageView view;

  // structure 1 a single page, 0 a spread; layers: with the grid and the crop marks of a new page.
  explicit TestPage(int width = 300, int height = 400, int structure = 1, int withWindow = 0, double dpi = 600) {
    QVPageInfo info;
    info.SetBaseResolution(dpi);
    info.SetUnit(0);
    info.SetPageSize(UCLength(width, 0, dpi), UCLength(height, 0, dpi));
    page->CreateNewPage(info, 0);
    page->GetPageInfo()->SetStructure(structure, 0);
    handler->SetDocument(page);
    if (withWindow) {
      const RECT r{0, 0, 400, 300};
      view.Create(nullptr, &r);
    }
    view.AttachDocHandler(handler);
  }
  ~TestPage() {
    view.DetachDocHandler();
    if (view.IsCreated()) view.Close();
    handler->Release();
  }
  TestPage(const TestPage &) = delete;
  TestPage &operator=(const TestPage &) = delete;

  // A layer of the kind made by the page, inserted at the index (-1 the top) with the indent.
  QVLayer *Add(uint32_t kind, int index = -1, int indent = 0, int bits = 8) {
    QVLayer *l = page->CreateNewLayer(0, 0, bits, 600, "layer", kind, 0);
    l->SetPaletteIndent(indent);
    page->InsertLayer(l, index, 0);
    return l;
  }
  QVLayerArray &Layers() { return *page->GetLayerArray(); }
};
