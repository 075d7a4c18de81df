/*
 * Drives a filter's Start, Step, Finish and End hooks through the idle, running and finished
 * states, and redraws the views after each change. A preview calls ExecuteStep repeatedly and
 * ExecuteAll then completes and commits the same pass, so both share state, result and
 * layerModified. Restart and Cancel close a running pass with Finish before the pixels go back.
 * The end of the code holds helpers for block-wise pixel access.
 */
#include "app/view/filtersmartdraw.h"

#include "app/history/doitembitmap.h"
#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/windows/bitmaplayerbackup.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "core/layers/qvlayer.h"

namespace {
// Every page window of the document, none of the palettes.
constexpr int kPageWindowsOnly = 0x7ffffffe;
constexpr int kRender = 0x20000;
}  // namespace

CFilterSmartDraw::~CFilterSmartDraw() {
  // Only the private copy is owned here; the backup image stays with the document handler.
  if (privateCopy) UCVOffscreen::DeleteOffscreen(privateCopy);
}

CPageDocHandler *CFilterSmartDraw::GetDocHandler() const { return pageView ? pageView->GetDocHandler() : nullptr; }

QVLayer *CFilterSmartDraw::GetCurrentLayer() const { return pageView ? pageView->GetCurrentLayer() : nullptr; }

UCVOffscreen *CFilterSmartDraw::GetBackupImage() const {
  // With usePrivateCopy set there is no fallback to the backup, so the answer is null until a copy
  // exists.
  if (usePrivateCopy) return privateCopy;
  CPageDocHandler *handler = GetDocHandler();
  UCVOffscreenBackup *backup = handler ? handler->GetLayerBackup()->GetImage() : nullptr;
  return backup ? backup->GetThisOffscreen() : nullptr;
}

void CFilterSmartDraw::AddDirtyRect(const UCRect &layerRect) {
  if (layerRect.IsRectEmpty()) return;
  if (dirtyRect.IsRectEmpty()) {
    dirtyRect = layerRect;
    return;
  }
  // The old rectangle is copied first because UnionRect writes into the object it would be
  // reading. (10,10,20,20) joined with (50,5,60,15) gives (10,5,60,20).
  const UCRect before = dirtyRect;
  dirtyRect.UnionRect(&before, &layerRect);
}

void CFilterSmartDraw::Restore() {
  // BeginPass raises layerModified and this method lowers it, so repeated calls copy the pixels
  // back once per pass.
  if (!pageView || !layerModified) return;
  QVLayer *layer = GetCurrentLayer();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  UCVOffscreen *source = usePrivateCopy ? privateCopy : GetBackupImage();
  if (image && source && source != image) image->CopyAll(source);
  layerModified = 0;
}

void CFilterSmartDraw::BeginPass() {
  result = Start();
  if (result == FILTER_DONE) {
    state = 1;
    layerModified = 1;
  } else {
    // Finish runs even when Start refuses, so an override must cope with resources that were only
    // partly taken.
    Finish();
    state = 2;
  }
}

void CFilterSmartDraw::UpdateEverything() {
  if (CPageDocHandler *handler = GetDocHandler()) handler->UpdateAllViews(0, kRender, nullptr, pageView);
}

int CFilterSmartDraw::ExecuteAll() {
  if (state == 0) {
    Restore();
    BeginPass();
  }
  // FILTER_DONE with state 1 means that Start succeeded and no step has run yet. A pass already
  // finished by ExecuteStep skips the loop and goes straight to the commit.
  if ((result == FILTER_DONE || result == FILTER_MORE) && state == 1) {
    do {
      result = Step(1);
    } while (result == FILTER_MORE);
    Finish();
    state = 2;
  }
  if (result != FILTER_DONE) {
    End(1);
    Restore();
  } else {
    BeforeCommit();
    if (recordUndo) RecordUndo();
    End(1);
  }
  UpdateEverything();
  return result;
}

int CFilterSmartDraw::ExecuteStep() {
  if (state == 0) {
    // The first call only starts the pass: Restart's 0 is turned into FILTER_MORE, and the first
    // Step waits for the next call. No undo is recorded on this path; ExecuteAll does that.
    const int answer = Restart();
    if (answer != 0) return result = answer;
    return result = FILTER_MORE;
  }
  if (state == 2) return result;
  if (result != FILTER_DONE && result != FILTER_MORE) {
    Finish();
    state = 2;
    End(1);
    Restore();
    RefreshWholeLayer();
    return result;
  }
  result = Step(0);
  if (result == FILTER_MORE) return result;
  Finish();
  state = 2;
  End(1);
  // A failed pass must not leave half-filtered pixels on show.
  if (result != FILTER_DONE) Restore();
  RefreshWholeLayer();
  return result;
}

int CFilterSmartDraw::Restart() {
  if (state == 1) {
    Finish();
    state = 2;
  }
  Restore();
  End(0);
  RefreshWholeLayer();
  BeginPass();
  return result;
}

int CFilterSmartDraw::Cancel(int) {
  if (state == 1) {
    Finish();
    state = 2;
  }
  End(1);
  Restore();
  UpdateEverything();
  // Back to idle, so the next ExecuteStep or ExecuteAll begins a new pass.
  state = 0;
  result = FILTER_ABORTED;
  return 1;
}

int CFilterSmartDraw::FlushDirtyRect() {
  if (dirtyRect.IsRectEmpty()) return 1;
  const UCRect r = dirtyRect;
  // Emptied before the redraw, so an area added meanwhile is kept for the next flush.
  dirtyRect = UCRect(0, 0, 0, 0);
  RefreshLayerRect(r);
  return 0;
}

void CFilterSmartDraw::RefreshLayerRect(const UCRect &layerRect) {
  CPageDocHandler *handler = GetDocHandler();
  QVLayer *layer = GetCurrentLayer();
  if (!handler || !layer) return;
  // Dirty areas are kept in layer coordinates, while the views are updated in page coordinates.
  UCRect page = layer->LayerToPage(layerRect);
  handler->UpdateAllViews(kPageWindowsOnly, kRender, &page, pageView);
}

void CFilterSmartDraw::RefreshWholeLayer() {
  QVLayer *layer = GetCurrentLayer();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (image) RefreshLayerRect(image->GetRect());
}

void CFilterSmartDraw::RecordLayerUndo(int titleId) {
  CPageDocHandler *handler = GetDocHandler();
  QVLayer *layer = GetCurrentLayer();
  if (!handler || !layer) return;
  UCRect area;
  handler->GetSelectArea()->GetLayerRect(area, layer);
  CDoItemBitmapLayer::Record(pageView, layer, area, titleId);
}

COffscreenBlockImage::COffscreenBlockImage(UCVOffscreen *img) : image(img) {
  if (!img) return;
  base = cursor = img->GetBaseAddress();
  bitCount = img->GetBitCount();
  // Rounded up to whole bytes: 1 bit gives 1, 32 bits give 4.
  bytesPerPixel = (bitCount + 7) / 8;
  rowBytes = img->GetBlockRowBytes();
}

int MoveToBlock(UCVOffscreen *destination, UCVOffscreen *source, UCVOffscreen *mask, const UCPoint &point) {
  // Both block checks come before any cursor moves, so an answer of 0 leaves all cursors where
  // they were. The destination's block is not checked.
  if (!source || !source->GetBlockExist(point.x, point.y)) return 0;
  if (mask && !mask->GetBlockExist(point.x, point.y)) return 0;
  source->MoveCursor(point.x, point.y);
  if (destination) destination->MoveCursor(point.x, point.y);
  if (mask) mask->MoveCursor(point.x, point.y);
  return 1;
}
