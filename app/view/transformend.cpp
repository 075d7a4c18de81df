// The transform's begin (copies, undo records, the split of what moves from what stays) and its end:
// apply into one group of the page's history, or cancel back to where it began.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/commands/editerase.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/history/doitemselectarea.h"
#include "app/history/doitemtone.h"
#include "app/history/doitemvector.h"
#include "app/history/domanager.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/toolmanager.h"
#include "app/view/pageview.h"
#include "app/view/filtersmartdraw.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/readimageinfo.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4operation.h"
#include "common/base/ucalert.h"
#include "platform/win/winuser.h"

namespace {

constexpr int kTransformGroupName = 5180;
constexpr unsigned kAlertPlaceFailed = 0x808001eau, kAlertPlacePartly = 0x808001ebu;

// An empty rect gives way to the other one, so a running total begun at (0, 0, 0, 0) does not drag
// the origin in: joined with (40, 60, 240, 300) it gives exactly that rect.
UCRect Union(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

// Pixel for pixel, a missing block reading as the clear value and transparent 32-bit pixels alike.
bool SameImage(QVLayer *a, QVLayer *b) {
  // Two layers without an image count as the same, one without and one with do not.
  UCVOffscreen *x = a ? a->GetOffscreenImage() : nullptr, *y = b ? b->GetOffscreenImage() : nullptr;
  if (!x || !y) return x == y;
  if (x->GetBitCount() != y->GetBitCount() || a->GetRealOffset() != b->GetRealOffset() ||
      x->GetWidth() != y->GetWidth() || x->GetHeight() != y->GetHeight())
    return false;
  const int bits = x->GetBitCount();
  // Pixels smaller than a byte are not compared; the images are reported as different, so End goes
  // on to record the layer.
  if (bits < 8) return false;
  const int bytes = bits / 8, w = x->GetWidth(), h = x->GetHeight();
  uint32_t clear32 = 0;
  unsigned char clear8 = 0;
  x->GetClearColor(&clear32);
  x->GetClearColor(&clear8);
  // A 32-bit pixel whose top byte, the alpha, is 0 is read as 0 whatever colour it holds, so
  // 0x00123456 equals an empty pixel.
  auto value = [&](const unsigned char *p, int i) {
    uint32_t v = 0;
    if (p)
      std::memcpy(&v, p + i * bytes, size_t(bytes));
    else
      v = bytes == 4 ? clear32 : clear8;
    return bytes == 4 && !(v >> 24) ? 0u : v;
  };
  // Both images stay locked until the function returns, by whichever return that is.
  UCVOffscreenAutoLock lx(x, 0), ly(y, 0);
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; col += UCVOffscreen::kBlockSize) {
      x->MoveCursor(col, row);
      y->MoveCursor(col, row);
      const unsigned char *p = x->GetCurrentAddress(), *q = y->GetCurrentAddress();
      if (!p && !q) continue;
      const int n = std::min(UCVOffscreen::kBlockSize, w - col);
      // Equal bytes settle a block quickly. Unequal bytes prove nothing yet, since they may differ
      // only in the colour of transparent pixels, so the loop below decides.
      if (p && q && !std::memcmp(p, q, size_t(n * bytes))) continue;
      for (int i = 0; i < n; ++i)
        if (value(p, i) != value(q, i)) return false;
    }
  return true;
}

// The layer's own copy leaves a tone's distortion map behind; it moves with the tone.
QVLayer *CopyWithMap(QVLayer *layer, QVPageDocument *page) {
  QVLayer *copy = layer->CopyLayer(1, page, 0, 0);
  auto *tone = dynamic_cast<QVToneLayer *>(layer);
  auto *toneCopy = dynamic_cast<QVToneLayer *>(copy);
  if (tone && toneCopy && tone->GetDistortionOffscreen()) {
    QVDistortionOffscreen *map = tone->GetDistortionOffscreen();
    QVDistortionOffscreen *mapCopy =
        QVDistortionOffscreen::CreateMap(map->GetVirtualMemory(), map->GetWidth(), map->GetHeight(), map->GetResolution());
    // The pixels are copied into a map of the copy's own, so a later change to one map leaves the
    // other as it was.
    mapCopy->CopyAll(map);
    toneCopy->SetDistortionOffscreen(mapCopy);
  }
  return copy;
}

// Emptying the list as well makes a second call harmless.
void DeleteLayers(UCTArray<QVLayer *> &list) {
  for (int i = 0; i < list.GetSize(); ++i) delete list[i];
  list.SetSize(0);
}

}  // namespace

