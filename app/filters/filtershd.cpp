/*
 * Converts a layer to a new 1- or 2-bit layer at a chosen resolution and puts it above the
 * original. The pixels go to an 8-bit work layer, are edge-smoothed, scaled, and then reduced by
 * threshold, ordered dither or error diffusion. A 2-bit source with a 2-bit result takes that path
 * twice, once for black and once for white, and the halves are merged. Start takes the locks, Step
 * runs the conversion, Finish releases them, and RecordUndo relies on the added layer that the
 * conversion leaves behind. Cancelling travels as an exception from deep inside up to Step.
 */
#include "app/filters/filtershd.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/filters/edgesmoother.h"
#include "app/filters/filterraster.h"
#include "app/filters/layerfilterapply.h"
#include "common/color/uclookuptable.h"
#include "app/history/domanager.h"
#include "app/history/doitemlayer.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/geometry/ulnumber.h"
#include "common/image/ucvoffscreen.h"
#include "common/resource/ucstringresource.h"
#include "common/thread/ucabort.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr int kTitle = 5358;
constexpr uint32_t kLowerRulerKind = 0x2000001;
constexpr int kBlock = UCVOffscreen::kBlockSize;

// Lets a work or result layer be freed when an error or a cancel throws out of the conversion.
// Ownership is given up with release only when a finished layer is handed on.
struct LayerDeleter {
  void operator()(QVLayer *l) const { delete l; }
};
using LayerPtr = std::unique_ptr<QVLayer, LayerDeleter>;

void abortCheck() {
  // The error code matters: Step turns this one into FILTER_ABORTED and passes others on.
  if (ulAbortEx()) ucThrowError(UC_ERR_CANCEL);
}

// An 8-bit work layer of the page (kind 1, printability 2); 8 when it cannot be made.
LayerPtr grayLayer(QVPageDocument *page, int width, int height, double resolution) {
  // Scaling a small layer down can give a size of 0, so each side is at least 1.
  LayerPtr l(page->CreateNewLayer(std::max(width, 1), std::max(height, 1), 8, resolution, "", QVKIND_BITMAP, 2));
  if (!l || !l->GetOffscreenImage()) ucThrowError(8);
  return l;
}

LayerPtr resultLayer(QVPageDocument *page, int width, int height, int bitCount, double resolution) {
  // Unlike the work layers this one has the raster kind and the requested depth, as it is what
  // ends up in the page.
  LayerPtr l(page->CreateNewLayer(std::max(width, 1), std::max(height, 1), bitCount, resolution, "", QVKIND_RASTER_V3,
                                  1));
  if (!l || !l->GetOffscreenImage()) ucThrowError(8);
  return l;
}

UCRect extentOf(UCVOffscreen *image) {
  tagRECT r;
  return image->GetExtentRect(r, nullptr) ? UCRect(r) : UCRect();
}

// The threshold table turned into ink: looked-up densities from half up are ink.
void thresholdInto(UCVOffscreen *result, UCVOffscreen *scaled, const UCRect &f, const unsigned char *table) {
  // Expects f not to be empty; ConvertGrayLayer tests that before calling.
  UCVOffscreenAutoLock in(scaled, 0), out(result, 1);
  std::vector<unsigned char> row(static_cast<size_t>(f.Width()));
  std::vector<uint8_t> codes(row.size());
  for (int y = f.top; y < f.bottom; ++y) {
    ReadRow8(scaled, f.left, y, f.Width(), row.data());
    bool any = false;
    for (size_t i = 0; i < row.size(); ++i) {
      codes[i] = table[row[i]] >= 128 ? kCodeInk : kCodeNone;
      any = any || codes[i] != kCodeNone;
    }
    // The result is new and blank, so a row without ink needs no writing.
    if (any) WriteCodeRow(result, f.left, y, f.Width(), codes.data());
  }
}

// Four pixels share a byte, the leftmost in the top bits: x = 5 is in byte 1, shifted down by 4.
inline int code2At(const unsigned char *row, int x) { return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3; }

}  // namespace

