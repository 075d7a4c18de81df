/*
 * Finds, copies and edits the layers of a page on behalf of commands. The tracing helpers gather
 * usable layers with their joint extent and stamp a source image onto a selection mask; the rest
 * change tones, insert layers, fill text folders, reorder the layer list or pass rulers to the 3D
 * layout. Editing functions start from a view, reach the document handler and page through it, and
 * bail out when either is missing. An undo item captures the old state before a change and the new
 * one after it, goes to the handler's do manager, and the views are updated last. In the layer
 * list a folder's contents sit at lower indexes than the folder, with a deeper palette indent.
 */
#include "app/commands/layerfunctions.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/history/doitemlayer.h"
#include "app/history/doitemsetting.h"
#include "app/history/doitemtone.h"
#include "app/history/domanager.h"
#include "app/commands/commandtable.h"
#include "app/commands/editpaintdata.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerproperty.h"
#include "app/3d/c3dltcontrol.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerscope.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Gives the layer's bounds in page coordinates. Text and frame line layers report their own
// rectangle, while other raster content is measured by the allocated blocks of its offscreen image
// and then converted with LayerToPage. A layer with no image or no blocks yields an empty
// rectangle, which CollectTraceLayers uses to drop it.
UCRect extentOf(QVLayer *layer) {
  RECT r{0, 0, 0, 0};
  const uint32_t kind = layer->GetLayerType();
  if (kind == QVKIND_TEXT || kind == QVKIND_FRAME_LINE) {
    layer->GetExtentRect(r);
    return UCRect(r.left, r.top, r.right, r.bottom);
  }
  if (kind == QVKIND_TEXT_FRAME_V4) {
    auto *frame = static_cast<QVTextFrameV4Layer *>(layer);
    frame->GetFrameExtent(r);
    UCRect u(r.left, r.top, r.right, r.bottom);
    // Text may stick out of its frame, so both rectangles are joined.
    if (QVLayer *text = frame->GetTextLayer()) {
      RECT t{0, 0, 0, 0};
      text->GetExtentRect(t);
      u |= UCRect(t.left, t.top, t.right, t.bottom);
    }
    return u;
  }
  UCVOffscreen *image = layer->GetOffscreenImage();
  tagRECT b{0, 0, 0, 0};
  if (!image || !image->GetExtentBlock(b)) return UCRect();
  return layer->LayerToPage(UCRect(b.left, b.top, b.right, b.bottom));
}

// Rounds toward minus infinity for positive k, where plain division would round toward zero and
// shift pixels left of or above the origin. With k = 4, -1 gives -1, -4 gives -1 and -5 gives -2.
int floorDiv(int v, int k) { return v >= 0 ? v / k : -((-v + k - 1) / k); }

// One source row as selection values 0-255, -1 where the source has no block.
template <int Bits>
void readRow(const unsigned char *p, int x, int count, int *out) {
  for (int i = 0; i < count; ++i) {
    const int px = x + i;
    if constexpr (Bits == 1) {
      // The pointer addresses the byte that holds pixel x, so the byte index counts from x's
      // position inside that byte. For x = 10, i = 0 reads byte 0 with shift 5, and i = 6, pixel
      // 16, reads byte 1 with shift 7.
      out[i] = (p[(i + (x & 7)) >> 3] >> (7 - ((px & 7)))) & 1 ? 255 : 0;
    } else if constexpr (Bits == 2) {
      // Four pixels share a byte, and any nonzero two-bit value counts as fully selected.
      out[i] = (p[(i + (x & 3)) >> 2] >> (6 - 2 * (px & 3))) & 3 ? 255 : 0;
    } else if constexpr (Bits == 8) {
      out[i] = p[i];
    } else if constexpr (Bits == 16) {
      out[i] = p[2 * i];
    } else {
      // Four bytes per pixel, of which only the last supplies the value.
      out[i] = p[4 * i + 3];
    }
  }
}

