// A page in a page document handler, with the page's history, for the tests of the records.
#pragma once

#include <cstdint>
#include <vector>

#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

struct HistoryPage {
  explicit HistoryPage(int width = 300, int height = 300) {
    page = new QVPageDocument;
    qvTestGeometry(*page, width, height);
    handler.SetDocument(page);
  }
  QVLayer *Add(uint32_t kind, int bits = 8, const char *name = "layer", int indent = 0) {
    return qvAddLayer(*page, kind, bits, name, indent);
  }
  // Makes the layer current with a fresh backup, as the page view does before an edit.
  void Edit(QVLayer *layer) {
    page->GetLayerArray()->SetCurrentLayer(layer, 0, 0);
    handler.BackupLayer(layer, 1);
  }
  QVLayerArray *Layers() { return page->GetLayerArray(); }

  QVTestMain main;
  CPageDocHandler handler;
  QVPageDocument *page = nullptr;
  CDoManager &history = *handler.GetDoManager();
};

// Every pixel of an image, row by row.
inline std::vector<uint32_t> Pixels(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 0);
  std::vector<uint32_t> out;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      out.push_back(image->GetColor());
    }
  return out;
}

inline void Paint(UCVOffscreen *image, const UCRect &r, uint32_t seed) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      image->MoveCursor(x, y);
      image->SetColor((seed * 2654435761u) ^ uint32_t(x * 31 + y * 17));
    }
}
