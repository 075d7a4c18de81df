// A page view in a popup window whose render cache blocks either come from the real renderer or are
// painted one colour per block (RenderCacheBlock), with the rendered rectangles noted and the test clock
// advanced per block; and the page it shows.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/tools/gdidrawmng.h"
#include "app/view/pageview.h"
#include "app/view/testsupport/popupview.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreencache.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/render/qvbitmap.h"
#include "platform/win/windriver.h"

// The colour a pattern block gets: a different one per block column and row.
inline uint32_t PatternColour(const RECT &r) {
  const uint32_t c = static_cast<uint32_t>(r.left / 256), j = static_cast<uint32_t>(r.top / 256);
  return 0xFF000000u | (40 + 50 * c) << 16 | (30 + 60 * j) << 8 | 0x80;
}

class RenderView : public QvPopupView<CPageView> {
 public:
  // Block by block, so that the test clock moves between blocks; 0 lets the renderer batch them.
  RenderView() { renderBatch = 1; }
  void GetWndClassName(UCString &name) override { name = "QvTestRenderView"; }
  void SetRenderBatch(int n) { renderBatch = n; }
  // 0: the real renderer; else paint the pattern.
  int pattern = 1;
  DWORD msPerBlock = 0;
  std::vector<RECT> rendered;
  std::vector<int> partial;
  std::function<void()> onBlock;

  QVBitmap *&OverlayImage() { return overlayImage; }
  void SetTransmit(int on) { transmitView = on; }
  void SetToolFlags(uint32_t f) { toolDisplayFlags = f; }
  void SetNavigator(int on) { isNavigator = on; }
  void SetQuantise(int on) { quantiseRenderScale = on; }
  // As before the first paint: the next render makes the base image anew.
  void DropBaseImage() {
    delete baseImage;
    baseImage = nullptr;
  }
  UCVOffscreenCache *Cache() const { return render ? render->m_pageCache : nullptr; }
  UCVOffscreen *CacheImage() const { return Cache() ? Cache()->GetThisOffscreen() : nullptr; }
  // Scroll positions beyond the bars' own ranges.
  void ScrollTo(int h, int v) {
    for (int bar = 0; bar < 2; ++bar) {
      HWND b = GetDlgItem(m_hWnd, bar);
      if (!b) continue;
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
      info.nMax = 100000;
      info.nPage = 1;
      info.nPos = bar == 0 ? h : v;
      SetScrollInfo(b, SB_CTL, &info, FALSE);
    }
  }
  // Scale, render scale, rotation and mirroring, then the layout and a cache of its size.
  void Show(int s, int rs, int degrees = 0, int mirrorH = 0, int mirrorV = 0) {
    scale = s;
    renderScale = rs;
    SetRotationValue(degrees);
    SetReverse(mirrorH, mirrorV);
    RecalcLayout();
    ResizeRenderCache(1);
    delete baseImage;
    baseImage = nullptr;
    pendingBlocks.SetSize(0);
  }

 protected:
  int RenderCacheBlocks(const UCRect *rects, int count, int *done, const UCPoint &origin,
                        const QVRender::RENDER_INFO &info, uint32_t flags,
                        const QVRender::BlockDone &blockDone = {}) override {
    if (pattern || renderBatch == 1) {
      int n = 0;
      for (int i = 0; i < count; ++i) n += done[i] = RenderCacheBlock(rects[i], origin, info, flags);
      return n;
    }
    for (int i = 0; i < count; ++i) {
      rendered.push_back(rects[i]);
      partial.push_back(info.partial);
    }
    if (onBlock) onBlock();
    return CPageView::RenderCacheBlocks(rects, count, done, origin, info, flags, blockDone);
  }
  int RenderCacheBlock(const UCRect &rect, const UCPoint &origin, const QVRender::RENDER_INFO &info,
                       uint32_t flags) override {
    rendered.push_back(rect);
    partial.push_back(info.partial);
    if (msPerBlock) winDriverAdvanceClock(msPerBlock);
    if (onBlock) onBlock();
    if (!pattern) return CPageView::RenderCacheBlock(rect, origin, info, flags);
    UCVOffscreen *image = CacheImage();
    UCVOffscreenAutoLock lock(image, 1);
    image->RectFill(rect, 0, PatternColour(rect));
    // As the renderer: only a whole block rendered becomes valid.
    if (rect.Width() == UCVOffscreen::kBlockSize && rect.Height() == UCVOffscreen::kBlockSize)
      Cache()->SetCached(image->GetBlockIndex(rect.left, rect.top), 1);
    return 1;
  }
};

// Counts the drawer runs, as every blit of the view ends with them.
struct CountingDrawer : CGdiDraw {
  std::vector<RECT> got;
  int CanDraw() override { return 1; }
  int IsDrawn() override { return 1; }
  int Redraw(UCGdi *, const tagRECT *rect) override {
    got.push_back(*rect);
    return 0;
  }
};

struct RenderPage {
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  RenderView view;
  CountingDrawer drawer;

  RenderPage(int width, int height, int clientWidth, int clientHeight) {
    if (!ucGetVirtualMemory()->IsCreated())
      ucGetVirtualMemory()->Create(256u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(*page, width, height);
    handler->SetDocument(page);
    view.AttachDocHandler(handler);
    const RECT r{0, 0, clientWidth, clientHeight};
    view.Create(nullptr, &r);
    view.GetGdiDrawMng()->Add(&drawer);
  }
  // Paints the window waits for are done, so that a test starts from an empty queue.
  void Settle() {
    Pump();
    ValidateRect(view, nullptr);
    view.InvalidateAll();
    ValidateRect(view, nullptr);
    view.rendered.clear();
    view.partial.clear();
    drawer.got.clear();
  }
  ~RenderPage() {
    if (view.GetGdiDrawMng()) view.GetGdiDrawMng()->Remove(&drawer);
    view.DetachDocHandler();
    if (view.IsCreated()) view.Close();
    handler->Release();
  }
  RenderPage(const RenderPage &) = delete;
  RenderPage &operator=(const RenderPage &) = delete;

  // The view's top-left shows the page's top-left.
  void ScrollToPage() {
    UCRect v;
    view.GetViewRect(v, 1);
    view.ScrollTo(view.GetPageOffset().x - v.left, view.GetPageOffset().y - v.top);
  }
  void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
};