// Fills out with right - left values for one source row, going span by span. Everything starts at
// -1, so a stretch whose span pointer is null keeps the "no block" marker without extra work.
void readSourceRow(UCVOffscreen *src, int y, int left, int right, int *out) {
  std::fill(out, out + (right - left), -1);
  const int bits = src->GetBitCount();
  for (int x = left; x < right;) {
    int count = 0;
    const unsigned char *p = src->GetSpan(x, y, count);
    const int n = std::min(count, right - x);
    // An empty span would never advance x; stopping here prevents an endless loop and leaves the
    // rest of the row at -1.
    if (n <= 0) break;
    if (p) {
      int *o = out + (x - left);
      switch (bits) {
        case 1: readRow<1>(p, x, n, o); break;
        case 2: readRow<2>(p, x, n, o); break;
        case 8: readRow<8>(p, x, n, o); break;
        case 16: readRow<16>(p, x, n, o); break;
        default: readRow<32>(p, x, n, o); break;
      }
    }
    x += n;
  }
}

// Mask pixels [x, x + count) of one mask row from values, each value on k pixels starting at first.
template <int Bits>
void writeRow(unsigned char *d, int x, int count, const int *values, int first, int k) {
  for (int i = 0; i < count; ++i) {
    // Each value is repeated over k mask pixels. With k = 2 and first = 10, pixels 10 and 11 use
    // values[0] and pixel 12 uses values[1]. The caller must pass x >= first, or the index goes
    // negative.
    const int v = values[(x + i - first) / k];
    // Where the source has no block the mask pixel keeps its previous content; a stored 0, by
    // contrast, clears it.
    if (v < 0) continue;
    if constexpr (Bits == 1) {
      const int bit = (i + (x & 7));
      unsigned char &byte = d[bit >> 3];
      const unsigned char m = static_cast<unsigned char>(0x80u >> (bit & 7));
      // A one-bit mask cannot hold partial selection, so 128 and above sets the bit and 127 and
      // below clears it.
      byte = v >= 128 ? byte | m : byte & ~m;
    } else {
      d[i] = static_cast<unsigned char>(v);
    }
  }
}

}  // namespace

// Walks the layers recursively, appending to out and growing rect. Neither is reset here, so the
// caller decides what they start with. A locked group is skipped together with its contents, and
// insideGroup stays 1 at every deeper level.
void CollectTraceLayers(const QVLayerPtrArray &layers, QVLayerPtrArray &out, UCRect &rect, int insideGroup) {
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *layer = layers[i];
    if (!layer || layer->IsEssentialLocked()) continue;
    const uint32_t kind = layer->GetLayerType();
    if (kind == QVKIND_GROUP || kind == QVKIND_FRAME_GROUP || kind == QVKIND_TEXT_GROUP) {
      QVLayerPtrArray inner;
      layer->GetContainLayer(inner);
      // A group can report just itself as its content; descending into that would recurse without
      // end.
      if (inner.GetSize() == 1 && inner[0] == layer) continue;
      CollectTraceLayers(inner, out, rect, 1);
      continue;
    }
    // Two kinds depend on the depth: mask layers count only outside groups, frame lines only
    // inside them.
    const bool taken = kind == QVKIND_BITMAP || kind == QVKIND_RASTER_V3 || kind == QVKIND_TONE ||
                       kind == QVKIND_VECTOR || kind == QVKIND_VECTOR_V4 || kind == QVKIND_TEXT ||
                       kind == QVKIND_TEXT_FRAME_V4 || (kind == QVKIND_MASK && !insideGroup) ||
                       (kind == QVKIND_FRAME_LINE && insideGroup);
    if (!taken) continue;
    const UCRect extent = extentOf(layer);
    if (extent.IsRectEmpty()) continue;
    out.Add(layer);
    rect |= extent;
  }
}