// Returns 0 when no layer is left to move, before any copy or undo record is made. Otherwise it
// fills lists that share one index per layer: targets are the page's layers, savedCopies their
// untouched state, sourceCopies the part that moves and remainCopies the part that stays. Without
// UI there are no savedCopies. With a floating preview there are no remainCopies, because the
// targets themselves are then emptied where the content left.
int CTransform::Begin(const UCTArray<QVLayer *> &given, int recordUndo, int whole, int withoutUI) {
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  CSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;
  // A selection of nothing or of everything sets no limits, so the frame then comes from the page
  // size.
  const int selected = selection && selection->GetState() != SELECTAREA_NONE && selection->GetState() != SELECTAREA_ALL;
  UCRect maskRect(0, 0, 0, 0);
  if (selected) selection->GetRect(maskRect, 0);
  selectionRectangular = !selection || selection->GetState() != SELECTAREA_SHAPE;
  wholeLayer = whole;
  noUI = withoutUI;
  floatingPreview = liveFloating = 0;
  if (!noUI && mode != 7 && mode != 8) {
    CBaseApp *app = GetApp();
    // 0 renders into the layers during the drag, 1 shows a floating image, 2 shows a floating
    // image with liveFloating set as well. With no application or preferences it is 1.
    const int use = app && app->GetPreferences() ? app->GetPreferences()->m_pageUseTransformPreview : 1;
    floatingPreview = use != 0;
    liveFloating = use == 2;
  }

  // A layer finer than the page mask is not rendered back through the frame, so moving it would lose
  // what it carries.
  const double maskRes = PageResolution();
  UCTArray<QVLayer *> kept;
  for (int i = 0; i < given.GetSize(); ++i) {
    QVLayer *layer = given[i];
    if (!layer) continue;
    UCVOffscreen *image = layer->GetLayerType() == QVKIND_VECTOR_V4 ? nullptr : layer->GetOffscreenImage();
    if (image && image->GetResolution() > maskRes) continue;
    kept.Add(layer);
  }
  if (!kept.GetSize()) return 0;

  QVLayer *mask0 = selection ? selection->GetLayer(0) : nullptr;
  // Taken before anything moves, so that End can put the mask back on a cancel.
  if (!wholeLayer && !noUI && mask0 && page) selectionCopy = mask0->CopyLayer(1, page, 0, 0);
  if (recordUndo) {
    groupUndo = new CDoItemMulti(handler);
    groupUndo->SetNameById(kTransformGroupName);
    if (!wholeLayer && selection && mask0) {
      selectionUndo = new CDoItemSelectArea(handler);
      selectionUndo->Begin(selection);
      selectionUndo->SaveArea(UCRect(0, 0, mask0->GetWidth(), mask0->GetHeight()));
    }
  }
  for (int i = 0; i < kept.GetSize(); ++i) {
    QVLayer *layer = kept[i];
    targets.Add(layer);
    offsets.Add(UCPoint(0, 0));
    const int vector = layer->GetLayerType() == QVKIND_VECTOR_V4;
    if (vector) selectionRectangular = 0;
    // This must precede the erasing below: End restores from it on cancel and compares with it on
    // apply, and SetKeepInPlace refills the old place from it.
    if (!noUI) savedCopies.Add(CopyWithMap(layer, page));
    sourceCopies.Add(CopyWithMap(layer, page));
    if (!floatingPreview) remainCopies.Add(CopyWithMap(layer, page));
    if (recordUndo) {
      if (vector) {
        auto *record = new CDoItemVector(handler, dynamic_cast<QVVectorV4Layer *>(layer));
        record->SaveAllStrokes();
        layerUndo.Add(record);
      } else {
        // Only the state before the change is stored now; End adds the state after it, or drops
        // the record.
        auto *record = new CDoItemBitmapImage(handler, layer->GetLayerID());
        record->SaveBefore(layer);
        layerUndo.Add(record);
      }
    }
  }

  const int v = GetVectorSelectPreference();
  UCRect changed(0, 0, 0, 0);
  if (handler && handler->GetReadImageInfo()) {
    // The placed image starts from nothing at the old place.
    UCTArray<QVLayer *> &cleared = floatingPreview ? targets : remainCopies;
    for (int i = 0; i < cleared.GetSize(); ++i)
      if (UCVOffscreen *image = cleared[i]->GetOffscreenImage()) image->DestroyAllBlock();
    if (!wholeLayer) EraseSelectedArea(handler, sourceCopies, v, 1, nullptr, changed, nullptr);
  } else {
    // The two calls split the content: flag 0 takes the selected part out of what stays, flag 1
    // prepares the copies that move. Keeping the original in place simply skips the first.
    if (!keepInPlace) EraseSelectedArea(handler, floatingPreview ? targets : remainCopies, v, 0, nullptr, changed, nullptr);
    EraseSelectedArea(handler, sourceCopies, v, 1, nullptr, changed, nullptr);
  }

  // Long curves bend badly under a perspective or a mesh; shorter pieces follow it.
  for (int i = 0; i < sourceCopies.GetSize(); ++i)
    if (auto *vector = dynamic_cast<QVVectorV4Layer *>(sourceCopies[i]); vector && vector->GetDataBase())
      for (QVVStroke *s = vector->GetDataBase()->GetStroke().GetHead(); s; s = s->Next())
        QVVEC4OPERATION::DivideLongCurve(s, mode == TRANSFORM_MODE_MESH ? 64 : 256);

  // The frame is the selection's bounds in page coordinates, or else the whole page. If the page
  // size is empty, for instance without a view, the layers' own rects are joined instead.
  UCRect frame(0, 0, 0, 0);
  if (selected && mask0) {
    frame = mask0->LayerToPage(maskRect);
  } else {
    UCSize size(0, 0);
    if (view) view->GetPageSize(size);
    frame = UCRect(0, 0, size.cx, size.cy);
    if (frame.IsRectEmpty())
      for (int i = 0; i < targets.GetSize(); ++i)
        frame = Union(frame, targets[i]->LayerToPage(UCRect(0, 0, targets[i]->GetWidth(), targets[i]->GetHeight())));
  }
  // One extent is added per layer, an empty one for layers without strokes, so that the index
  // matches targets.
  for (int i = 0; i < sourceCopies.GetSize(); ++i) {
    RECT extent{0, 0, 0, 0};
    auto *vector = dynamic_cast<QVVectorV4Layer *>(sourceCopies[i]);
    if (vector && vector->GetDataBase()) {
      const UCRect e = vector->GetDataBase()->CalcExtentRect();
      if (!e.IsRectEmpty()) {
        // The database's units are a sixteenth of a pixel. Division cuts the fraction off, so the
        // rect is widened: 160 to 325 becomes 9 to 22.
        extent = RECT{e.left / 16 - 1, e.top / 16 - 1, e.right / 16 + 2, e.bottom / 16 + 2};
        // For this preference value strokes may reach beyond the selection, so the frame grows to
        // take them in.
        if (v == 1) {
          const UCPoint o = sourceCopies[i]->GetRealOffset();
          frame = Union(frame, UCRect(extent.left + o.x, extent.top + o.y, extent.right + o.x, extent.bottom + o.y));
        }
      }
    }
    layerExtents.Add(extent);
  }
  if (mode == TRANSFORM_MODE_MESH) CreateMesh();
  SetFrameFromRect(frame);
  if (floatingPreview) CreateFloatingImage(frame);
  if (!noUI) {
    // Counts this binding so that Clear or EndFilter releases the tool once for it.
    ++toolBegun;
    BindTool(1);
  }
  return 1;
}

