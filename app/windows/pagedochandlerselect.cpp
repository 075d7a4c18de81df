// The page handler's selection layers: the selection stored as a layer, and made again from the visible
// ones.
#include <algorithm>
#include <new>
#include <vector>

#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/view/selectarea.h"
#include "app/view/selectmaskops.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

enum : int { kNameReplace = 5209, kNameAdd = 5210, kNameSubtract = 5211 };

void showError(const UCException &e) {
  UCException shown(e);
  shown.doAlert(nullptr);
}

// The visible selection layers that hold pixels.
void visibleSelectionLayers(QVPageDocument *page, std::vector<QVLayer *> &out) {
  const QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return;
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    // Layers without an image are left out here, which lets combineLayers use the image of each
    // one without testing it.
    if (!l || l->GetLayerType() != QVKIND_SELECT_AREA || !l->IsVisibility() || !l->GetOffscreenImage()) continue;
    out.push_back(l);
  }
}

// Mask 0 combined row by row with the union of the layers: 0 replaced, 1 added, 2 taken away.
int combineLayers(CSelectArea *area, const std::vector<QVLayer *> &layers, int how) {
  QVLayer *maskLayer = area->GetLayer(0);
  UCVOffscreen *mask = area->GetOffscreen(0);
  if (!maskLayer || !mask) return 0;
  // The old mask must be saved before its depth or pixels change, as undo needs it in its earlier
  // form.
  if (CDoItemSelectArea *record = area->GetRecord()) record->SaveArea(mask->GetRect());
  // Soft only when a layer is: 1-bit layers keep a 1-bit mask.
  int soft = 0;
  for (QVLayer *layer : layers) soft = soft || layer->GetOffscreenImage()->GetBitCount() > 1;
  if (!area->SetMaskDepth(maskLayer, 1, soft)) return 0;
  // Fetched again because changing the depth may have put another image in place of the first.
  mask = area->GetOffscreen(0);
  const UCPoint origin = maskLayer->GetRealOffset();
  const int w = mask->GetWidth(), h = mask->GetHeight();
  std::vector<uint8_t> mine, theirs, row;
  for (int y = 0; y < h; ++y) {
    const UCRect line(0, y, w, y + 1);
    // Starts from 0 on each row, so pixels that no layer covers count as unselected.
    theirs.assign(static_cast<size_t>(w), 0);
    for (QVLayer *layer : layers) {
      UCVOffscreen *img = layer->GetOffscreenImage();
      const UCPoint o = layer->GetRealOffset();
      // The layer's row under this mask row, in the layer's pixels (both at the page's resolution).
      const int ly = y + origin.y - o.y, dx = origin.x - o.x;
      if (ly < 0 || ly >= img->GetHeight()) continue;
      // Limits the row to where mask and layer overlap. With w = 60 and a layer 50 wide starting
      // 20 to the right, dx is -20, from is 20 and to is min(60, 70) = 60, so layer pixels 0 to 40
      // are read.
      const int from = std::max(0, -dx), to = std::min(w, img->GetWidth() - dx);
      if (from >= to) continue;
      readSelectMask(img, UCRect(from + dx, ly, to + dx, ly + 1), row);
      // The larger value wins where layers overlap: 100 and 200 give 200, so the union cannot
      // overflow a byte.
      for (int x = from; x < to; ++x) theirs[size_t(x)] = std::max(theirs[size_t(x)], row[size_t(x - from)]);
    }
    if (how == 0) {
      writeSelectMask(mask, line, theirs);
      continue;
    }
    readSelectMask(mask, line, mine);
    // Taking away scales by what the layers leave over: 200 under a layer value of 51 gives 200 *
    // 204 / 255 = 160, and under 255 it gives 0. Adding keeps the larger of the two.
    for (size_t x = 0; x < mine.size(); ++x)
      mine[x] = how == 2 ? static_cast<uint8_t>(mine[x] * (255 - theirs[x]) / 255) : std::max(mine[x], theirs[x]);
    writeSelectMask(mask, line, mine);
  }
  // The old bounds no longer fit the new pixels. They are dropped and measured again, and the
  // state is set last because it is derived from them.
  area->SetRect(UCRect(), 0);
  area->UpdateBounds(nullptr, 0);
  area->SetStateFromBounds(SELECTAREA_SHAPE, 0);
  return 1;
}