// Enlarges the source by a whole factor k and writes it into the mask, one mask block at a time.
// Source areas without blocks leave the mask as it was. Nothing happens if either image is
// missing, the source resolution is not positive, or the mask is neither 1 nor 8 bits deep.
void CopyLayerToSelectionMask(QVLayer *maskLayer, QVLayer *sourceLayer) {
  UCVOffscreen *mask = maskLayer->GetOffscreenImage();
  UCVOffscreen *src = sourceLayer->GetOffscreenImage();
  if (!mask || !src || sourceLayer->GetResolution() <= 0) return;
  // Mask pixels per source pixel along one axis: 600 over 200 gives 3. A source finer than the
  // mask, such as 600 against 300, truncates to 0 and is rejected below.
  const int k = static_cast<int>(maskLayer->GetResolution() / sourceLayer->GetResolution());
  if (k < 1) return;
  const int maskBits = mask->GetBitCount();
  if (maskBits != 1 && maskBits != 8) return;
  const UCPoint offset = sourceLayer->GetRealOffset();
  UCVOffscreenAutoLock srcLock(src, 0), maskLock(mask, 1);
  std::vector<int> values;
  UCBlockGetter blocks(mask, mask->GetRect(), 1);
  UCRect mb;
  while (blocks.GetNextBlock(mb)) {
    // Finds the source pixels that touch this mask block, rounding outward so partly covered ones
    // are included. With k = 3 and a block from -4 to 10, the columns run from -2 up to but not
    // including 4, before the offset is subtracted to reach the source's own coordinates.
    UCRect sr(floorDiv(mb.left, k) - offset.x, floorDiv(mb.top, k) - offset.y,
              floorDiv(mb.right + k - 1, k) - offset.x, floorDiv(mb.bottom + k - 1, k) - offset.y);
    sr &= src->GetRect();
    if (sr.IsRectEmpty()) continue;
    values.resize(static_cast<size_t>(sr.Width()));
    // Mask column where the first source pixel begins. Because of the outward rounding it can lie
    // left of the block, so writing starts at the larger of the two, while first stays the base
    // for indexing values.
    const int first = (sr.left + offset.x) * k;
    const int left = std::max(mb.left, first);
    const int right = std::min(mb.right, (sr.right + offset.x) * k);
    if (left >= right) continue;
    for (int sy = sr.top; sy < sr.bottom; ++sy) {
      readSourceRow(src, sy, sr.left, sr.right, values.data());
      // A row without any source block would write nothing, so its k mask rows are skipped.
      if (std::all_of(values.begin(), values.end(), [](int v) { return v < 0; })) continue;
      for (int dy = 0; dy < k; ++dy) {
        const int my = (sy + offset.y) * k + dy;
        // One source row covers k mask rows, and some can belong to a neighbouring block. With k =
        // 3, a source row at 3 after the offset covers mask rows 9 to 11; those outside this block
        // are written when their own block comes up.
        if (my < mb.top || my >= mb.bottom) continue;
        int count = 0;
        unsigned char *d = mask->GetSpan(left, my, count);
        if (!d) continue;
        // Keeps the write within both the span and the overlap with the source.
        const int n = std::min(count, right - left);
        if (maskBits == 1)
          writeRow<1>(d, left, n, values.data(), first, k);
        else
          writeRow<8>(d, left, n, values.data(), first, k);
      }
    }
  }
}

namespace {

CPageDocHandler *handlerOf(CPageView *view) { return view ? view->GetDocHandler() : nullptr; }

// A non-null page implies a non-null view and handler, which is why callers that test only the
// page go on to use the other two directly.
QVPageDocument *pageOf(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  return h ? h->GetPageDocument() : nullptr;
}

}  // namespace

// Replaces the tone of the current layer and returns 1, or returns 0 untouched when there is no
// page or the current layer is not a tone layer.
int SwapToneOfCurrentLayer(CPageView *view, const QVTone &tone, int withUndo) {
  QVPageDocument *page = pageOf(view);
  QVLayer *current = page ? page->GetLayerArray()->GetCurrentLayer() : nullptr;
  auto *layer = current && current->GetLayerType() == QVKIND_TONE ? dynamic_cast<QVToneLayer *>(current) : nullptr;
  if (!layer) return 0;
  CPageDocHandler *handler = handlerOf(view);
  UCWaitCursor wait(1);
  // Has to be built before the assignments below, while the layer still carries its old name and
  // tone.
  std::unique_ptr<CDoItemSwapTone> item(withUndo ? new CDoItemSwapTone(handler, layer) : nullptr);
  layer->SetName(tone.GetName());
  layer->GetTone() = tone;
  layer->GetTone().ReadImageInfo(1);
  layer->DisposeWorkData();
  layer->PushModify();
  // The qualified call runs QVLayer's own thumbnail code, bypassing any override in the tone layer
  // class.
  layer->QVLayer::RenderThumbnail();
  if (item) handler->GetDoManager()->AddItem(item.release());
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
  return 1;
}

