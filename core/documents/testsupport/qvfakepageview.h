// A page view for tests: a fixed scale word, no rotation or mirroring, the page at the window's origin
// and no scroll position. The snap-ruler calls are recorded.
#pragma once

#include <cmath>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageview.h"

// The integer conversions of points and rectangles go through the two PointD methods, and those
// through Scale(), so a test that overrides one PointD method also changes the rounded points and
// rectangles built on it. The length conversions compute from the scale word directly. The layer
// variants ignore their layer argument, except for GetLayerMatrix. Without a page, the getters
// return null or an empty size.
class QVFakePageView : public QVPageView {
 public:
  struct SnapRulerCall {
    uint32_t bit;
    int kind, a, b;
  };

  // A scale word of 4096 shows the page 1:1 and 8192 doubles it. It must not be 0, because the
  // window-to-page direction divides by it. The page is not owned and has to outlive the view.
  explicit QVFakePageView(QVPageDocument *page = nullptr, int scaleWord = 4096) : m_page(page), m_scale(scaleWord) {}

  QVPageDocument *GetPageDocument() override { return m_page; }
  QVLayerArray *GetLayerArray() override { return m_page ? m_page->GetLayerArray() : nullptr; }
  QVLayer *GetCurrentLayer() override { return m_page ? m_page->GetLayerArray()->GetCurrentLayer() : nullptr; }
  // The window is 800 x 600 whatever the page size or scale.
  void GetViewRect(UCRect &out, int) override { out.SetRect(0, 0, 800, 600); }
  // The two corners are converted and rounded on their own, so rectangles that share an edge in
  // the window still share it on the page.
  void WindowToPageRect(UCRect &out, const UCRect &r) override {
    UCPoint a, b;
    WindowToPagePoint(a, r.left, r.top);
    WindowToPagePoint(b, r.right, r.bottom);
    out.SetRect(a, b);
  }
  void WindowToPagePointD(UCPointD &out, double x, double y) override { out = UCPointD(x / Scale(), y / Scale()); }
  void WindowToPagePoint(UCPoint &out, int x, int y) override {
    UCPointD d;
    WindowToPagePointD(d, x, y);
    // Halves round away from zero: at scale word 8192, window x 3 is 1.5 and becomes 2, and -3
    // becomes -2.
    out = UCPoint(static_cast<int32_t>(std::lround(d.x)), static_cast<int32_t>(std::lround(d.y)));
  }
  void WindowToPageBounds(UCRect &out, const UCRect &r) override { WindowToPageRect(out, r); }
  int PageToWindowDistance(int length) override { return PageToWindowLength(length); }
  void PageToWindowRect(UCRect &out, const UCRect &r) override {
    UCPoint a, b;
    PageToWindowPoint(a, r.left, r.top);
    PageToWindowPoint(b, r.right, r.bottom);
    out.SetRect(a, b);
  }
  void PageToWindowPointD(UCPointD &out, double x, double y) override { out = UCPointD(x * Scale(), y * Scale()); }
  void PageToWindowPoint(UCPoint &out, int x, int y) override {
    UCPointD d;
    PageToWindowPointD(d, x, y);
    out = UCPoint(static_cast<int32_t>(std::lround(d.x)), static_cast<int32_t>(std::lround(d.y)));
  }
  void PageToWindowBounds(UCRect &out, const UCRect &r) override { PageToWindowRect(out, r); }
  // A scale is enough here, because the page origin is at 0,0 and nothing is rotated or mirrored.
  void MultiplyPageToWindow(UCMatrix2D &m) override {
    UCMatrix2D s;
    s.Scale(Scale(), Scale());
    m *= s;
  }
  // Lengths truncate where points round: at scale word 8192 a length of 3 gives 1, while a point
  // at 3 gives 2. The product is 64 bits wide because a length of 524288 times 4096 no longer fits
  // in 32.
  int WindowToPageLength(int length) override { return static_cast<int>(int64_t{length} * 4096 / m_scale); }
  int PageToWindowLength(int length) override { return static_cast<int>(int64_t{length} * m_scale / 4096); }
  // The D variants do not round, so converting to the window and back keeps fractions of a pixel.
  void LayerWindowToPageRectD(UCRectD &out, const UCRectD &r, int, QVLayer *) override {
    out.SetRect(r.left / Scale(), r.top / Scale(), r.right / Scale(), r.bottom / Scale());
  }
  void LayerWindowToPageRect(UCRect &out, const UCRect &r, QVLayer *) override { WindowToPageRect(out, r); }
  void LayerWindowToPagePointD(UCPointD &out, double x, double y, QVLayer *) override { WindowToPagePointD(out, x, y); }
  void LayerWindowToPagePoint(UCPoint &out, int x, int y, QVLayer *) override { WindowToPagePoint(out, x, y); }
  void LayerPageToWindowRectD(UCRectD &out, const UCRectD &r, int, QVLayer *) override {
    out.SetRect(r.left * Scale(), r.top * Scale(), r.right * Scale(), r.bottom * Scale());
  }
  void LayerPageToWindowRect(UCRect &out, const UCRect &r, QVLayer *) override { PageToWindowRect(out, r); }
  void LayerPageToWindowPointD(UCPointD &out, double x, double y, QVLayer *) override { PageToWindowPointD(out, x, y); }
  void LayerPageToWindowPoint(UCPoint &out, int x, int y, QVLayer *) override { PageToWindowPoint(out, x, y); }
  // Layer pixels to page pixels, as the program's page views answer it.
  void GetLayerMatrix(UCMatrix2D &out, QVLayer *layer) override {
    const QVPageInfo *info = m_page ? m_page->GetPageInfo() : nullptr;
    // On a missing page or layer, or a resolution that cannot be divided by, out stays as the
    // caller passed it.
    if (!info || !layer || layer->GetResolution() <= 0 || info->GetOffsetResolution() <= 0) return;
    const double b = info->GetBaseResolution(), o = info->GetOffsetResolution(), k = b / layer->GetResolution();
    out.Scale(k, k);
    // The offset is turned into page pixels here, so it is added after the scale. With base 600, a
    // layer at 300 and offset resolution 1200, k is 2 and an offset of 10 moves the layer by 5
    // page pixels.
    out.Transfer(layer->GetOffset().x * b / o, layer->GetOffset().y * b / o);
  }
  int IsRotate() override { return 0; }
  // Follows m_target, so it cannot disagree with GetTargetLayer.
  int HasFrameTarget() override { return m_target != nullptr; }
  int GetFrameTargetState() override { return 0; }
  // The four frame switches share m_showFrames; a test cannot turn on just one of them.
  int IsShowFrameArea() override { return m_showFrames; }
  int IsShowLayerFrameArea() override { return m_showFrames; }
  int IsShowTextFrame() override { return m_showFrames; }
  int IsShowRulerFrame() override { return m_showFrames; }
  int IsRulerVisible() override { return m_rulerVisible; }
  int IsRulerSuppressed() override { return m_rulerSuppressed; }
  int IsHideScrollBar() override { return 1; }
  int GetHostViewState() override { return 0; }
  double GetScale() override { return Scale(); }
  int GetRotate() override { return 0; }
  int GetViewMode() override { return m_viewMode; }
  QVLayer *GetTargetLayer() override { return m_target; }
  void GetPageOrigin(UCPoint &out) override { out = UCPoint(0, 0); }
  void GetPageOriginAt(UCPoint &out, double, int) override { out = UCPoint(0, 0); }
  void GetPageSize(UCSize &out) override {
    if (!m_page) {
      out = UCSize(0, 0);
      return;
    }
    GetPageSizeAt(out, m_page->GetBaseResolution(), 0);
  }
  // Width and height are converted from the page's own lengths at the resolution asked for, so the
  // view scale has no part in the result.
  void GetPageSizeAt(UCSize &out, double resolution, int) override {
    if (!m_page) {
      out = UCSize(0, 0);
      return;
    }
    const QVPageInfo *info = m_page->GetPageInfo();
    out = UCSize(info->GetWidth().GetAsPixel(resolution), info->GetHeight().GetAsPixel(resolution));
  }
  void GetPageRect(UCRect &out) override {
    UCSize s;
    GetPageSize(s);
    out.SetRect(0, 0, s.cx, s.cy);
  }
  void GetPageRectAt(UCRect &out, double resolution, int flag) override {
    UCSize s;
    GetPageSizeAt(s, resolution, flag);
    out.SetRect(0, 0, s.cx, s.cy);
  }
  void *GetHandler() override { return nullptr; }
  int GetHandlerMode() override { return 0; }
  int GetHandlerState() override { return 0; }
  QVLayer *GetPropertyLayer() override { return nullptr; }
  int GetHostFlag0() override { return 0; }
  int GetHostFlag2() override { return 0; }
  int GetHostFlag1() override { return 0; }
  int GetHostFlag3() override { return 0; }
  int GetHostFlag4() override { return 0; }
  // Calls are kept in the order they arrive, repeats included, so tests can check sequence as well
  // as content.
  void SetSnapRuler(uint32_t bit, int kind, int a, int b) override { m_snapRulerCalls.push_back({bit, kind, a, b}); }

  // The divisor is a double so that fractions survive: scale word 6144 gives 1.5.
  double Scale() const { return m_scale / 4096.0; }

  QVPageDocument *m_page;
  int m_scale;
  // Not owned. Setting it makes the view report a frame target; null means there is none.
  QVLayer *m_target = nullptr;
  int m_showFrames = 1;
  int m_viewMode = 0;
  int m_rulerVisible = 1;
  int m_rulerSuppressed = 0;
  std::vector<SnapRulerCall> m_snapRulerCalls;
};