CFilterSHD::CFilterSHD() = default;

CFilterSHD::~CFilterSHD() { EndProgress(); }

// Takes the caption from the same string that later names the undo step. Finish and the destructor
// both end the progress.
void CFilterSHD::BeginProgress(int steps) {
  UCString caption;
  ucGetStringResource()->LoadStringA(caption, kTitle);
  caption += "...";
  progress.Create(std::max(steps, 0), caption.GetStr());
}

void CFilterSHD::EndProgress() { progress.Destroy(); }

void CFilterSHD::StepProgress() { progress.Step(); }

QVLayer *CFilterSHD::Execute(QVLayer *source, double toResolution, int bits, int how, int thresholdValue) {
  UCVOffscreen *image = source ? source->GetOffscreenImage() : nullptr;
  // Written as a negated comparison so that a NaN resolution is refused as well as zero and
  // negative ones.
  if (!image || (bits != 1 && bits != 2) || !(toResolution > 0)) ucThrowError(87);
  QVPageDocument *page = source->GetPageDocument();
  if (!page) ucThrowError(87);
  CLayerFilterApply apply(1);
  apply.pageView = pageView;
  apply.layer = source;
  apply.ignoreSelection = 1;
  const UCRect extent = extentOf(image);
  apply.filterData.Init();
  // The value counts only for the threshold method; the others get 0. It has to be set before the
  // table is made from it.
  apply.filterData.threshold = how == kThreshold ? thresholdValue : 0;
  UCLookUpTable table;
  table.Create(1);
  apply.MakeThresholdTable(table);

  LayerPtr result;
  // Black and white can be kept apart only if both ends have 2 bits; otherwise everything goes
  // through one grey copy.
  if (image->GetBitCount() == 2 && bits == 2) {
    result.reset(SplitTwoBit(source, page, apply, table, how, toResolution, bits));
  } else {
    LayerPtr work = grayLayer(page, image->GetWidth(), image->GetHeight(), image->GetResolution());
    StepProgress();
    abortCheck();
    // The copy turns the source's depth into 8 bits, so the steps after it handle one format only.
    work->GetOffscreenImage()->Copy(0, 0, image->GetWidth(), image->GetHeight(), image, 0, 0, 1);
    StepProgress();
    abortCheck();
    result.reset(ConvertGrayLayer(work.get(), source, extent, page, apply, table, how, toResolution, bits, &progress));
  }
  if (result->GetOffsetResolution() != source->GetOffsetResolution())
    result->SetOffsetResolution(source->GetOffsetResolution());
  // Placed where the source lies; a bitmap layer's own move would also grow it over the page.
  result->SetOffset(source->GetOffset());
  return result.release();
}

