// The page renderer's block renders: one page-cache block from a view's layer array, and a layer array
// into any offscreen, folders and effects composed through caches.
#include <memory>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvselectarea.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlocklayersettings.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvrender.h"
#include "platform/icc/icccmm.h"

namespace {

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

const QVOutputDetails *ProofDetails(uint32_t flags) {
  const QVMain *main = QVMain::GetMain();
  if (!main) return nullptr;
  if (flags & QVRENDER_PRINT) return main->m_printSettings ? &main->m_printSettings->m_details : nullptr;
  return main->m_writeSettings ? &main->m_writeSettings->m_details : nullptr;
}

}  // namespace

void QVRender::SoftProof(UCVOffscreen *image, const UCRect &rect, uint32_t flags) {
  const QVOutputDetails *details = ProofDetails(flags);
  if (!details || details->m_colorMode != 2 || image->GetBitCount() != 32) return;
  CIccCmm toCmyk(kIccUnknownSpace, kIccUnknownSpace, true), toRgb(kIccUnknownSpace, kIccUnknownSpace, true);
  // Without transforms the block is shown unproofed.
  if (!InitCMM(&toCmyk, &toRgb)) return;
  UCVOffscreenAutoLock lock(image, 1);
  UCBlockGetter pieces(image, rect, 1);
  UCRect p;
  while (pieces.GetNextBlock(p)) {
    image->MoveCursor(p.left, p.top);
    unsigned char *row = image->GetCurrentAddress();
    if (!row) continue;
    for (int y = p.top; y < p.bottom; ++y, row += image->GetBlockRowBytes())
      for (unsigned char *px = row, *end = row + 4 * p.Width(); px < end; px += 4) {
        RGBtoCMYK(&toCmyk, px[3], px[2], px[1], px[0]);
        CMYKtoRGB(&toRgb, px[3], px[2], px[1], px[0]);
      }
  }
}

int QVRender::BlockRender(const UCRect &request, UCPoint origin, QVLayerArray *array, const RENDER_INFO &request2,
                          QVPageView *view, uint32_t options) {
  if (!array || array->GetCount() == 0 || !m_pageCache) return 0;
  UCVOffscreen *page = m_pageCache->GetThisOffscreen();
  const int index = page->GetBlockIndex(request.left, request.top);
  if (index < 0) return 0;
  tagRECT piece{};
  if (!page->GetBlockArea(request, index, &piece, request2.partial)) return 0;
  UCRect block(piece);
  // A block at the page's right or bottom edge is narrower: it is never whole, so never valid.
  block.IntersectRect(page->GetRect());
  if (block.IsRectEmpty() || !view) return 0;
  _RENDERLAYERINFO info;
  info.targetRect = block;
  info.origin = origin;
  info.renderFlags = view->GetRenderFlags();
  const QVMain *main = QVMain::GetMain();
  info.drawSelection = info.renderFlags == 0 && main ? main->m_colorSelectArea : 0;
  const bool full = block.Width() == UCVOffscreen::kBlockSize && block.Height() == UCVOffscreen::kBlockSize;
  const int area = page->CheckAreaType(index);
  const int valid = m_pageCache->IsFlag(index, UCVOffscreenCache::kCached);
  if (!request2.partial && valid && area != UCVOffscreen::AREA_EMPTY) return 0;
  const unsigned int clearValid = UCVOffscreenCache::kCached | UCVOffscreenCache::kKeepMemory;
  try {
    if (area == UCVOffscreen::AREA_DATA) {
      if (full) {
        page->DestroyBlock(index);
      } else {
        UCVOffscreenAutoLock lock(page, 1);
        page->RectFill(block, 1, 0x00FFFFFFu);
      }
    }
    // A valid block redrawn in part stays valid, unless its storage holds no pixels any more; while it is
    // drawn it is not, so that a failed render leaves it invalid.
    const bool keepValid = valid && page->CheckAreaType(index) != UCVOffscreen::AREA_EMPTY;
    m_pageCache->SetFlag(index, clearValid, 0);
    {
      UCVOffscreenAutoLock lock(page, 1);
      page->RectFill(block, 0, 0x00FFFFFFu);
    }
    BlockRender(page, array, info, view);
    if (options & 0x10) m_pageCache->RenderBackground(block, request2.backColor1, request2.backColor2, 1);
    if (info.renderFlags & QVRENDER_SOFT_PROOF) SoftProof(page, block, info.renderFlags);
    if (full || keepValid) m_pageCache->SetCached(index, 1);
  } catch (...) {
    m_pageCache->SetFlag(index, clearValid, 0);
    throw;
  }
  return 1;
}

// ---- the layer-array render -------------------------------------------------------------------------------

