// The page view's rendering pipeline: stale marking, queueing blocks centre-out, the time-sliced render
// loops, presenting, paint, the update notification, the transparent-area option, deferred redraws and
// the view's timers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/fileio/exportworkers.h"
#include "app/history/domanager.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushtrackingmng.h"
#include "app/tools/toolmanager.h"
#include "app/tools/gdidrawmng.h"
#include "app/view/pageview.h"
#include "app/view/pageviewgdi_p.h"
#include "app/view/pageviewpreview_p.h"
#include "app/view/transform.h"
#include "app/view/unreadlayers.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/render/qvbitmap.h"
#include "platform/win/wincopyrows.h"

namespace {

// In milliseconds, as are the two periods below. The budget is looked at between batches, so a
// slice may overrun it by the length of one batch.
constexpr int kSliceMs = 100;
constexpr int kRenderPeriod = 10;
constexpr int kSelectionPeriod = 333;
// Enough blocks per batch for a full view in one pass over the layers, few enough to keep a slice short.
constexpr int kBatchBlocks = 64;

// Rounds toward minus infinity, where plain division rounds toward zero: FloorDiv(-1, 4096) is -1,
// not 0. Rectangles that reach left of or above the page thus still grow outward. The divisor must
// be positive.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The integer extent of a rectangle of doubles: outward to whole pixels.
UCRect Extent(double l, double t, double r, double b) {
  return UCRect(static_cast<int32_t>(std::floor(l)), static_cast<int32_t>(std::floor(t)),
                static_cast<int32_t>(std::ceil(r)), static_cast<int32_t>(std::ceil(b)));
}

// Copies of the view into the window share the renderer's threads while one lives.
class SharedWindowCopies {
 public:
  // The shared call keeps the bare render pointer, so this object must not outlive the renderer.
  // With a single thread nothing is shared.
  explicit SharedWindowCopies(QVRender *render) {
    if (render && render->GetThreadCount() > 1)
      winShareCopyRows([render](int count, const std::function<void(int)> &piece) { render->RunOnThreads(count, piece); });
  }
  ~SharedWindowCopies() { winShareCopyRows({}); }
  SharedWindowCopies(const SharedWindowCopies &) = delete;
  SharedWindowCopies &operator=(const SharedWindowCopies &) = delete;
};

// Compares for equality, not overlap: a whole block and a piece cut from it count as two entries.
bool Contains(const UCTArray<RECT> &list, const RECT &r) {
  for (int i = 0; i < list.GetSize(); ++i) {
    const RECT &p = list[i];
    if (p.left == r.left && p.top == r.top && p.right == r.right && p.bottom == r.bottom) return true;
  }
  return false;
}

}  // namespace

// ---- stale marking

void CPageView::InvalidateDocRect(const UCRect *pageRect) {
  // Marks a page rectangle, or the whole page for null, as needing a new rendering. The rectangle
  // is brought into cache pixels, the flags of its blocks are cleared there, and InvalidateAll
  // then asks for the paint that queues them.
  if (!docHandler) return;
  UCRect r;
  if (pageRect) {
    r = *pageRect;
    if (Target()) {
      UCPoint origin;
      GetPageOriginAt(origin, BaseResolution(), 0);
      r.OffsetRect(-origin.x, -origin.y);
    }
  } else {
    QVPageInfo *info = PageInfo();
    const double b = BaseResolution();
    if (info) r.SetRect(0, 0, info->GetWidth().GetAsPixel(b), info->GetHeight().GetAsPixel(b));
  }
  // A scale of 4096 is one to one. Left and top round down, right and bottom round up, so no
  // touched cache pixel is missed: at 2048, a left of 301 becomes 150 and a right of 341 becomes
  // 171. The products are 64-bit because page pixels times scale can exceed 32 bits.
  const int64_t rs = renderScale;
  const UCRect cache(static_cast<int32_t>(FloorDiv(rs * r.left, 4096)), static_cast<int32_t>(FloorDiv(rs * r.top, 4096)),
                     static_cast<int32_t>(FloorDiv(rs * r.right + 4095, 4096)),
                     static_cast<int32_t>(FloorDiv(rs * r.bottom + 4095, 4096)));
  if (render && render->m_pageCache && !cache.IsRectEmpty()) {
    UCVOffscreen *image = render->m_pageCache->GetThisOffscreen();
    // The whole cache goes by index, without a list of every block: at high zoom a page has thousands.
    const bool whole = image && (cache & image->GetRect()) == image->GetRect();
    render->m_pageCache->SetFlag(whole ? nullptr : &cache, UCVOffscreenCache::kAllFlags, 0);
    render->NoteStale(whole ? nullptr : &cache);
  }
  InvalidateAll();
}