// Turns each of the two colours into its own 8-bit coverage image, converts them separately and
// joins the results. A single grey image could not tell white pixels from transparent ones. The
// caller owns the returned layer.
QVLayer *CFilterSHD::SplitTwoBit(QVLayer *source, QVPageDocument *page, CLayerFilterApply &apply,
                                 const UCLookUpTable &table, int how, double toResolution, int bits) {
  UCVOffscreen *image = source->GetOffscreenImage();
  const int width = image->GetWidth(), height = image->GetHeight();
  LayerPtr black = grayLayer(page, width, height, image->GetResolution());
  LayerPtr white = grayLayer(page, width, height, image->GetResolution());
  StepProgress();
  {
    UCVOffscreen *b = black->GetOffscreenImage(), *w = white->GetOffscreenImage();
    // These locks end with the inner scope, before the two coverage images are converted.
    UCVOffscreenAutoLock in(image, 0), ob(b, 1), ow(w, 1);
    const UCRect extent = extentOf(image);
    std::vector<uint8_t> bRow(kBlock), wRow(kBlock);
    // Starts on a block boundary at or before the extent: were blocks 64 wide, a left edge of 70
    // would start at 64, with x0 at 70.
    for (int by = extent.top & ~(kBlock - 1); by < extent.bottom; by += kBlock)
      for (int bx = extent.left & ~(kBlock - 1); bx < extent.right; bx += kBlock) {
        if (!image->GetBlockExist(bx, by)) continue;
        const int x0 = std::max(bx, extent.left), x1 = std::min(bx + kBlock, extent.right);
        for (int y = std::max(by, extent.top); y < std::min(by + kBlock, extent.bottom); ++y) {
          int n = 0;
          // The span starts at the block's first pixel, hence x - bx as the index, while the code
          // rows start at x0.
          const unsigned char *p = image->GetSpan(bx, y, n);
          if (!p) continue;
          bool anyB = false, anyW = false;
          for (int x = x0; x < x1; ++x) {
            const int c = code2At(p, x - bx);
            // Ink is 255 in the 8-bit image, so it means full coverage by this colour, for white
            // just as for black.
            bRow[size_t(x - x0)] = c == UCVOffscreen::cbBlack2Bit ? kCodeInk : kCodeNone;
            wRow[size_t(x - x0)] = c == UCVOffscreen::cbWhite2Bit ? kCodeInk : kCodeNone;
            anyB = anyB || c == UCVOffscreen::cbBlack2Bit;
            anyW = anyW || c == UCVOffscreen::cbWhite2Bit;
          }
          if (anyB) WriteCodeRow(b, x0, y, x1 - x0, bRow.data());
          if (anyW) WriteCodeRow(w, x0, y, x1 - x0, wRow.data());
        }
      }
  }
  StepProgress();
  const UCRect rB = extentOf(black->GetOffscreenImage()), rW = extentOf(white->GetOffscreenImage());
  LayerPtr partB, partW;
  // A colour that does not occur is not converted, and its part stays null for the merge below.
  if (!rB.IsRectEmpty())
    partB.reset(ConvertGrayLayer(black.get(), source, rB, page, apply, table, how, toResolution, bits, &progress));
  if (!rW.IsRectEmpty())
    partW.reset(ConvertGrayLayer(white.get(), source, rW, page, apply, table, how, toResolution, bits, &progress));

  // Used only when neither colour occurs, for a blank layer: 301 pixels from 400 to 600 give 451.
  // Otherwise the size comes from a converted part, so that the pixels line up.
  int outW = static_cast<int>(width * toResolution / image->GetResolution());
  int outH = static_cast<int>(height * toResolution / image->GetResolution());
  if (partB) {
    outW = partB->GetOffscreenImage()->GetWidth(), outH = partB->GetOffscreenImage()->GetHeight();
  } else if (partW) {
    outW = partW->GetOffscreenImage()->GetWidth(), outH = partW->GetOffscreenImage()->GetHeight();
  }
  LayerPtr result = resultLayer(page, outW, outH, bits, toResolution);
  UCVOffscreen *out = result->GetOffscreenImage();
  if (partB && !partW) {
    // With black alone there is nothing to merge, as its ink already has the right code.
    out->Copy(0, 0, out->GetWidth(), out->GetHeight(), partB->GetOffscreenImage(), 0, 0, 1);
  } else if (partB || partW) {
    // Where both parts hold ink the white part's coverage shows over the black: white wins.
    UCVOffscreen *ob = partB ? partB->GetOffscreenImage() : nullptr, *ow = partW->GetOffscreenImage();
    // The white part is present whenever this branch runs, since black alone was copied above;
    // only ob can be null.
    UCVOffscreenAutoLock lo(out, 1), lb(ob, 0), lw(ow, 0);
    const int rw = out->GetWidth(), rh = out->GetHeight();
    std::vector<uint8_t> codes(kBlock);
    for (int by = 0; by < rh; by += kBlock)
      for (int bx = 0; bx < rw; bx += kBlock) {
        // Blocks are looked up only within each part's own size, and a position empty in both is
        // skipped, so the result gets no block there.
        const bool hasB = ob && bx < ob->GetWidth() && by < ob->GetHeight() && ob->GetBlockExist(bx, by);
        const bool hasW = bx < ow->GetWidth() && by < ow->GetHeight() && ow->GetBlockExist(bx, by);
        if (!hasB && !hasW) continue;
        const int n = std::min(kBlock, rw - bx);
        for (int y = by; y < std::min(by + kBlock, rh); ++y) {
          int count = 0;
          const unsigned char *pb = hasB ? ob->GetSpan(bx, y, count) : nullptr;
          const unsigned char *pw = hasW ? ow->GetSpan(bx, y, count) : nullptr;
          bool any = false;
          for (int k = 0; k < n; ++k) {
            const bool X = pb && code2At(pb, k) == UCVOffscreen::cbBlack2Bit;
            // Compares with black for the white part too: its conversion marked coverage as ink,
            // and only the next line turns that into white.
            const bool Y = pw && code2At(pw, k) == UCVOffscreen::cbBlack2Bit;
            codes[size_t(k)] = Y ? kCodeWhite : X ? kCodeInk : kCodeNone;
            any = any || X || Y;
          }
          if (any) WriteCodeRow(out, bx, y, n, codes.data());
        }
      }
  }
  StepProgress();
  return result.release();
}

