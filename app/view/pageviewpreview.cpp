// The output preview: while an output dialog is open the page draws as its export or print would, with the core's write
// or print details and, on request, the soft proof of the print colours.
#include "app/view/pageview.h"

#include <memory>

#include "app/fileio/fileexportrender_p.h"
#include "app/view/pageviewpreview_p.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvwritesettings.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvrender.h"

namespace {

constexpr int kPreviewOn = 0x100;
constexpr int kBlock = UCVOffscreen::kBlockSize;

// The whole cache block under the request's top-left corner, inside the cache.
UCRect CacheBlockOf(const UCVOffscreen *cache, const UCRect &request) {
  const int bx = request.left - ((request.left % kBlock) + kBlock) % kBlock;
  const int by = request.top - ((request.top % kBlock) + kBlock) % kBlock;
  UCRect block(bx, by, bx + kBlock, by + kBlock);
  block &= cache->GetRect();
  return block;
}

// One block row of the work image as the export writes it, from x on: a 2-bit pixel's ink bit as black or white,
// a 16-bit pixel as its gray. Where the work image has no block the export writes white.
void OutputGrayRow(UCVOffscreen *work, int x, int y, int count, unsigned char *gray) {
  int n = 0;
  const unsigned char *s = work->GetSpan(x, y, n);
  for (int i = 0; i < count; ++i) {
    const int wx = x + i;
    if (!s)
      gray[i] = 255;
    else if (work->GetBitCount() == 2)
      gray[i] = (s[(wx & (kBlock - 1)) >> 2] >> UCVOffscreen::cb2BitShift[wx & 3]) & 1 ? 0 : 255;
    else
      gray[i] = s[2 * i + 1];
  }
}

}  // namespace

int qvPreviewColourMode(int previewMode) {
  const QVMain *main = QVMain::GetMain();
  if (!(previewMode & kPreviewOn) || !main) return 2;
  const QVOutputDetails *details = nullptr;
  if (previewMode & 1) {
    if (main->m_printSettings) details = &main->m_printSettings->m_details;
  } else if (main->m_writeSettings) {
    details = &main->m_writeSettings->m_details;
  }
  // Automatic colour is decided page by page when the export runs: the preview keeps the page's colours.
  if (!details || details->m_autoColorSetting == 1 || details->m_colorMode > 1) return 2;
  return static_cast<int>(details->m_colorMode);
}

int qvRenderPreviewBlocks(UCVOffscreenCache *pageCache, QVLayerArray *array, int previewMode, int colourMode,
                          const UCRect *requests, int count, int *done, const UCPoint &origin, int partial) {
  for (int i = 0; i < count; ++i) done[i] = 0;
  UCVOffscreen *cache = pageCache ? pageCache->GetThisOffscreen() : nullptr;
  if (!cache || !array || array->GetCount() == 0 || colourMode >= 2) return 0;
  const int bytes = cache->GetBitCount() / 8;
  if (bytes != 2 && bytes != 4) return 0;
  // The export's work image at the cache's size and resolution, so that its blocks are the cache's blocks.
  const bool print = (previewMode & 1) != 0;
  const int workBits = colourMode == 1 ? 16 : 2;
  const uint32_t clear = print ? (workBits == 2 ? 0u : 0x00FFFFFFu) : UCVOffscreen::ccrWhite32Bit;
  const uint32_t flags = print ? QVRENDER_OUTPUT | QVRENDER_PRINT : QVRENDER_OUTPUT | QVRENDER_NO_PAGE_VIEW;
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> work(UCVOffscreen::CreateOffscreen(workBits),
                                                                UCVOffscreen::DeleteOffscreen);
  if (!work) return 0;
  work->SetClearColor(clear);
  work->Create(cache->GetVirtualMemory(), cache->GetWidth(), cache->GetHeight(), cache->GetResolution());
  constexpr unsigned kClearValid = UCVOffscreenCache::kCached | UCVOffscreenCache::kKeepMemory;
  int rendered = 0;
  for (int i = 0; i < count; ++i) {
    const UCRect block = CacheBlockOf(cache, requests[i]);
    if (block.IsRectEmpty()) continue;
    const int index = cache->GetBlockIndex(block.left, block.top);
    if (index < 0) continue;
    if (!partial && pageCache->IsFlag(index, UCVOffscreenCache::kCached) &&
        cache->CheckAreaType(index) != UCVOffscreen::AREA_EMPTY)
      continue;
    pageCache->SetFlag(index, kClearValid, 0);
    {
      UCVOffscreenAutoLock workLock(work.get(), 1);
      work->RectFill(block, 1, clear);
      qvExportDrawBlock(work.get(), block, flags, 0xFFFFFFFFu,
                        [array, &origin](UCVOffscreen *target, const _RENDERLAYERINFO &given) {
                          _RENDERLAYERINFO info = given;
                          info.origin = origin;
                          QVRender::BlockRender(target, array, info, nullptr);
                        });
      UCVOffscreenAutoLock cacheLock(cache, 1);
      cache->RectFill(block, 0, 0xFFFFFFFFu);
      unsigned char gray[kBlock];
      for (int y = block.top; y < block.bottom; ++y) {
        int n = 0;
        unsigned char *px = cache->GetSpan(block.left, y, n);
        if (!px) continue;
        OutputGrayRow(work.get(), block.left, y, block.Width(), gray);
        // The output is opaque: every pixel covered.
        for (int k = 0; k < block.Width(); ++k, px += bytes) {
          if (bytes == 4) {
            px[0] = px[1] = px[2] = gray[k];
            px[3] = 255;
          } else {
            px[0] = 255;
            px[1] = gray[k];
          }
        }
      }
    }
    work->DestroyBlock(block.left, block.top);
    if (block.Width() == kBlock && block.Height() == kBlock) pageCache->SetCached(index, 1);
    done[i] = 1;
    ++rendered;
  }
  return rendered;
}

void CPageView::SetOutputPreviewMode(int mode) {
  if (mode == outputPreview) return;
  outputPreview = mode;
  // The shown layers and every cached block were made for the other form.
  delete displayLayers;
  displayLayers = nullptr;
  if (render && render->m_pageCache) {
    render->m_pageCache->SetFlag(nullptr, UCVOffscreenCache::kAllFlags, 0);
    render->NoteStale(nullptr);
  }
}

uint32_t CPageView::GetRenderFlags() {
  if (!(outputPreview & kPreviewOn)) return 0;
  return static_cast<uint32_t>(outputPreview) & (QVRENDER_OUTPUT | QVRENDER_PRINT | QVRENDER_SOFT_PROOF);
}

void CPageView::ArrangeOutputPreview(QVLayerArray &layers) const {
  if (!(outputPreview & kPreviewOn)) return;
  if (outputPreview & 1) {
    QVPageDocument::CreatePrintArray(layers);
    return;
  }
  QVPageDocument::CreateOutputArray(layers);
  // The export draws the crop marks over everything else.
  if (QVLayer *tombow = layers.GetTypeLayer(QVKIND_TOMBOW, 0)) {
    layers.SimpleDelete(tombow, 0);
    layers.SimpleInsert(tombow, -1);
  }
}