// Forgets what is queued and drawn but leaves kCached alone, so rendered blocks can be used again;
// InvalidateDocRect is the one that drops them. Nothing is rendered here: the paint asked for at
// the end queues the blocks anew.
void CPageView::InvalidateAll() {
  pendingBlocks.SetSize(0);
  if (render && render->m_pageCache)
    render->m_pageCache->SetFlag(nullptr, UCVOffscreenCache::kDrawn | UCVOffscreenCache::kKeepMemory, 0);
  if (selectionMask) selectionMask->Destroy();
  selectionMaskValid = 0;
  // Without a window just the state above is reset.
  if (!m_hWnd) return;
  if (docHandler) {
    UCRect v;
    GetViewRect(v, 1);
    ::InvalidateRect(m_hWnd, &v, FALSE);
    return;
  }
  // OnPaint draws no page without a document, so the empty background is painted here directly.
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return;
  OnEraseBkgnd(dc);
  ::ReleaseDC(m_hWnd, dc);
}

// ---- queueing

void CPageView::QueueRedraw(const UCRect *windowRect, int mark, int *count, int wholeBlocks, int staleOnly) {
  // Turns a window rectangle, or the whole view for null, into cache pixels and queues the blocks
  // under it. The count is zeroed first, so each early return reports nothing queued.
  if (count) *count = 0;
  // A view rendering at once that already has a list keeps it, so its redraw uses the layers as
  // last listed.
  if (!displayLayers || progressiveRender || isNavigator) RebuildLayerArray();
  UCRect v;
  GetViewRect(v, 1);
  if (v.Width() <= 0 || v.Height() <= 0 || scale <= 0) return;
  const UCRect a = windowRect ? UCRect(*windowRect) : v;
  const double rs = renderScale, s = scale;
  UCRect c;
  if (isTransformed) {
    UCPoint origin;
    GetPageOriginAt(origin, BaseResolution(), 0);
    // A turned rectangle is no longer upright in the page, so all four corners are mapped and
    // their bounding box is taken. The first corner seeds the extremes; otherwise the starting
    // zeros would pull the box to the page origin.
    const UCPoint corners[4] = {{a.left, a.top}, {a.right, a.top}, {a.left, a.bottom}, {a.right, a.bottom}};
    double l = 0, t = 0, r = 0, b = 0;
    for (int i = 0; i < 4; ++i) {
      UCPointD p;
      WindowToPagePointD(p, corners[i].x, corners[i].y);
      const double x = p.x - origin.x, y = p.y - origin.y;
      l = i ? std::min(l, x) : x;
      t = i ? std::min(t, y) : y;
      r = i ? std::max(r, x) : x;
      b = i ? std::max(b, y) : y;
    }
    c = Extent(l * rs / 4096, t * rs / 4096, r * rs / 4096, b * rs / 4096);
  } else {
    // Scroll position and margin lead from the window to the canvas, and renderScale / scale from
    // there to the cache. With a view at 8192 over a cache at 4096, window x 100, scroll 50,
    // margin 10 and a view starting at 0 give 4096 * 140 / 8192 = 70.
    const double h = GetHScrollPos(), vs = GetVScrollPos(), mx = scrollMargin.cx, my = scrollMargin.cy;
    c = Extent(rs * (a.left + h - mx) / s - rs * v.left / s, rs * (a.top + vs - my) / s - rs * v.top / s,
               rs * (a.right + h - mx) / s - rs * v.left / s, rs * (a.bottom + vs - my) / s - rs * v.top / s);
  }
  const int n = CollectDirtyBlocks(c, blockList, mark, nullptr, wholeBlocks, staleOnly);
  // The collecting has already marked the blocks stale; dropping the list keeps them out of the
  // queue.
  if (staleOnly) {
    blockList.SetSize(0);
    return;
  }
  // No block lies under the area, yet the window still needs its pixels, so the base image is
  // presented as it is, unless redraws are being deferred.
  if (n < 1) {
    if (!isNavigator && !pendingRedraws) PresentRect(&a);
    return;
  }
  if (count) *count = n;
  AppendPendingBlocks(c);
  // With renderNow at 1 the render loop presents just the united area of its blocks. The rest of
  // the requested rectangle is therefore presented here, from what the base image holds now.
  if (progressiveRender == 0 && renderNow == 1 && !isNavigator) PresentRect(&a);
}

// The counterpart of QueueRedraw for page coordinates: it queues or marks but presents nothing.
// All four edges are cut toward zero, right and bottom included, so 445 at a renderScale of 1024
// gives 111 from 111.25. A caller that needs the last fraction covered widens the rectangle
// beforehand.
void CPageView::QueueRedrawDocRect(int left, int top, int right, int bottom, int mark, int *count, int wholeBlocks,
                                   int staleOnly) {
  if (count) *count = 0;
  UCPoint origin;
  GetPageOriginAt(origin, BaseResolution(), 0);
  const int64_t rs = renderScale;
  const UCRect c(static_cast<int32_t>((left - origin.x) * rs / 4096), static_cast<int32_t>((top - origin.y) * rs / 4096),
                 static_cast<int32_t>((right - origin.x) * rs / 4096),
                 static_cast<int32_t>((bottom - origin.y) * rs / 4096));
  const int n = CollectDirtyBlocks(c, blockList, mark, nullptr, wholeBlocks, staleOnly);
  if (staleOnly || n < 1) {
    blockList.SetSize(0);
    return;
  }
  if (count) *count = n;
  AppendPendingBlocks(c);
}