// Smooths the work layer in place, scales it and reduces it to the result depth. From source only
// the size and resolution are used; the pixels come from work, which is no longer the plain copy
// afterwards. The caller owns the returned layer.
QVLayer *CFilterSHD::ConvertGrayLayer(QVLayer *work, QVLayer *source, const UCRect &rect, QVPageDocument *page,
                                      CLayerFilterApply &apply, const UCLookUpTable &table, int how,
                                      double toResolution, int bits, UCProgressBar *bar) {
  auto step = [bar] {
    // The bar is optional; a null one simply shows no progress.
    if (bar) bar->Step();
  };
  CLayerEdgeSmoother().Smooth(work, rect);
  step();
  UCVOffscreen *image = source->GetOffscreenImage(), *gray = work->GetOffscreenImage();
  const double s = image->GetResolution();
  LayerPtr scaledLayer = grayLayer(page, ulMulDivDToI(image->GetWidth(), toResolution, s),
                                   ulMulDivDToI(image->GetHeight(), toResolution, s), toResolution);
  UCVOffscreen *scaled = scaledLayer->GetOffscreenImage();
  step();
  abortCheck();
  if (s == toResolution) {
    // At equal resolution the pixels are copied as they are, which avoids a pointless resampling.
    scaled->Copy(0, 0, gray->GetWidth(), gray->GetHeight(), gray, 0, 0, 1);
  } else {
    // The extent is taken again because smoothing may have changed which pixels are set.
    const UCRect e = extentOf(gray);
    // Only the part holding pixels is resampled. Positions and sizes are truncated: from 400 to
    // 600, left 101 and width 50 become 151 and 75.
    const int x = static_cast<int>(e.left * toResolution / s), y = static_cast<int>(e.top * toResolution / s);
    const int w = static_cast<int>(e.Width() * toResolution / s), h = static_cast<int>(e.Height() * toResolution / s);
    // A part that shrinks to nothing is skipped and leaves the scaled image blank.
    if (w && h) apply.ResampleCubic(scaled, x, y, w, h, gray, e.left, e.top, e.Width(), e.Height());
  }
  step();
  abortCheck();
  LayerPtr result = resultLayer(page, scaled->GetWidth(), scaled->GetHeight(), bits, toResolution);
  UCVOffscreen *out = result->GetOffscreenImage();
  step();
  abortCheck();
  const UCRect f = extentOf(scaled);
  // A method outside this range gives a blank result and no error.
  if (how >= kThreshold && how <= kErrorDiffusion) {
    if (!f.IsRectEmpty()) {
      if (how == kThreshold)
        thresholdInto(out, scaled, f, table.Get32BitTable());
      else if (how == kOrderedDither)
        apply.OrderedDither(out, f.left, f.top, f.Width(), f.Height(), scaled, f.left, f.top, 0, 1);
      else
        apply.ErrorDiffuse(scaled, out);
    }
    step();
  }
  step();
  return result.release();
}