// With applyNow 0 only the flag is stored, for Begin to read. Otherwise the old place is refilled
// from savedCopies or erased again, and without a floating preview the targets are rendered anew,
// since they are composed from the remaining and the moving part.
void CTransform::SetKeepInPlace(int keep, int applyNow) {
  keepInPlace = keep;
  if (!applyNow) return;
  UCTArray<QVLayer *> &list = floatingPreview ? targets : remainCopies;
  if (keep) {
    for (int i = 0; i < list.GetSize(); ++i) RestoreLayerFromCopy(savedCopies.GetAt(i), list[i], 0);
  } else {
    UCRect changed(0, 0, 0, 0);
    EraseSelectedArea(handler, list, GetVectorSelectPreference(), 0, nullptr, changed, nullptr);
  }
  if (!floatingPreview)
    for (int i = 0; i < targets.GetSize(); ++i) {
      RECT *extent = i < layerExtents.GetSize() ? &layerExtents[i] : nullptr;
      // Passed by address and stored back, because TransformLayer may change the layer's offset.
      UCPoint offset = offsets.GetAt(i);
      TransformLayer(targets[i], sourceCopies.GetAt(i), remainCopies.GetAt(i), extent, 0, &offset);
      if (i < offsets.GetSize()) offsets[i] = offset;
    }
  if (view) {
    CPageViewRefresh batch(view);
    batch.BeginMode(1, 0);
    batch.AddRect(beginRect);
    batch.Flush();
  }
}

