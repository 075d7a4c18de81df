// A page in a page document handler, with the page's history, for the tests of the records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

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

// Whether the handler's backup holds the layer as it is now, as the next edit's undo record reads it:
// the raster copy of this layer pixel for pixel at its offset, or the vector copy stroke for stroke.
inline ::testing::AssertionResult BackupInStep(HistoryPage &p, QVLayer *layer) {
  if (auto *vector = dynamic_cast<QVVectorV4Layer *>(layer)) {
    auto *backup = dynamic_cast<QVVectorV4Layer *>(p.handler.GetBackupVectorLayer());
    if (!backup) return ::testing::AssertionFailure() << "no vector backup";
    QVVStroke *a = vector->GetDataBase()->GetStroke().GetHead();
    QVVStroke *b = backup->GetDataBase()->GetStroke().GetHead();
    for (int i = 0; a || b; ++i, a = a->Next(), b = b->Next())
      if (!a || !b || !(a->GetBound() == b->GetBound()) || a->Get32BitColor() != b->Get32BitColor())
        return ::testing::AssertionFailure() << "stroke " << i << " differs";
    return ::testing::AssertionSuccess();
  }
  CBitmapLayerBackup *backup = p.handler.GetLayerBackup();
  if (backup->GetLayer() != layer) return ::testing::AssertionFailure() << "the backup holds another layer";
  UCVOffscreen *image = layer->GetOffscreenImage();
  UCVOffscreen *saved = backup->GetImage() ? backup->GetImage()->GetThisOffscreen() : nullptr;
  if (!image || !saved) return image == saved ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "one image missing";
  const UCPoint offset = layer->GetRealOffset();
  if (backup->GetOffset().x != offset.x || backup->GetOffset().y != offset.y)
    return ::testing::AssertionFailure() << "the backup lies at another offset";
  if (saved->GetWidth() != image->GetWidth() || saved->GetHeight() != image->GetHeight())
    return ::testing::AssertionFailure() << "the backup has another size";
  if (Pixels(saved) != Pixels(image)) return ::testing::AssertionFailure() << "the pixels differ";
  return ::testing::AssertionSuccess();
}

// The record on top of the history undone and redone, the backup checked after each as the next edit meets it.
inline void ExpectBackupInStepThroughUndoAndRedo(HistoryPage &p, QVLayer *layer) {
  p.history.Undo(nullptr, 1);
  EXPECT_TRUE(BackupInStep(p, layer)) << "after undo";
  p.history.Redo(nullptr, 1);
  EXPECT_TRUE(BackupInStep(p, layer)) << "after redo";
}