namespace {

int makeCurrentPreference() {
  CBaseApp *app = GetApp();
  const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs && prefs->m_layerPaletteToneTextCurrent ? 1 : 0;
}

// Inside a folder the new layer goes to the folder's top; beside any other layer, just above it.
int indexAbove(CPageView *view, QVLayerArray *layers, QVLayer *layer, QVLayer *above) {
  // Without a usable neighbour in this list, the view picks the position.
  if (!above || layers->GetIndex(above) < 0) return view->GetNewLayerIndex(layer, 0, nullptr);
  // A raster layer holds only its rulers: the tone goes above it, beside it.
  if (above->IsNormalFolderLayer()) return view->CalcInsertIndexIn(layer, above, 0);
  // Besides computing the index, this gives the new layer its neighbour's indent so that it
  // becomes a sibling. A neighbour at index 4 puts the new layer at 5.
  layer->SetPaletteIndent(above->GetPaletteIndent());
  return layers->GetIndex(above) + 1;
}

}  // namespace

// Creates a tone layer and returns it, or null if there is no page or creation fails. With insert
// set, the page takes ownership and the pointer is only borrowed; without it, the caller owns the
// layer, and withUndo has no effect.
QVLayer *AddToneLayerFromMaterial(CPageView *view, const QVTone &tone, QVLayer *aboveLayer, int insert,
                                  int withUndo) {
  CPageDocHandler *handler = handlerOf(view);
  QVPageDocument *page = pageOf(view);
  if (!page) return nullptr;
  UCWaitCursor wait(1);
  std::unique_ptr<QVLayer> owned(handler->CreateToneLayer(view, tone, aboveLayer, nullptr, 0, 1, 1));
  if (!owned) return nullptr;
  // Kept as a plain pointer because owned gives the layer up on both paths below.
  QVLayer *layer = owned.get();
  if (insert) {
    QVLayerArray *layers = page->GetLayerArray();
    const int makeCurrent = makeCurrentPreference();
    page->InsertLayer(owned.release(), indexAbove(view, layers, layer, aboveLayer), makeCurrent);
    if (makeCurrent) handler->BackupLayer(layer, 1);
    if (withUndo) {
      QVLayerPtrArray tree;
      layers->GetLowerIndentLayer(layer, 1, tree);
      auto *group = new CDoItemMulti(handler);
      group->SetNameById(5251);
      try {
        CDoItemRestoreLayer::RecordAddedLayers(handler, tree, group, 1);
      } catch (...) {
        delete group;
        // If recording fails, the added layers are taken out again from the last to the first and
        // the exception passes on, so no layer stays on the page without an undo entry.
        for (int i = tree.GetSize() - 1; i >= 0; --i) page->DeleteLayer(tree[i], 1);
        handler->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
        throw;
      }
    }
  } else {
    owned.release();  // the caller places it
  }
  handler->UpdateAllViews(0, PAGEVIEW_UPDATE_IMAGE, nullptr);
  const int type = tone.GetToneType();
  CBaseApp *app = GetApp();
  CCommandTable *table = app ? app->GetCommandTable() : nullptr;
  // Only tone types 1 and 2 are recorded as a command step, whether or not the layer was inserted.
  // The step stores its own copy of the tone.
  if (table && table->IsRecording() && (type == 1 || type == 2)) {
    auto *data = new CCommandExtraRegistToneData;
    *data->tone = tone;
    table->RecordStep(45607, data);
  }
  return layer;
}

// Records a text edit that has already been applied: the caller supplies the earlier text and
// offset, and the new ones are read from the layer. Calling it before the layer is changed would
// record two identical states.
int RecordTextLayerSettingWithUndo(CPageView *view, const QVText &oldText, const UCPoint &oldOffset,
                                   QVTextLayer *layer) {
  CPageDocHandler *handler = handlerOf(view);
  if (!handler || !handler->GetPageDocument() || !layer) return 0;
  auto item = std::make_unique<CDoItemTextLayerSetting>(handler, layer);
  item->SetNameById(5256);
  item->SetStates(oldOffset, oldText, layer->GetOffset(), layer->GetText());
  handler->GetDoManager()->AddItem(item.release());
  handler->UpdateAllViews(254, view->IsShowTextArea() ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_IMAGE, nullptr);
  return 1;
}

