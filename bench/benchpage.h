// A page open in a view of its own, as a page window holds it, for the benchmarks that work through the
// page's handler and view; the core library is set up once per process.
#pragma once

#include "app/windows/pagedochandler.h"
#include "bench/benchimage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "platform/res/qvres.h"

inline void qvBenchMain() {
  static const bool ready = [] {
    qvBenchMemory();
    QVMAININITIALIZE init{};
    init.productCode = 0x51565442;  // 'QVTB'
    init.resourceModule = qvResGetModule();
    init.textResource = qvResFind(init.resourceModule, qvResIntResource(2), QVRES_TYPE_TEXT);
    QVMain::Initialize(init);
    return true;
  }();
  (void)ready;
}

// A blank page of width x height pixels at 600 dpi in a View of the given client size.
template <class View>
struct QvBenchViewPage {
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  View view;
  QvBenchViewPage(int width, int height, const RECT &client) {
    qvBenchMain();
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
    page->CreateNewPage(info, 0);
    handler->SetDocument(page);
    view.Create(nullptr, &client);
    view.AttachDocHandler(handler);
  }
  ~QvBenchViewPage() {
    view.DetachDocHandler();
    view.Close();
    handler->Release();
  }
  QvBenchViewPage(const QvBenchViewPage &) = delete;
  QvBenchViewPage &operator=(const QvBenchViewPage &) = delete;
};