// The listed blocks join the pending ones once each; progressive views then take them centre-out.
void CPageView::AppendPendingBlocks(const UCRect &c) {
  for (int i = 0; i < blockList.GetSize(); ++i)
    if (!Contains(pendingBlocks, blockList[i])) pendingBlocks.Add(blockList[i]);
  if (progressiveRender == 1) {
    blockList.SetSize(0);
    // blockList serves as a copy of the queue while the queue is rewritten in place; without it,
    // entries would be overwritten before they were read. Blocks left from earlier calls are
    // reordered together with the new ones.
    for (int i = 0; i < pendingBlocks.GetSize(); ++i) blockList.Add(pendingBlocks[i]);
    blockOrder.SetSize(0);
    OrderDirtyBlocks(blockOrder, c, blockList.GetSize());
    for (int i = 0; i < blockOrder.GetSize(); ++i) pendingBlocks[i] = blockList[blockOrder[i]];
  }
  blockList.SetSize(0);
  blockOrder.SetSize(0);
}

// Lists the blocks under a cache rectangle and returns their number. With mark set it also
// prepares them, in one of three ways: clearing the drawn state, marking them stale, or erasing
// their old pixels. Without a cache image or with an empty rectangle the list is empty and no flag
// changes.
int CPageView::CollectDirtyBlocks(const UCRect &c, UCTArray<RECT> &list, int mark, int *count, int wholeBlocks,
                                  int staleOnly) {
  list.SetSize(0);
  if (count) *count = 0;
  UCVOffscreenCache *cache = render ? render->m_pageCache : nullptr;
  UCVOffscreen *image = cache ? cache->GetThisOffscreen() : nullptr;
  if (c.IsRectEmpty() || !image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return 0;
  // With wholeBlocks the entries are entire blocks; otherwise they are the pieces of blocks inside
  // c.
  const int n = image->GetBlockArea(c, list, wholeBlocks ? 0 : 1);
  if (count) *count = n;
  if (!mark || n == 0) return n;
  constexpr unsigned kKeep = UCVOffscreenCache::kKeepMemory;
  // Blocks must be drawn again but may come from the cache, so kCached stays set. This test
  // precedes staleOnly, which therefore has an effect only while renderNow is set.
  if (renderNow == 0) {
    cache->SetFlag(&c, UCVOffscreenCache::kDrawn | kKeep, 0);
    return n;
  }
  // The pixels stay but no longer count as cached, so these blocks are rendered again when next
  // needed. This suits changed blocks that are out of sight.
  if (staleOnly) {
    cache->SetFlag(&c, UCVOffscreenCache::kCached | kKeep, 0);
    render->NoteStale(&c);
    return n;
  }
  for (int i = 0; i < n; ++i) {
    const UCRect r(list[i]);
    const int index = image->GetBlockIndex(r.left, r.top);
    // Old pixels must go before a change is drawn over them. A whole block is simply destroyed; a
    // piece is filled with transparent white so that the rest of its block survives. Blocks
    // holding no data have nothing to erase.
    if (r.Width() == UCVOffscreen::kBlockSize && r.Height() == UCVOffscreen::kBlockSize) {
      image->DestroyBlock(index);
    } else if (image->CheckAreaType(index) == UCVOffscreen::AREA_DATA) {
      UCVOffscreenAutoLock lock(image, 1);
      image->RectFill(r, 1, 0x00FFFFFFu);
    }
  }
  cache->SetFlag(&c, UCVOffscreenCache::kDrawn | kKeep, 0);
  return n;
}

void CPageView::OrderDirtyBlocks(UCTArray<int32_t> &order, const UCRect &, int count) {
  // Centre out: m, m + 1, m - 1, m + 2, m - 2, ...
  const int m = count / 2;
  // For a count of 5, m is 2 and the order is 2, 3, 1, 4, 0. Each index appears once, since the
  // two ends move apart and stop at the list's limits.
  int below = m, above = m + 1;
  for (int step = 0; step < count; ++step) {
    if (below >= 0) order.Add(below--);
    if (above < count) order.Add(above++);
  }
}

// ---- render loops

int CPageView::RenderCacheBlock(const UCRect &rect, const UCPoint &origin, const QVRender::RENDER_INFO &info,
                                uint32_t flags) {
  // Follows the same choice of renderer as RenderCacheBlocks, for a single block; 0 means that
  // nothing was rendered.
  if (!render) return 0;
  const int colourMode = qvPreviewColourMode(outputPreview);
  if (colourMode >= 2) return render->BlockRender(rect, origin, displayLayers, info, this, flags);
  int done = 0;
  qvRenderPreviewBlocks(render->m_pageCache, displayLayers, outputPreview, colourMode, &rect, 1, &done, origin,
                        info.partial);
  return done;
}

int CPageView::RenderCacheBlocks(const UCRect *rects, int count, int *done, const UCPoint &origin,
                                 const QVRender::RENDER_INFO &info, uint32_t flags,
                                 const QVRender::BlockDone &blockDone) {
  // Cleared before anything can return, so the caller reads zeros even without a renderer. The
  // preview path below is not given blockDone; there the done array alone tells which blocks are
  // finished.
  for (int i = 0; i < count; ++i) done[i] = 0;
  if (!render) return 0;
  const int colourMode = qvPreviewColourMode(outputPreview);
  if (colourMode >= 2)
    return render->BlocksRender(rects, count, done, origin, displayLayers, info, this, flags, blockDone);
  // A monochrome or gray output is drawn as the export draws it, not reduced from the screen's colours.
  return qvRenderPreviewBlocks(render->m_pageCache, displayLayers, outputPreview, colourMode, rects, count, done,
                               origin, info.partial);
}

void CPageView::FillRenderInfo(QVRender::RENDER_INFO &info, uint32_t &flags) const {
  // Starting from a fresh value leaves every field not set below at its default. Both render loops
  // take this once before their blocks, so one pass draws with one set of colours and scales.
  info = QVRender::RENDER_INFO{};
  info.partial = renderNow;
  GetTransmitColors(info.backColor1, info.backColor2);
  info.viewZoom = scale;
  info.cacheScale = renderScale;
  info.unitScale = 4096;
  // The output has no transparent parts: the preview keeps the paper white.
  flags = transmitView == 1 && toolDisplayFlags == 0 && !(outputPreview & 0x100) ? 31 : 15;
}

namespace {

// Tries to decode each layer, going down into groups, and gathers the names of those that fail. It
// does not stop at the first, so that one alert can name them all.
void CollectUnreadable(QVLayerArray &layers, std::vector<std::string> &names) {
  for (int i = 0; i < layers.GetCount(); ++i) {
    QVLayer *layer = layers.GetLayer(i);
    if (layer->DecodeStoredImage() != 0) names.emplace_back(layer->GetName().GetStr());
    if (layer->IsGroupLayer())
      if (QVLayerArray *members = layer->GetLayerArray()) CollectUnreadable(*members, names);
  }
}

}  // namespace

// Returns 1 only when at least one layer was found unreadable and the user was told. RenderBlocks
// relies on this to decide whether another attempt makes sense.
int CPageView::MarkUnreadableLayers() {
  QVPageDocument *page = GetPageDocument();
  if (!page) return 0;
  std::vector<std::string> names;
  CollectUnreadable(*page->GetLayerArray(), names);
  if (names.empty()) return 0;
  AlertUnreadLayers(GetApp() ? GetApp()->GetMainWindow() : nullptr, names);
  return 1;
}

// A file format error gets one more attempt, and only if an unreadable layer explains it; anything
// else is passed on. The second call stands outside the handler, so its own failure reaches the
// caller instead of looping. Blocks finished by the first attempt have already left the queue.
int CPageView::RenderBlocks(UCGdi *gdi, const UCRect *) {
  try {
    return RenderBlocksOnce(gdi);
  } catch (const UCException &e) {
    if (e.GetErrorCode() != UC_ERR_FILE_FORMAT || !MarkUnreadableLayers()) throw;
  }
  return RenderBlocksOnce(gdi);
}

int CPageView::RenderBlocksOnce(UCGdi *gdi) {
  CPageViewGdi g(m_hWnd, gdi);
  if (g.Get()) g.Get()->LockPort();
  // Declared after g, so it is destroyed first: the port is unlocked while the gdi is still there,
  // also when rendering throws.
  struct Unlock {
    UCGdi *gdi;
    ~Unlock() {
      if (gdi) gdi->UnlockPort();
    }
  } unlock{g.Get()};
  // A navigator keeps no base image; its blocks are rendered into the cache and Repaint then shows
  // them.
  if (isNavigator) {
    delete baseImage;
    baseImage = nullptr;
    const int done = RenderPendingNavigator(g.Get());
    Repaint();
    return done;
  }
  // Cache pixels match window pixels one to one only in an upright view whose cache has the view's
  // own scale. Every other view goes through the mapping with bounds.
  if (isTransformed || renderScale != scale) return RenderPendingBlocksTransformed(g.Get());
  return RenderPendingBlocks(g.Get());
}

int CPageView::RenderPendingBlocks(UCGdi *gdi) { return RenderPendingLoop(gdi, 0); }

int CPageView::RenderPendingBlocksTransformed(UCGdi *gdi) { return RenderPendingLoop(gdi, 1); }

int CPageView::RenderPendingLoop(UCGdi *gdi, int transformed) {
  // While exports run nothing is rendered and the queue is kept. The 0 says there is more to do,
  // and the render timer then tries again.
  if (GetExportWorkerCount() > 0) return 0;
  const int rebuilt = UpdateBaseImage(0);
  UCRect v;
  GetViewRect(v, 1);
  if (pendingBlocks.GetSize() == 0) {
    // A rebuilt base image has to reach the window even when no block is waiting.
    if (rebuilt && baseImage) DrawImageRect(gdi, v.left, v.top, v.Width(), v.Height(), baseImage, v.left, v.top);
    return 1;
  }
  UCVOffscreen *cache = render && render->m_pageCache ? render->m_pageCache->GetThisOffscreen() : nullptr;
  // Without a cache or a client nothing can be rendered: the next paint queues again.
  if (!baseImage || !cache) {
    pendingBlocks.SetSize(0);
    return 1;
  }
  if (renderNow == 0) LockRenderArea();
  const DWORD start = timeGetTime();
  QVRender::RENDER_INFO info;
  uint32_t flags;
  FillRenderInfo(info, flags);
  UCPoint origin, pageOrigin;
  GetPageOrigin(origin);
  GetPageOriginAt(pageOrigin, BaseResolution(), 0);
  const int hs = GetHScrollPos(), vs = GetVScrollPos();
  // The canvas rectangle the base image covers: its pixel (0, 0) is the client's.
  const UCRect covered(hs - v.left, vs - v.top, hs - v.left + baseImage->GetWidth(),
                       vs - v.top + baseImage->GetHeight());
  const int64_t rs = renderScale;
  UCRect united;
  int processed = 0;
  // Runs on a normal end and on an exception alike: it releases the render area and takes the
  // finished blocks off the front of the queue. It holds processed by reference and so sees the
  // last value reached.
  struct Finish {
    CPageView *view;
    int &processed;
    ~Finish() {
      if (view->render) view->render->UnlockArea();
      for (int i = 0; i < processed && view->pendingBlocks.GetSize() > 0; ++i) view->pendingBlocks.RemoveAt(0);
    }
  };
  {
    Finish finish{this, processed};
    // Blocks are rendered a batch at a time, the batch's blocks sharing the renderer's threads.
    const int batch = renderBatch > 0 ? renderBatch : kBatchBlocks;
    std::vector<UCRect> requests, canvases;
    std::vector<int> done;
    while (processed < pendingBlocks.GetSize()) {
      // The unsigned difference stays right when the millisecond counter wraps round. Views
      // without time slices go on until the queue is done.
      if (progressiveRender == 1 && timeGetTime() - start >= static_cast<DWORD>(kSliceMs)) break;
      const int end = std::min<int>(pendingBlocks.GetSize(), processed + batch);
      requests.clear();
      canvases.clear();
      for (int j = processed; j < end; ++j) {
        UCRect r(pendingBlocks[j]);
        UCRect canvas;
        if (transformed) {
          // Back from cache to page pixels. Division rounds down, so right and bottom get one
          // pixel more: at a renderScale of 8192 a right edge of 513 gives 256, and 257 covers the
          // half pixel cut off.
          const UCRect page(static_cast<int32_t>(r.left * 4096 / rs) + pageOrigin.x,
                            static_cast<int32_t>(r.top * 4096 / rs) + pageOrigin.y,
                            static_cast<int32_t>(r.right * 4096 / rs) + pageOrigin.x + 1,
                            static_cast<int32_t>(r.bottom * 4096 / rs) + pageOrigin.y + 1);
          PageToCanvasBounds(canvas, page);
          // A skipped block enters neither list but still counts as processed, so it leaves the
          // queue with its batch.
          if (canvas.Width() <= 0 || canvas.Height() <= 0) continue;
          // Upright views need nothing rendered beyond the base image's edge; the cut is counted in cache
          // pixels rounded down, so that no shown pixel goes missing.
          if (!isTransformed) {
            // With 30 canvas pixels beyond the edge, a renderScale of 4096 and a scale of 8192, 15
            // cache pixels are cut. At least one pixel of width and height remains.
            const int overRight = canvas.right - covered.right, overBottom = canvas.bottom - covered.bottom;
            if (overRight > 0)
              r.right = std::max(r.left + 1, r.right - static_cast<int>(int64_t{overRight} * rs / scale));
            if (overBottom > 0)
              r.bottom = std::max(r.top + 1, r.bottom - static_cast<int>(int64_t{overBottom} * rs / scale));
          }
        } else {
          // Both scales are equal here, so just the top-left corner is mapped and the block keeps
          // its size.
          UCPoint p;
          PageToCanvas(p, static_cast<int>(r.left * 4096 / rs) + pageOrigin.x,
                       static_cast<int>(r.top * 4096 / rs) + pageOrigin.y);
          canvas.SetRect(p.x, p.y, p.x + r.Width(), p.y + r.Height());
        }
        // Entry i of requests and entry i of canvases must describe the same block; the transfer
        // pairs them by index.
        render->LockBlockArea(r);
        requests.push_back(r);
        canvases.push_back(canvas);
      }
      done.assign(requests.size(), 0);
      // Rendering is passed in as a call, so that TransferBlocks can supply the blockDone that the
      // renderer receives. It also gathers in united the area that has to be presented below.
      TransferBlocks(cache, requests, canvases, covered, transformed, united, [&](const QVRender::BlockDone &blockDone) {
        if (!requests.empty())
          RenderCacheBlocks(requests.data(), static_cast<int>(requests.size()), done.data(), origin, info, flags,
                            blockDone);
      });
      // Advanced only after the whole batch has been transferred: if that throws, all the blocks
      // of the batch stay queued.
      processed = end;
    }
  }
  // Read after the scope above has closed, because Finish is what removes the processed blocks.
  const int empty = pendingBlocks.GetSize() == 0;
  if (united.IsRectEmpty()) return empty;
  RenderOverlay(progressiveRender && empty ? 1 : 0);
  const int bw = baseImage->GetWidth(), bh = baseImage->GetHeight();
  // While redraws are deferred the base image goes to the window directly, without PresentRect and
  // its composing of the overlay.
  if (renderNow != 1 && pendingRedraws) {
    DrawImageRect(gdi, v.left, v.top, std::min(v.Width(), bw), std::min(v.Height(), bh), baseImage, v.left, v.top);
    return empty;
  }
  UCRect area = united;
  // The last slice presents the whole view, so the area it covers no longer depends on which
  // blocks came last. Earlier slices and immediate redraws present just what they changed.
  if (renderNow != 1 && empty) area.SetRect(v.left, v.top, std::min(v.right, bw), std::min(v.bottom, bh));
  PresentRect(&area, gdi);
  return empty;
}

// Renders the navigator's whole queue in one go, block by block and without a time limit. A hidden
// window drops its queue and counts as done.
int CPageView::RenderPendingNavigator(UCGdi *) {
  if (pendingBlocks.GetSize() == 0) return 1;
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) {
    pendingBlocks.SetSize(0);
    return 1;
  }
  if (GetExportWorkerCount() > 0) return 0;
  LockRenderArea();
  QVRender::RENDER_INFO info;
  uint32_t flags;
  FillRenderInfo(info, flags);
  UCPoint origin;
  GetPageOrigin(origin);
  int processed = 0;
  try {
    for (; processed < pendingBlocks.GetSize(); ++processed) {
      const UCRect r(pendingBlocks[processed]);
      render->LockBlockArea(r);
      RenderCacheBlock(r, origin, info, flags);
    }
  } catch (...) {
    // The finished blocks leave the queue before the error is passed on; the one that failed stays
    // at its head.
    render->UnlockArea();
    for (int i = 0; i < processed; ++i) pendingBlocks.RemoveAt(0);
    throw;
  }
  if (render) render->UnlockArea();
  pendingBlocks.SetSize(0);
  return 1;
}