namespace {

QVLayer *nearestTextFolder(QVLayerArray *layers, QVLayer *layer) {
  int index = 0;
  for (QVLayer *up = layers->GetFirstUpperIndentLayer(layer, index); up; up = layers->GetNextUpperIndentLayer(up, index))
    if (up->GetLayerType() == QVKIND_TEXT_FOLDER) return up;
  return nullptr;
}

// The frame whose text folders take the layer; none means outside every frame.
QVLayer *frameForText(CPageView *view, QVLayer *reference) {
  if (QVLayer *target = view->GetTargetLayer()) return target;
  if (!reference) return nullptr;
  // A frame folder stands for itself; for other layers IsFrameChild returns the frame they belong
  // to, not a yes or no.
  if (reference->GetLayerType() == QVKIND_FRAME_FOLDER) return reference;
  return reference->IsFrameChild();
}

// Picks among the text folders directly tied to this frame, where a null frame selects those
// outside every frame. The last open one wins, otherwise the last one: with A open and B closed
// after it the result is A, with both closed it is B.
QVLayer *chooseTextFolder(QVLayerArray *layers, QVLayer *frame) {
  QVLayerPtrArray folders;
  layers->GetTypeLayer(folders, QVKIND_TEXT_FOLDER);
  QVLayer *last = nullptr, *lastOpen = nullptr;
  for (int i = 0; i < folders.GetSize(); ++i) {
    if (folders[i]->IsFrameChild() != frame) continue;
    last = folders[i];
    if (folders[i]->IsOpen()) lastOpen = folders[i];
  }
  return lastOpen ? lastOpen : last;
}

}  // namespace

// Moves the layer into a text folder when place is 1, and records it as added in every case. The
// folder is sought in order: one already enclosing the layer, the reference layer itself, one
// belonging to the reference's frame, and finally a newly made one. A new folder and the layer
// share one group, so a single undo step covers both.
int PlaceLayerInTextFolder(CPageView *view, QVLayer *layer, QVLayer *referenceLayer, int place) {
  CPageDocHandler *handler = handlerOf(view);
  QVPageDocument *page = pageOf(view);
  if (!handler || !layer) return 1;
  auto group = std::make_unique<CDoItemMulti>(handler);
  group->SetNameById(5253);
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  QVLayer *folder = nullptr;
  if (place == 1 && page) {
    if (!referenceLayer) referenceLayer = layers->GetCurrentLayer();
    folder = nearestTextFolder(layers, layer);
    if (!folder && referenceLayer && referenceLayer != layer && referenceLayer->GetLayerType() == QVKIND_TEXT_FOLDER)
      folder = referenceLayer;
    if (!folder) {
      // The layer being placed says nothing about where it should go, so as its own reference it
      // counts as none.
      QVLayer *frame = frameForText(view, referenceLayer == layer ? nullptr : referenceLayer);
      folder = chooseTextFolder(layers, frame);
      if (!folder) {
        _LAYER_PROP prop;
        if (const QVMain *main = QVMain::GetMain()) main->GetLayerProperty(prop, 268);
        const double resolution = page->GetPageInfo()->GetBaseResolution();
        std::unique_ptr<QVLayer> made(
            page->CreateNewLayer(0, 0, 2, resolution, prop.name, QVKIND_TEXT_FOLDER, static_cast<uint32_t>(-1)));
        // Without a text folder the layer stays where it is, still recorded as added.
        if (made) {
          int at = layers->GetCount();
          if (frame && layers->GetIndex(frame) >= 0) {
            made->SetPaletteIndent(frame->GetPaletteIndent() + 1);
            // Inserting at the frame's index pushes the frame up by one and leaves the new folder
            // right below it, as its topmost child. Without a frame the folder goes to the top of
            // the list at indent 0.
            at = layers->GetIndex(frame);
          } else {
            made->SetPaletteIndent(0);
          }
          folder = made.get();
          page->InsertLayer(made.release(), at, 1);
          group->AddChild(CDoItemRestoreLayer::CreateAdded(handler, folder, nullptr));
        }
      }
    }
  }
  if (folder) {
    // The layer is taken out first because that can shift the folder's index, which is read only
    // afterwards. With the layer at 2 and the folder at 6, the folder drops to 5, and inserting
    // there puts the layer directly beneath it.
    layers->Delete(layer, 0);
    layer->SetPaletteIndent(folder->GetPaletteIndent() + 1);
    page->InsertLayer(layer, layers->GetIndex(folder), 0);
    auto *asFolder = dynamic_cast<QVFolderLayer *>(folder);
    const int closed = !folder->IsOpen();
    if (closed && asFolder && layer->GetLayerType() == QVKIND_TEXT_FRAME_V4) asFolder->RefreshPreview(1);
    if (makeCurrentPreference()) {
      // Inside a closed folder the layer is not shown in the list, so the folder becomes current
      // in its place.
      QVLayer *current = closed ? folder : layer;
      layers->SetCurrentLayer(current, 0, 1);
      handler->BackupLayer(current, 1);
    } else {
      layer->Select(0);
    }
  }
  group->AddChild(CDoItemRestoreLayer::CreateAdded(handler, layer, nullptr));
  handler->GetDoManager()->AddItem(group.release());
  handler->UpdateAllViews(254, view->IsShowTextArea() ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_UPDATE_IMAGE, nullptr);
  return 1;
}

