// A page window on a new blank page of the given size in pixels, as the tests of the running
// application open one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/history/domanager.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

inline CPageWindowObject *NewTestPageWindow(int width, int height, int resolution) {
  auto *w = new CPageWindowObject;
  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(resolution);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(width, 0, resolution), UCLength(height, 0, resolution));
  EXPECT_EQ(w->New(&info), 1);
  return w;
}

// A page window on a new 300 x 400 pixel page whose one layer, current, is a raster layer of the given
// bit count.
struct QvOneLayerPage {
  CPageWindowObject *window;
  QVLayerArray *layers;
  QVLayer *layer;
  explicit QvOneLayerPage(int bits) {
    window = NewTestPageWindow(300, 400, 600);
    QVPageDocument *page = window->GetPageDocument();
    layers = page->GetLayerArray();
    layers->SetCurrentLayer(nullptr, 0, 1);
    while (layers->GetCount() > 0) layers->SimpleDelete(0, 1);
    layer = qvAddLayer(*page, 0x5, bits, "layer");
    layers->SetCurrentLayer(layer, 0, 1);
  }
  ~QvOneLayerPage() {
    layers->SetCurrentLayer(nullptr, 0, 1);
    window->DeleteWindow();
  }
  QvOneLayerPage(const QvOneLayerPage &) = delete;
  QvOneLayerPage &operator=(const QvOneLayerPage &) = delete;
  CDoManager *History() const { return window->GetPageDocHandler()->GetDoManager(); }
};

// A page window on a new 300 x 400 pixel page at 600 dpi with the layers a new page gets, saved into the
// folder as page.qpg and opened as the program opens a page; adjust may change the geometry first.
inline CPageWindowObject *OpenSavedTestPage(const std::string &folder,
                                            const std::function<void(QVPageInfo &)> &adjust = {}) {
  std::filesystem::create_directories(folder);
  QVPageInfo geometry;
  geometry.SetBaseResolution(600);
  geometry.SetUnit(0);
  geometry.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
  if (adjust) adjust(geometry);
  {
    QVPageDocument made;
    made.ShowProgress(0);
    made.CreateNewPage(geometry, 1);
    made.SetDocumentFilePath(UCFilePath((folder + "/page.qpg").c_str()));
    EXPECT_TRUE(made.OnSaveDocument(nullptr));
  }
  auto *w = new CPageWindowObject;
  EXPECT_EQ(w->OpenPage(UCFilePath((folder + "/page.qpg").c_str())), 1);
  return w;
}

// A frame folder over the page area given, opened in a page window of its own as Enter on it opens one:
// that window, or null.
inline CPageWindow *OpenTestPanelWindow(CPageDocHandler *handler, const UCRect &area, QVLayer **folder = nullptr) {
  QVLayer *l = qvAddLayer(*handler->GetPageDocument(), QVKIND_FRAME_FOLDER, 8, "panel");
  if (auto *b = dynamic_cast<QVBitmapLayer *>(l)) b->SetFrameArea(area);
  if (folder) *folder = l;
  if (handler->OpenFrameFolder(l) != 1) return nullptr;
  UCTArray<CPageWindow *> windows;
  handler->CollectWindowsOfFrameFolder(l, windows);
  return windows.GetSize() == 1 ? windows[0] : nullptr;
}