// Common path of replacing (0), adding (1) and taking away (2). Gives 1 when the selection was
// changed. With no usable layer it gives 0 quietly, while an exception is shown to the user and
// also ends in 0.
int changeFromLayers(CPageDocHandler *handler, int how, int undo, int refresh) {
  std::vector<QVLayer *> layers;
  visibleSelectionLayers(handler->GetPageDocument(), layers);
  CSelectArea *area = handler->GetSelectArea();
  if (layers.empty() || !area) return 0;
  try {
    // A page never selected yet has no mask.
    if (!area->GetLayer(0) && !area->CreateMaskLayers(1)) return 0;
    CDoItemSelectArea *record = nullptr;
    if (undo) {
      record = new CDoItemSelectArea(handler);
      record->SetNameById(how == 0 ? kNameReplace : how == 1 ? kNameAdd : kNameSubtract);
      // Recording begins before the mask is touched, since combineLayers finds the record through
      // the area and saves the old pixels into it.
      record->Begin(area);
    }
    int done = 0;
    try {
      done = combineLayers(area, layers, how);
    } catch (...) {
      if (record) {
        // The area has to let go of the record before it is deleted, or it would be left pointing
        // at freed memory.
        area->EndRecord();
        delete record;
      }
      throw;
    }
    if (record) {
      // The history takes over the record only when End gives 1; otherwise it is deleted here.
      // This runs before done is tested, so the recording is closed even if combining gave up.
      if (record->End(area) == 1)
        handler->GetDoManager()->AddItem(record);
      else
        delete record;
    }
    if (!done) return 0;
  } catch (const UCException &e) {
    showError(e);
    return 0;
  } catch (const std::bad_alloc &) {
    showError(UCException(8, UC_ALERT_SYSTEM_ERROR));
    return 0;
  }
  if (refresh) {
    handler->SetViewsSelectionState(0);
    handler->UpdateViewsSelectionTimer();
    handler->UpdateAllViews(PAGEUPDATE_NOT_PROPERTY, PAGEVIEW_UPDATE_ALL,
                            nullptr);
  }
  return 1;
}

}  // namespace

// Copies the current selection mask into a new selection layer of the same size, depth, resolution
// and offset, with a ruler below it. Null comes back when nothing is selected or the layer cannot
// be made.
QVLayer *CPageDocHandler::SelectionToLayer(int) {
  CSelectArea *area = m_selectArea;
  QVLayer *maskLayer = area ? area->GetLayer(0) : nullptr;
  UCVOffscreen *mask = area ? area->GetOffscreen(0) : nullptr;
  if (!m_document || !maskLayer || !mask || area->GetState() == 0) return nullptr;
  QVLayer *layer = nullptr;
  try {
    layer = m_document->CreateNewLayer(mask->GetWidth(), mask->GetHeight(), mask->GetBitCount(), mask->GetResolution(),
                                       nullptr, QVKIND_SELECT_AREA, 0);
    if (!layer || !layer->GetOffscreenImage()) {
      delete layer;
      return nullptr;
    }
    copySelectMask(layer->GetOffscreenImage(), mask, mask->GetRect());
    layer->SetOffset(maskLayer->GetOffset());
    const int at = m_document->InsertLayer(layer, -1, 0);
    if (QVLayer *ruler = layer->CreateLowerRuler(QVKIND_RULER)) {
      // Inserting the ruler at the layer's own index pushes the layer up by one, which leaves the
      // ruler directly below it and one indent deeper.
      ruler->SetPaletteIndent(layer->GetPaletteIndent() + 1);
      m_document->InsertLayer(ruler, at, 0);
    }
  } catch (const UCException &e) {
    // Once inserted, the layer belongs to the page, so it is deleted here only if the failure came
    // before that.
    if (layer && !m_document->GetLayerArray()->IsContainLayer(layer)) delete layer;
    showError(e);
    return nullptr;
  }
  return layer;
}

// Mode 1 adds to the selection; any other value replaces it.
int CPageDocHandler::SelectFromLayers(int mode, int undo, int refresh) {
  return changeFromLayers(this, mode == 1 ? 1 : 0, undo, refresh);
}

int CPageDocHandler::SubtractLayersFromSelection(int undo, int refresh) { return changeFromLayers(this, 2, undo, refresh); }
