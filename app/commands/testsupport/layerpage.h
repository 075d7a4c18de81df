// A page of 300 x 400 pixels at 600 dpi in a page window whose view has no window of its own, for the
// commands that change the page's layers.
#pragma once

#include <memory>
#include <vector>

#include "app/commands/commandtable.h"
#include "app/history/domanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/archive/ucarchivemem.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerarray.h"

// Owns the view that Bind creates, and gives commands a page window with a handler and a view but
// no real window behind them.
class LayerPageWindow : public CPageWindow {
 public:
  // Call it once per window: each call creates a view, and the destructor deletes the one held
  // last.
  void Bind(CPageDocHandler *handler) {
    SetPageDocHandler(handler);
    m_pageView = new CPageEditView;
    m_pageView->AttachDocHandler(handler);
  }
  ~LayerPageWindow() override {
    if (!m_pageView) return;
    // The view lets go of the handler before it is deleted. The pointer is then cleared because
    // the base class destructor runs after this one.
    m_pageView->DetachDocHandler();
    delete m_pageView;
    m_pageView = nullptr;
  }
};

// Members are destroyed in reverse order, so main, declared first, outlives the window and the
// table.
struct LayerPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  LayerPageWindow window;
  CCommandTable table;

  // structure 1 a single page, 0 a spread.
  explicit LayerPage(int structure = 1, uint32_t pageMode = 0) {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(0);
    info.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
    page->CreateNewPage(info, 0);
    page->GetPageInfo()->SetStructure(structure, 0);
    page->GetPageInfo()->SetPageMode(pageMode);
    handler->SetDocument(page);
    window.Bind(handler);
    // Gives up the fixture's own reference once the window is bound; the handler and page pointers
    // are then used on the strength of the window's hold.
    handler->Release();
  }
  LayerPage(const LayerPage &) = delete;
  LayerPage &operator=(const LayerPage &) = delete;

  // Points at this object's own table and window, so the context must not outlive the fixture.
  COMMAND_CONTEXT Context() { return COMMAND_CONTEXT{&table, nullptr, &window, &window}; }
  QVLayerArray &Layers() { return *page->GetLayerArray(); }
  CDoManager &History() { return *handler->GetDoManager(); }
  // Serializes the whole page, so two states can be compared byte for byte, for example before a
  // command and after its undo.
  QVBytes Bytes() {
    auto ar = qvStoringArchive();
    page->Serialize(*ar);
    return qvStoredBytes(*ar);
  }
};