// The rulers wait until the queue is empty, so they are drawn once and not with every slice.
int CPageView::RenderAndPresent(UCGdi *gdi, const UCRect *windowRect) {
  const int done = RenderBlocks(gdi, windowRect);
  if (done) DrawRulerBars(gdi);
  return done;
}

// ---- presenting

void CPageView::PresentRect(const UCRect *windowRect, UCGdi *gdi) {
  // Shows a window rectangle of the base image with the overlay laid over it; null stands for the
  // base image's full size. It renders no blocks, so it shows whatever the base image holds.
  if (!baseImage || !baseImage->GetBaseAddress()) return;
  UCRect v;
  GetViewRect(v, 1);
  if (v.IsRectEmpty()) return;
  const UCRect area = windowRect ? UCRect(*windowRect)
                                 : UCRect(v.left, v.top, v.left + baseImage->GetWidth(), v.top + baseImage->GetHeight());
  if (area.IsRectEmpty()) return;
  CPageViewGdi g(m_hWnd, gdi);
  const SharedWindowCopies shared(render);
  // Copying straight from the base image needs every source pixel to exist, so the short way below
  // is open only to areas wholly within it.
  const bool inside =
      area.left >= 0 && area.top >= 0 && area.right <= baseImage->GetWidth() && area.bottom <= baseImage->GetHeight();
  // With nothing to lay over it and no grey, the composition would be a copy of the base image: reading
  // the overlay once costs less than composing it and copying the result again.
  if (inside && !IsGreyMode() && OverlayClearIn(area)) {
    BlitBitmapPart(g.Get(), area.left, area.top, area.Width(), area.Height(), baseImage, area.left, area.top,
                   area.Width(), area.Height());
    return;
  }
  // Every pixel below is written, so the kept buffer needs no clearing.
  const size_t pixels = size_t(area.Width()) * size_t(area.Height());
  // The buffer only grows and is kept between calls. The old one is released before the new one is
  // requested, and the capacity is zeroed with it, so a failed allocation leaves a consistent
  // empty state.
  if (pixels > presentCapacity) {
    presentPixels.reset();
    presentCapacity = 0;
    presentPixels.reset(new (std::nothrow) uint32_t[pixels]);
    if (!presentPixels) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
    presentCapacity = pixels;
  }
  QVBitmap image;
  image.SetReference(presentPixels.get(), area.Width(), area.Height(), 32);
  // Parts outside the base image show the desk rather than whatever the memory held.
  if (!inside) image.RectFill(UCRect(0, 0, area.Width(), area.Height()), 0xFF000000u | PAGEVIEW_DESK_COLOR, 0);
  // If nothing was composed, the buffer still holds pixels of an earlier call, so it is cleared.
  // Outside areas were already filled with the desk colour.
  if (!ComposeOverlay(image, area) && inside) std::fill_n(presentPixels.get(), pixels, 0u);
  BlitBitmap(g.Get(), area.left, area.top, area.Width(), area.Height(), &image);
}