// Reorders the list and records the order before and after. Returns 1 on success and 0 without a
// page or when an exception is caught, which does not travel further.
int ChangeLayerOrderWithUndo(CPageView *view, int mode, int from, int to) {
  CPageDocHandler *handler = handlerOf(view);
  QVPageDocument *page = pageOf(view);
  if (!page) return 0;
  QVLayerArray *layers = page->GetLayerArray();
  auto item = std::make_unique<CDoItemLayerOrder>(handler);
  item->SetNameById(5261);
  try {
    item->CaptureBefore(layers);
    layers->ChangeOrder(static_cast<uint32_t>(mode), from, to);
    page->PushModify();
    // The dependent status is refreshed before the after-state is captured.
    layers->RefreshLowerStatus();
    item->CaptureAfter(layers);
    if (mode == 1 && view->GetTargetLayer()) item->SetFolderId(view->GetTargetLayer()->GetLayerID());
    handler->GetDoManager()->AddItem(item.release());
    handler->BackupLayer(layers->GetCurrentLayer(), 1);
    handler->UpdateAllViews(PAGEUPDATE_NOT_PROPERTY, PAGEVIEW_UPDATE_ALL, nullptr);
    return 1;
  } catch (...) {
    // If the exception came before the item was handed over, it is still owned here and freed on
    // return, leaving no history entry.
    handler->BackupLayer(layers->GetCurrentLayer(), 1);
    handler->UpdateAllViews(PAGEUPDATE_NOT_NAVIGATOR, PAGEVIEW_UPDATE_ALL, nullptr);
    return 0;
  }
}

namespace {

// The nearest selected layer above in the tree, or null.
QVLayer *selectedParent(const QVLayerArray &layers, QVLayer *l) {
  for (QVLayer *p = layers.GetUpperIndentLayer(l); p; p = layers.GetUpperIndentLayer(p))
    if (p->IsSelected()) return p;
  return nullptr;
}

// Below the folder with every layer in between (and itself) deeper than the folder.
int isInside(const QVLayerArray &layers, QVLayer *l, QVLayer *folder) {
  // With the folder at index 5 and indent 1, a layer at 3 is inside if 3 and 4 both have indent 2
  // or more; an indent of 1 at index 4 ends the folder's contents and cuts it off. A layer is
  // never inside itself.
  const int from = layers.GetIndex(l), to = layers.GetIndex(folder), indent = folder->GetPaletteIndent();
  if (from < 0 || to < 0 || from >= to) return 0;
  for (int i = from; i < to; ++i)
    if (layers.GetLayer(i)->GetPaletteIndent() <= indent) return 0;
  return 1;
}

}  // namespace