int CFilterSHD::ConvertToNewLayer() {
  CPageDocHandler *handler = GetDocHandler();
  QVLayer *current = GetCurrentLayer();
  // Room for another layer is asked for before any work is done. Returning 0 leaves added null, so
  // no undo is recorded.
  if (!handler || !current || !handler->CanAddLayers(1, 1)) return 0;
  QVPageDocument *page = current->GetPageDocument();
  // A cancel or an error inside Execute leaves the page as it was, as nothing has been inserted
  // yet.
  LayerPtr made(Execute(current, 600.0, bitCount, method, threshold));
  made->SetPaletteIndent(current->GetPaletteIndent());
  QVLayerArray *layers = page->GetLayerArray();
  const int index = layers->GetIndex(current) + 1;
  layers->Insert(made.get(), index, 1);
  // Ownership passes to the page only after Insert has returned; until then made still frees the
  // layer if something throws.
  added = made.release();
  layers->SetCurrentIndex(layers->GetIndex(added), 0, 0);
  // Once the layer is in the page the conversion is done: no cancel past this point.
  if (QVLayer *ruler = added->CreateLowerRuler(kLowerRulerKind)) page->InsertLayer(ruler, layers->GetIndex(added), 0);
  // Backing up the new layer frees the old backup, which the conversion read as its source.
  sourceLock.Unlock();
  handler->BackupLayer(added, 1);
  handler->UpdateAllViews(2, 0, nullptr);
  StepProgress();
  StepProgress();
  return 1;
}

int CFilterSHD::Start() {
  QVLayer *current = GetCurrentLayer();
  if (current) layerLock.Lock(current->GetOffscreenImage(), 1);
  // The backup is locked for reading only, and only if there is one.
  if (UCVOffscreen *backup = GetBackupImage()) sourceLock.Lock(backup, 0);
  stepCounter = 0;
  // Clears what an earlier run may have left, so that RecordUndo cannot act on an old layer.
  added = nullptr;
  BeginProgress(stepTotal);
  return FILTER_DONE;
}

int CFilterSHD::Step(int checkAbort) {
  if (checkAbort && UCAbort(0).CheckAbort()) return FILTER_ABORTED;
  try {
    // One step does the whole conversion, so a cancel during it is noticed by the checks inside,
    // not by the test above.
    ConvertToNewLayer();
  } catch (const UCException &e) {
    if (e.GetErrorCode() == UC_ERR_CANCEL) return FILTER_ABORTED;
    throw;
  }
  StepProgress();
  ++stepCounter;
  return stepCounter < stepTotal ? FILTER_MORE : FILTER_DONE;
}

int CFilterSHD::Finish() {
  layerLock.Unlock();
  // After a completed conversion this lock is already released; here it covers runs that ended
  // earlier.
  sourceLock.Unlock();
  maskLock.Unlock();
  EndProgress();
  return 0;
}

void CFilterSHD::RecordUndo() {
  CPageDocHandler *handler = GetDocHandler();
  if (!handler || !added) return;
  // The conversion added a layer, with the empty ruler below it, and changed no pixels: its undo takes
  // them out again.
  QVLayerPtrArray tree;
  if (QVPageDocument *page = handler->GetPageDocument()) page->GetLayerArray()->GetLowerIndentLayer(added, 1, tree);
  // Cleared before recording, so a second call returns at once and cannot record the same layer
  // twice.
  added = nullptr;
  auto *group = new CDoItemMulti(handler);
  group->SetNameById(kTitle);
  try {
    CDoItemRestoreLayer::RecordAddedLayers(handler, tree, group, 1);
  } catch (...) {
    // The group is freed here only if recording fails; after success this method no longer owns
    // it.
    delete group;
    throw;
  }
}