void CPageView::DrawImageRect(UCGdi *gdi, int x, int y, int width, int height, QVBitmap *bitmap, int sx, int sy) {
  if (!bitmap || width <= 0 || height <= 0) return;
  CPageViewGdi g(m_hWnd, gdi);
  const SharedWindowCopies shared(render);
  // Our bitmaps run top-down, so the source row counts from the top in both forms.
  if (height == bitmap->GetHeight()) {
    bitmap->DrawGDI(g.Get(), x, y, width, height, sx, sy, width, height);
    const RECT r{x, y, x + width, y + height};
    // The registered drawers come after the image, which would otherwise cover what they draw.
    if (gdiDrawMng) gdiDrawMng->PaintAll(g.Get(), &r);
    return;
  }
  BlitBitmapPart(g.Get(), x, y, width, height, bitmap, sx, sy, width, height);
}

// ---- paint and update

void CPageView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  UCGdi gdi(dc);
  gdi.LockPort();
  // Only visible controls that touch the invalid rectangle are drawn, each clipped to the part
  // they share with it.
  for (int i = 0; i < m_controls.GetSize(); ++i) {
    CBaseControl *c = m_controls[i];
    RECT clip;
    if (c->IsVisible() && IntersectRect(&clip, &c->GetRect(), &ps.rcPaint)) c->Draw(&gdi, &clip);
  }
  // Released before the page is drawn, since RenderBlocksOnce locks the port for itself.
  gdi.UnlockPort();
  const UCRect update(ps.rcPaint);
  try {
    OnPaint(&gdi, update.IsRectEmpty() ? nullptr : &update);
  } catch (...) {
    // EndPaint takes the device context back, so gdi must let go of it first. Both steps are
    // repeated on the error path because each BeginPaint needs its EndPaint.
    gdi.Detach();
    EndPaint(m_hWnd, &ps);
    throw;
  }
  gdi.Detach();
  EndPaint(m_hWnd, &ps);
}