// Moves the selected layers of a category, with what lies beneath them, into the folder, or out to
// the folder's own level if all of them were already inside. Returns 0 with no history entry when
// nothing qualifies.
int MoveLayersIntoFolder(CPageView *view, uint32_t category, QVLayer *folder) {
  CPageDocHandler *handler = handlerOf(view);
  QVPageDocument *page = pageOf(view);
  if (!page || !folder) return 0;
  QVLayerArray *layers = page->GetLayerArray();
  auto item = std::make_unique<CDoItemLayerOrder>(handler);
  item->SetNameById(5261);
  QVLayer *current = layers->GetCurrentLayer();
  try {
    item->CaptureBefore(layers);
    QVCallbackLocker lock(layers);
    QVLayerPtrArray inCategory;
    layers->GetCategoryLayer(inCategory, category);
    struct Moved {
      QVLayer *layer;
      int relative;
      int inside;
    };
    std::vector<Moved> moved;  // bottom first
    for (int i = 0; i < inCategory.GetSize(); ++i) {
      QVLayer *l = inCategory[i];
      // The folder cannot be moved into itself, nor can a folder that encloses it.
      if (l == folder || isInside(*layers, folder, l)) continue;
      QVLayer *parent = selectedParent(*layers, l);
      if (!l->IsSelected() && !parent) continue;
      // Depth and inside state are noted now, since removing layers changes the indexes they are
      // worked out from. A child at indent 3 under a selected parent at 2 gets a relative depth of
      // 1.
      moved.push_back({l, parent ? l->GetPaletteIndent() - parent->GetPaletteIndent() : 0, isInside(*layers, l, folder)});
    }
    if (moved.empty()) return 0;
    // Taken out without the list choosing a new current layer: the selection stays as it is.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) layers->SimpleDelete(it->layer, 0);
    const int folderIndex = layers->GetIndex(folder);
    const int folderIndent = folder->GetPaletteIndent();
    int at = folderIndex;
    // Looks down for the first layer that is not part of the folder. With the folder at 6 and
    // indent 0, and a layer of indent 0 at 2, insertion starts at 3, beneath the existing
    // contents.
    for (int j = folderIndex - 1; j >= 0; --j)
      if (layers->GetLayer(j)->GetPaletteIndent() <= folderIndent) {
        at = j + 1;
        break;
      }
    int into = 0;
    // One layer from outside is enough to send the whole set into the folder.
    for (const Moved &m : moved) into |= !m.inside;
    // Going from top to bottom while inserting at the same index lets each layer push the earlier
    // ones up, which keeps their original order. For a folder at indent 1, a layer with relative
    // depth 1 ends at 3 when moving in and at 2 when moving out.
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
      it->layer->SetPaletteIndent(folderIndent + (into ? 1 : 0) + it->relative);
      layers->SimpleInsert(it->layer, at);
      it->layer->PushModify();
    }
    folder->PushModify();
    layers->SetCurrentLayer(layers->IsContainLayer(current) ? current : folder, 1, 1);
    page->PushModify();
    layers->RefreshLowerStatus();
    item->CaptureAfter(layers);
    handler->GetDoManager()->AddItem(item.release());
    handler->BackupLayer(layers->GetCurrentLayer(), 1);
    handler->UpdateAllViews(layers->GetCurrentLayer() == current ? 10 : PAGEUPDATE_NOT_NAVIGATOR, PAGEVIEW_UPDATE_ALL,
                            nullptr);
    return 1;
  } catch (...) {
    handler->BackupLayer(layers->GetCurrentLayer(), 1);
    handler->UpdateAllViews(PAGEUPDATE_NOT_NAVIGATOR, PAGEVIEW_UPDATE_ALL, nullptr);
    return 0;
  }
}

// Collects the basic rulers from the selected ruler layers and passes them to the 3D layout
// control, doing nothing if the view has none. The pointers are borrowed from their layers and are
// not freed here.
int HandRulersTo3DLayout(CPageView *view, QVLayer *layer, const QVLayerPtrArray &layers) {
  if (!Find3DLTControl(view)) return 0;
  std::vector<QVRulerObject *> rulers;
  rulers.reserve(256);
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *l = layers[i];
    if (!l || !l->IsSelected() || l->GetLayerType() != QVKIND_RULER) continue;
    for (int r = 0; r < l->GetRulerCount(); ++r)
      if (QVRulerObject *o = l->GetRulerObject(r); o && o->IsBasicRuler()) rulers.push_back(o);
  }
  Add3DLTRulerObjects(view, layer, rulers);
  return 0;
}
