// The output preview: while an output dialog is open the page draws as its export or print would, with the core's write
// or print details and, on request, the soft proof of the print colours.
#include "app/view/pageview.h"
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

namespace {

constexpr int kPreviewOn = 0x100;

unsigned char PreviewGray(const unsigned char *bgr) {
  return static_cast<unsigned char>((bgr[2] * 77 + bgr[1] * 151 + bgr[0] * 28) >> 8);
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

void qvReducePreviewColours(UCVOffscreen *cache, int colourMode, const UCRect *requests, int count, const int *done) {
  if (!cache || colourMode >= 2) return;
  const int bytes = cache->GetBitCount() / 8;
  if (bytes != 2 && bytes != 4) return;
  UCVOffscreenAutoLock lock(cache, 1);
  for (int i = 0; i < count; ++i) {
    if (!done[i]) continue;
    const int size = UCVOffscreen::kBlockSize;
    const int bx = requests[i].left - ((requests[i].left % size) + size) % size;
    const int by = requests[i].top - ((requests[i].top % size) + size) % size;
    UCRect block(bx, by, bx + size, by + size);
    block |= requests[i];
    block &= cache->GetRect();
    UCBlockGetter pieces(cache, block, 1);
    UCRect p;
    while (pieces.GetNextBlock(p)) {
      cache->MoveCursor(p.left, p.top);
      unsigned char *row = cache->GetCurrentAddress();
      if (!row) continue;
      for (int y = p.top; y < p.bottom; ++y, row += cache->GetBlockRowBytes())
        for (unsigned char *px = row, *end = row + bytes * p.Width(); px < end; px += bytes) {
          // 32 bits: blue, green, red, coverage; 16 bits: coverage, gray.
          unsigned char g = bytes == 4 ? PreviewGray(px) : px[1];
          if (colourMode == 0) g = g < 128 ? 0 : 255;
          if (bytes == 4)
            px[0] = px[1] = px[2] = g;
          else
            px[1] = g;
        }
    }
  }
}

void CPageView::SetOutputPreviewMode(int mode) {
  if (mode == outputPreview) return;
  outputPreview = mode;
  // The shown layers and every cached block were made for the other form.
  delete displayLayers;
  displayLayers = nullptr;
  if (render && render->m_pageCache) render->m_pageCache->SetFlag(nullptr, UCVOffscreenCache::kAllFlags, 0);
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