// Queues the blocks under the update rectangle, or under the whole view for null. A progressive
// view then merely starts the render timer and OnTimer does the slices; any other view renders
// before returning.
void CPageView::OnPaint(UCGdi *gdi, const UCRect *updateRect) {
  if (!docHandler) return;
  UCRect v;
  GetViewRect(v, 1);
  UCRect area = v;
  if (updateRect) {
    if (!UCRect(*updateRect).IsIntersectRect(&v)) return;
    area = *updateRect;
  }
  QueueRedraw(&area, 1);
  if (progressiveRender) {
    // The timer's slices get no gdi from here, because the paint's device context is gone by the
    // time they run.
    if (m_hWnd) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_RENDER, kRenderPeriod, nullptr);
    return;
  }
  if (RenderAndPresent(gdi, &area) && !isNavigator) {
    // A request to render at once ends with the first complete rendering; if work remains,
    // renderNow keeps its value for the next attempt.
    renderNow = 0;
    renderOrder = 0;
  }
}

// The two special codes are compared as whole values and handled first; what remains is read as a
// set of bits, with 0 standing for overlay and render together. Mind the param: PAGEVIEW_IMMEDIATE
// takes a window rectangle, PAGEVIEW_RENDER a page rectangle.
void CPageView::Update(int code, void *param) {
  CBaseWindow::Update(code, param);
  if (!docHandler) {
    InvalidateAll();
    return;
  }
  if (code == PAGEVIEW_NAVIGATOR_HOOK) {
    Repaint();
    return;
  }
  if (code == PAGEVIEW_IMMEDIATE) {
    UCRect area;
    if (param) area = *static_cast<const RECT *>(param);
    else GetViewRect(area, 1);
    const int savedNow = renderNow, savedProgressive = progressiveRender;
    // Gives both words back on every way out, so a rendering that throws cannot leave the view in
    // immediate mode.
    struct Restore {
      CPageView *view;
      int now, progressive;
      ~Restore() {
        view->renderNow = now;
        view->progressiveRender = progressive;
      }
    } restore{this, savedNow, savedProgressive};
    renderNow = 1;
    progressiveRender = 0;
    QueueRedraw(&area, 1);
    RenderBlocks(nullptr, &area);
    return;
  }
  if (code == 0) code = PAGEVIEW_OVERLAY | PAGEVIEW_RENDER;
  if (code & PAGEVIEW_OVERLAY) {
    RebuildCurrentLayerArray();
    RenderOverlay(1);
  }
  if (code & PAGEVIEW_RENDER) {
    const UCRect *page = nullptr;
    UCRect given;
    if (param) {
      given = *static_cast<const RECT *>(param);
      page = &given;
    }
    InvalidateDocRect(page);
  }
  // With PAGEVIEW_RENDER set the window has already been asked to paint; an overlay change alone
  // has to be presented here.
  if ((code & PAGEVIEW_OVERLAY) && !(code & PAGEVIEW_RENDER)) PresentRect(nullptr);
  if ((code & PAGEVIEW_RULERBARS) && showRuler) {
    rulerRedraw = 3;
    DrawRulerBars(nullptr);
  }
}