// Brings a floating preview down into the real layers. Without one there is nothing to do, as the
// targets are rendered during the drag. End does not call this, so it has to run before End
// applies: End compares and records the targets as they stand, and Clear then deletes the source
// copies.
void CTransform::RenderFinalLayers() {
  if (!floatingPreview) return;
  // The floating image carried no selection; the layers take what the moved one covers.
  CSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;
  if (selection && !wholeLayer && selection->GetState() != SELECTAREA_NONE && selection->GetState() != SELECTAREA_ALL) {
    TransformSelection();
    selection->UpdateBounds(nullptr, 1);
  }
  for (int i = 0; i < targets.GetSize(); ++i) {
    RECT *extent = i < layerExtents.GetSize() ? &layerExtents[i] : nullptr;
    UCPoint offset = offsets.GetAt(i);
    // No remaining copy is passed: Begin already took the moved part out of the target itself.
    TransformLayer(targets[i], sourceCopies.GetAt(i), nullptr, extent, 0, &offset);
    if (i < offsets.GetSize()) offsets[i] = offset;
  }
}

// Settles each undo record exactly once, by handing it to the group or deleting it, and finishes
// through Clear on both paths. An image being placed takes its own route: it renders itself or
// drops its work layers, and the records gathered by Begin are deleted.
void CTransform::End(int apply, int quiet) {
  CSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;
  if (CReadImageInfo *import = handler ? handler->GetReadImageInfo() : nullptr) {
    if (apply) {
      const int answer = import->IsLayoutKind() ? import->RenderLayout(this) : import->Render(this);
      // 1 and 2 each raise their own alert; other answers end without a message.
      if (answer == 1 || answer == 2) {
        UCAlert alert;
        alert.SetAlertID(answer == 1 ? kAlertPlaceFailed : kAlertPlacePartly, 0);
        alert.doAlert(view ? static_cast<HWND>(*view) : nullptr);
      }
    } else {
      import->DeleteWorkLayers();
    }
    handler->SetReadImageInfo(nullptr);
    for (int i = 0; i < layerUndo.GetSize(); ++i) delete layerUndo[i];
    layerUndo.SetSize(0);
    delete selectionUndo;
    delete groupUndo;
    selectionUndo = nullptr;
    groupUndo = nullptr;
    Clear(quiet);
    return;
  }
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVLayer *layer = targets[i];
    CDoItem *record = layerUndo.GetAt(i);
    if (apply && groupUndo) {
      if (layer->GetLayerType() == QVKIND_VECTOR_V4) {
        if (record) groupUndo->AddChild(record);
      } else if (auto *bitmap = dynamic_cast<CDoItemBitmapImage *>(record)) {
        QVLayer *saved = savedCopies.GetAt(i);
        // SaveAfter is reached only if the pixels differ from the saved copy or there is none, so
        // an unchanged raster layer adds no undo step.
        if ((!saved || !SameImage(saved, layer)) && bitmap->SaveAfter(layer))
          groupUndo->AddChild(bitmap);
        else
          delete bitmap;
      }
      auto *tone = dynamic_cast<QVToneLayer *>(layer);
      auto *before = dynamic_cast<QVToneLayer *>(savedCopies.GetAt(i));
      // The image record does not cover a tone's distortion map, so the map from the saved copy is
      // recorded separately as the old state.
      if (tone && tone->GetDistortionOffscreen() && before && before->GetDistortionOffscreen()) {
        UCVOffscreen *map = before->GetDistortionOffscreen();
        groupUndo->AddChild(new CDoItemToneDistortion(handler, tone, map->GetRect(), 1, map));
      }
      layer->PushModify();
    } else {
      // With the original kept in place under a floating preview, the layer was left or put back
      // whole, so a cancel has nothing to restore.
      if (!apply && !(keepInPlace && floatingPreview)) RestoreLayerFromCopy(savedCopies.GetAt(i), layer, 0);
      delete record;
    }
  }
  // The records now belong to the group or are gone, so the list is emptied without deleting them.
  layerUndo.SetSize(0);

  // Under a floating preview the mask does not follow the drag, so it is put back only when the
  // layers were rendered directly.
  if (!apply && !floatingPreview && selection && selectionCopy) {
    QVLayer *mask0 = selection->GetLayer(0);
    if (mask0) {
      RestoreLayerFromCopy(selectionCopy, mask0, 0);
      selection->UpdateBounds(nullptr, 0);
    }
  }
  if (groupUndo) {
    if (!apply) {
      // Closes the recording that Begin started before the item made for it is deleted.
      if (selection) selection->EndRecord();
      delete selectionUndo;
      delete groupUndo;
    } else {
      if (selectionUndo) {
        // A frame back where it began carried the selection nowhere.
        bool moved = mesh ? mesh->GetUndoCount() > 1 || mesh->IsModified() : false;
        for (int i = 0; i < 4; ++i)
          moved = moved || corners[i].x != beginCorners[i].x || corners[i].y != beginCorners[i].y;
        // End stands first in the condition so that the recording is closed even when nothing
        // moved.
        if (selectionUndo->End(selection) && moved)
          groupUndo->AddChild(selectionUndo);
        else
          delete selectionUndo;
      }
      CDoManager *history = handler ? handler->GetDoManager() : nullptr;
      // An apply that changed nothing leaves no empty step in the history.
      if (groupUndo->GetChildCount() && history)
        history->AddItem(groupUndo);
      else
        delete groupUndo;
    }
    selectionUndo = nullptr;
    groupUndo = nullptr;
  }

  Clear(quiet);
}