void QVRender::BlockRender(UCVOffscreen *target, QVLayerArray *array, const _RENDERLAYERINFO &given, QVPageView *view) {
  if (!target || !array || array->GetCount() == 0) return;
  _RENDERLAYERINFO info = given;
  const int count = array->GetCount();
  QVLayer *current = array->GetCurrentLayer();
  // Effects draw onto what lies below them: the layers go into a scratch image laid on at the end.
  std::unique_ptr<UCVOffscreen, ImageDeleter> work;
  if (array->GetHaveEffectLayer(1, 0, count - 1) == 1) work.reset(target->CreateSameSizeOffscr());
  UCVOffscreen *const workTarget = work ? work.get() : target;
  UCVOffscreen *last = workTarget;
  QVPageDocument *document = view ? view->GetPageDocument() : nullptr;
  const uint32_t flags = info.renderFlags;
  // The stroke being drawn: 1 on top of everything, 2 right above the current layer, else merged into it.
  const QVMain *main = QVMain::GetMain();
  QVDummyLayerManager *dummy = main ? main->m_dummyLayerManager : nullptr;
  if (dummy && !dummy->HasDummyLayer()) dummy = nullptr;
  const int dummyType = dummy && !(flags & QVRENDER_USE_FOLDER_PREVIEW) ? dummy->GetRenderType() : 0;
  for (int i = 0; i < count; ++i) {
    QVLayer *layer = array->GetLayer(i);
    if (!layer) continue;
    const int textFrame = array->GetTextFrame(i), insideTextFrame = array->GetTextFrameInclude(i);
    QVLockLayerSettings settings;
    const auto lock = [&] {
      if (!settings.GetLayer()) settings.Lock(layer, 0, 0, 0);
    };
    if (layer->IsInRender()) {
      lock();
      layer->Colorize(layer->GetRenderColorize());
      layer->SetMainColor(layer->GetRenderMainColor());
      layer->SetSubColor(layer->GetRenderSubColor());
      layer->SetTransparency(layer->GetRenderTransparency());
    }
    if (document && document->IsSLToolSelect()) {
      lock();
      const int opacity = layer->GetTransparency();
      if (!document->IsSLToolSelectLayer(layer))
        layer->SetTransparency(opacity / 4);
      else if (layer != current)
        layer->SetTransparency(2 * opacity / 3);
    }
    info.clipping = array->IsClippingMaskRender(i);

    UCVOffscreen *dst = workTarget;
    if (QVLayer *folder = array->GetUpperIndentLayer(layer)) {
      if (!folder->IsEssentialVisibility()) continue;
      // A folder of another kind leaves the choice to its own folder, whose visibility is not asked.
      QVLayer *decides = folder->IsNormalFolderLayer() ? folder : array->GetUpperIndentLayer(folder);
      if (decides && decides->IsNormalFolderLayer()) {
        if (decides->CanUsePreview(view, flags) == 1) continue;
        dst = decides->GetRenderCache(workTarget);
      }
    }
    last = dst;

    if (layer->IsNormalFolderLayer() && textFrame == 0) {
      const int preview = layer->CanUsePreview(view, flags) == 1;
      const bool frameFolder = layer->GetLayerType() == QVKIND_FRAME_FOLDER;
      if (preview && !frameFolder) {
        layer->Render(dst, view, info);
      } else {
        UCVOffscreen *cache = layer->GetRenderCache(workTarget);
        if (frameFolder) {
          if (preview) layer->Render(cache, view, info);
          layer->FrameRender(cache, view, info, 1);
        }
        if (cache && cache != workTarget) {
          EffectCacheResolve(dst, cache, info.targetRect, info.clipping);
          cache->DestroyAllBlock();
        }
      }
    } else if (view && layer == current) {
      if (dummyType == 0 || dummyType == 1) {
        layer->Render(dst, view, info);
      } else if (dummyType == 2) {
        layer->Render(dst, view, info);
        dummy->RenderAlone(dst, view, info);
      } else {
        layer->RenderWithDummy(dummy, dst, view, info);
      }
    } else {
      if (insideTextFrame == 1) continue;
      if (layer->IsToneFunction() && (flags & QVRENDER_REBUILD_TONES)) {
        QVLayerToneSettings tone;
        if (layer->GetToneSettings(tone)) {
          tone.viewType = 2;
          layer->SetToneSettings(tone);
        }
        layer->DisposeWorkData();
      }
      if (flags & QVRENDER_FULL_OPACITY) {
        lock();
        layer->SetTransparency(256);
        layer->Colorize(0);
      } else if (flags & QVRENDER_NO_COLORIZE) {
        lock();
        layer->Colorize(0);
      }
      layer->Render(dst, view, info);
      if (!view && (flags & QVRENDER_OUTPUT) && layer->GetLayerType() == QVKIND_TEXT_FOLDER && textFrame == 1)
        layer->LowerTextRender(dst, view, info);
    }
  }
  if (info.drawSelection && view) {
    if (QVSelectArea *area = view->GetSelectArea()) {
      const int index = view->GetSelectMaskIndex() ? 1 : 0;
      UCRect r;
      if (area->GetRect(r, index) && !r.IsRectEmpty())
        if (QVLayer *mask = area->GetLayer(index)) mask->Render(last, view, info);
    }
  }
  if (dummyType == 1) dummy->RenderAlone(last, view, info);
  if (work) EffectCacheResolve(target, work.get(), info.targetRect, 0);
}