void CPageView::SetTransmitView(int on) {
  if (on == transmitView) return;
  // Cached blocks were rendered with the old background and flags, so all of them are dropped.
  // This only asks for a later paint, which by then finds the new value set below.
  InvalidateDocRect(nullptr);
  transmitView = on;
}

// Does early what the deferred timer would do later, and stops that timer since its work is done.
void CPageView::EndDeferredRedraw() {
  if (pendingRedraws <= 0) return;
  if (m_hWnd) ::KillTimer(m_hWnd, PAGEVIEW_TIMER_DEFERRED);
  pendingRedraws = 0;
  InvalidateAll();
}

// ---- timers

void CPageView::OnTimer(int id) {
  // Ids outside this range are ignored, so a new timer's id has to lie between these two to reach
  // the switch.
  if (id < PAGEVIEW_TIMER_RENDER || id > PAGEVIEW_TIMER_VIEWCHANGED || !m_hWnd) return;
  // A failing timer step must not stop the view; the next paint or step tries again.
  try {
    switch (id) {
      case PAGEVIEW_TIMER_RENDER:
        // The timer keeps polling until the exports are over; the queue is left as it is.
        if (GetExportWorkerCount() > 0) {
          ::SetTimer(m_hWnd, PAGEVIEW_TIMER_RENDER, kRenderPeriod, nullptr);
          return;
        }
        ::KillTimer(m_hWnd, PAGEVIEW_TIMER_RENDER);
        ::KillTimer(m_hWnd, PAGEVIEW_TIMER_SELECTION);
        // Both timers were stopped before the slice, so if it throws neither keeps firing, and a
        // later paint starts the rendering again.
        if (!RenderAndPresent(nullptr, nullptr)) {
          ::SetTimer(m_hWnd, PAGEVIEW_TIMER_RENDER, kRenderPeriod, nullptr);
          return;
        }
        // The selection's animation was stopped for the rendering and resumes only once no blocks
        // are left.
        if (HasSelection() && !isNavigator) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_SELECTION, kSelectionPeriod, nullptr);
        return;
      case PAGEVIEW_TIMER_SELECTION:
        // While redraws are deferred the timer keeps running without drawing, so the animation
        // picks up afterwards by itself.
        if (isNavigator) ::KillTimer(m_hWnd, id);
        else if (pendingRedraws) ::SetTimer(m_hWnd, id, kSelectionPeriod, nullptr);
        else AnimateSelection(nullptr);
        return;
      case PAGEVIEW_TIMER_DEFERRED:
        ::KillTimer(m_hWnd, id);
        // However many redraws were put off, one invalidation answers them all.
        if (!isNavigator && pendingRedraws >= 1) {
          pendingRedraws = 0;
          InvalidateAll();
        }
        return;
      case PAGEVIEW_TIMER_PREVIEW:
        // The open transform's next preview slice; it sets the timer again while it has more.
        ::KillTimer(m_hWnd, id);
        if (CTransform *t = docHandler ? docHandler->GetTransform() : nullptr) t->OnPreviewTimer();
        return;
      case PAGEVIEW_TIMER_UNDO:
        ::KillTimer(m_hWnd, id);
        if (docHandler && docHandler->GetDoManager()) docHandler->GetDoManager()->FlushDelayed();
        return;
      case PAGEVIEW_TIMER_TRACKING:
        ::KillTimer(m_hWnd, id);
        if (CBrushTrackingMng *tracking = CBrushTrackingMng::Get(
                GetApp() && GetApp()->GetToolManager() ? GetApp()->GetToolManager()->GetBrushTrackingMng() : nullptr))
          tracking->RefreshTrackingLayer(this);
        return;
      case PAGEVIEW_TIMER_VIEWCHANGED:
        ::KillTimer(m_hWnd, id);
        TellToolViewChanged();
        return;
      case PAGEVIEW_TIMER_PANNING:
        ::KillTimer(m_hWnd, id);
        // The gathered movement is applied as one scroll and cleared only afterwards, so a scroll
        // that throws leaves it in place.
        ScrollBy(panDelta.x, panDelta.y, 0, 0);
        panStartTime = 0;
        panDelta = UCPoint(0, 0);
        return;
      default:
        return;
    }
  } catch (UCException &) {
    // Just these two kinds of exception end here; others pass on to the caller.
    std::fputs("page view timer step failed\n", stderr);
  } catch (std::bad_alloc &) {
    std::fputs("page view timer step ran out of memory\n", stderr);
  }
}