// Frees the copies but not the targets, which belong to the page. A quiet call leaves the tool
// bound and its count unchanged.
void CTransform::Clear(int quiet) {
  history.SetSize(0);
  redo.SetSize(0);
  DeleteLayers(savedCopies);
  DeleteLayers(sourceCopies);
  DeleteLayers(remainCopies);
  delete selectionCopy;
  selectionCopy = nullptr;
  DeleteFloating();
  if (!quiet && toolBegun) {
    --toolBegun;
    BindTool(0);
  }
  delete mesh;
  mesh = nullptr;
}

void CTransform::EndFilter(int apply, int quiet) {
  // The preview timer is stopped before the filter is run, cancelled or deleted; it can only be
  // named through a window that exists.
  if (view && view->IsCreated()) KillTimer(static_cast<HWND>(*view), PAGEVIEW_TIMER_PREVIEW);
  if (filter) {
    if (apply)
      filter->ExecuteAll();
    else
      filter->Cancel(1);
  }
  history.SetSize(0);
  redo.SetSize(0);
  if (!quiet && toolBegun) {
    --toolBegun;
    BindTool(0);
  }
  delete filter;
  filter = nullptr;
  delete mesh;
  mesh = nullptr;
}

void CTransform::BindTool(int on) {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  if (!tools) return;
  if (!on) {
    // The tool is ended only while it still points at this transform, so one that another
    // transform has taken over stays open.
    if (tools->GetTransformTool() && tools->GetTransformTool()->GetTransform() == this) tools->EndTransformTool();
    return;
  }
  tools->BeginTransformTool();
  if (CTransformTool *tool = tools->GetTransformTool()) tool->SetTransform(this);
  // Enter, Escape and the arrow keys go to the transform from its start on.
  if (view && view->IsCreated()) ::SetFocus(static_cast<HWND>(*view));
}
