/*
 * Draws the ruler bars along the view's left and top edges and pulls guides out of them. Each bar
 * is kept as a bitmap that is repainted when its size changes or its bit in rulerRedraw is set; a
 * drawing copies both bitmaps to the window and lays the cursor marker over the copy. Tick
 * positions come from the page's unit, the grid origin, the scale and the scroll position. A press
 * with the object selection tool adds a guide that follows the mouse until the button is released.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/controls/shareduiresources.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/render/qvrender.h"

namespace {

constexpr int kBar = 22;
constexpr uint32_t kObjectSelectTool = 0x534C4F42u;  // 'SLOB'
constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0;

HFONT RulerFont() {
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  UCFont *font = shared ? shared->GetFont(0) : nullptr;
  return font ? static_cast<HFONT>(*font) : nullptr;
}

int PrimaryButtonDown() {
  // GetAsyncKeyState reports the physical buttons, so with swapped buttons the primary one is the
  // right.
  const int vk = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return (::GetAsyncKeyState(vk) & 0x8000) != 0;
}

}  // namespace

// Returns the passed value when nothing changes; after a change it returns 1 for a navigator,
// which fires no event, and 0 for other views.
int CPageView::SetShowRuler(int show) {
  if (show == showRuler) return show;
  showRuler = show ? 1 : 0;
  rulerRedraw = show ? 4096 : 0;
  RecalcLayout();
  UpdateScrollBars(1);
  if (render && scaledPageSize.cx && scaledPageSize.cy) ResizeRenderCache(0);
  baseImageKey[0] = baseImageKey[1] = 0;
  overlayImageKey[0] = overlayImageKey[1] = 0;
  Update(0x30000, nullptr);
  if (isNavigator) return 1;
  if (CBaseApp *app = GetApp()) app->FireEvent(9, 0, this, this);
  return 0;
}

// The view rectangle grows by 1 pixel first, so a bar is 22 + 1 = 23 pixels thick and ends at the
// view's edge: with that edge at 22 the left strip spans x -1 to 22. The corner is built from the
// two strips, so it follows their fallbacks too.
void CPageView::GetRulerStrips(UCRect &left, UCRect &top, UCRect &corner) {
  UCRect v;
  GetViewRect(v, 1);
  v.InflateRect(1, 1);
  left.SetRect(v.left - kBar, v.top, v.left + 1, v.bottom);
  top.SetRect(v.left, v.top - kBar, v.right, v.top + 1);
  // A view too small for a bar still gets a 1 x 1 strip, so that UpdateRulerBars has a size to
  // create a bitmap with.
  if (left.IsRectEmpty()) left.SetRect(0, 0, 1, 1);
  if (top.IsRectEmpty()) top.SetRect(0, 0, 1, 1);
  corner.SetRect(left.left, top.top, left.right, top.bottom);
}

void CPageView::UpdateRulerBars() {
  UCRect strips[2], corner;
  GetRulerStrips(strips[0], strips[1], corner);
  UCBitmap *images[2] = {&rulerBarImageV, &rulerBarImageH};
  const uint16_t bits[2] = {2, 1};
  for (int i = 0; i < 2; ++i) {
    UCBitmap &image = *images[i];
    // A bitmap of the right size keeps its pixels; a new one holds no scale yet, so its bit is set
    // to have it painted below.
    if (image.IsValid() && image.GetWidth() == strips[i].Width() && image.GetHeight() == strips[i].Height())
      continue;
    image.Destroy();
    image.Create(m_hWnd, strips[i].Width(), strips[i].Height(), 24, 1);
    rulerRedraw |= bits[i];
  }
  for (int i = 0; i < 2; ++i) {
    if (!(rulerRedraw & bits[i])) continue;
    UCGdi *gdi = images[i]->GetGDI(m_hWnd);
    if (!gdi) continue;
    gdi->LockPort();
    const UCRect r(0, 0, strips[i].Width(), strips[i].Height());
    gdi->RectFill(r, kWhite);
    gdi->FrameRect(r.left, r.top, r.right, r.bottom, 1, kBlack);
    // Types 2 and 3 rule the left bar, 0 and 1 the top one; the even type counts forward from
    // zero, the odd one backward.
    const int first = i == 0 ? 2 : 0;
    DrawRulerScale(gdi, r.left, r.top, r.right, r.bottom, first);
    DrawRulerScale(gdi, r.left, r.top, r.right, r.bottom, first + 1);
    gdi->UnlockPort();
    images[i]->ReleaseGDI(gdi);
  }
  rulerRedraw = 0;
}

void CPageView::DrawRulerBars(UCGdi *given) {
  if (!showRuler || !m_hWnd) return;
  HDC dc = given ? nullptr : ::GetDC(m_hWnd);
  UCGdi own;
  if (dc) own.Attach(dc);
  UCGdi *gdi = given ? given : &own;
  gdi->LockPort();
  UpdateRulerBars();
  UCRect left, top, corner;
  GetRulerStrips(left, top, corner);
  const struct {
    UCBitmap *image;
    const UCRect *strip;
  } bars[2] = {{&rulerBarImageV, &left}, {&rulerBarImageH, &top}};
  for (const auto &b : bars) {
    UCGdi *src = b.image->GetGDI(m_hWnd);
    if (!src) continue;
    gdi->DrawGDI(b.strip->left, b.strip->top, b.image->GetWidth(), b.image->GetHeight(), src, 0, 0, SRCCOPY);
    b.image->ReleaseGDI(src);
  }
  gdi->RectFill(corner, kWhite);
  gdi->FrameRect(corner.left, corner.top, corner.right, corner.bottom, 1, kBlack);

  const POINT c = ClientCursor();
  UCRect v;
  GetViewRect(v, 1);
  // Widened by the bars, so the marker also shows while the cursor is over them. A held capture
  // keeps it outside too, within each strip's length.
  v.left -= kBar;
  v.top -= kBar;
  if (v.PtInRect(c) || HoldsCapture()) {
    if (c.y >= left.top && c.y <= left.bottom) gdi->DrawLine(left.left, c.y, left.right - 1, c.y, 1, kBlack);
    if (c.x >= top.left && c.x <= top.right) gdi->DrawLine(c.x, top.top, c.x, top.bottom - 1, 1, kBlack);
  }
  gdi->UnlockPort();
  if (dc) {
    own.Detach();
    ::ReleaseDC(m_hWnd, dc);
  }
}

// Unit 0 counts page pixels, and scale is fixed point with 4096 as 1:1. At scale 2048, n = 30 and
// an origin of 100 give 2048 * 130 / 4096 = 65 before offset and scroll. The 64-bit product leaves
// room for large pages.
int CPageView::RulerPosition(int n, int vertical, int unit, double originInUnit, double resolution) {
  const int offset = vertical ? pageOffset.y : pageOffset.x;
  const int scroll = vertical ? GetVScrollPos() : GetHScrollPos();
  if (unit == 0)
    return static_cast<int>(int64_t{scale} * (n + static_cast<int64_t>(originInUnit)) / 4096) + offset - scroll;
  UCLength length;
  length.Set(originInUnit + n, unit, resolution);
  return GetRulerPosition(length, vertical);
}

void CPageView::DrawRulerScale(UCGdi *gdi, int left, int top, int right, int bottom, int type) {
  QVPageInfo *info = PageInfo();
  if (!docHandler || !info || !gdi) return;
  HFONT font = RulerFont();
  if (font) gdi->PushFont(font);
  const double res = info->GetBaseResolution();
  int unit = info->GetUnit();
  if (unit == 1) unit = 2;

  double ox = 0, oy = 0;
  QVLayerArray *layers = GetLayerArray();
  if (auto *grid = layers ? dynamic_cast<QVGridLayer *>(layers->GetGridLayer()) : nullptr) {
    QVGridLayer::_GRIDINFO g;
    grid->GetGridInfo(g);
    ox = g.originX.GetAsPixel(res);
    oy = g.originY.GetAsPixel(res);
    if (Target()) {
      UCPoint origin;
      GetPageOriginAt(origin, res, 0);
      ox -= origin.x;
      oy -= origin.y;
    }
  }
  // In a mirrored view the origin is measured from the far edge: 100 on a page 3000 wide becomes
  // 2900.
  if (reverseH) ox = info->GetWidth().GetAsPixel(res) - ox;
  if (reverseV) oy = info->GetHeight().GetAsPixel(res) - oy;

  const int vertical = type >= 2;
  const int back = type == 1 || type == 3;
  const double originPixels = vertical ? oy : ox;
  const double origin = unit == 0 ? originPixels : UCLength(originPixels, 0, res).GetAs(unit);
  const auto position = [&](int n) { return RulerPosition(n, vertical, unit, origin, res); };

  const int p0 = position(0);
  int step = 0, d = 0;
  // Tries 1, 5, 10, 25, 50, 100, 150 and so on until a step is at least 5 pixels wide. With unit
  // 0, origin 0 and quarter scale, 10 gives 2 pixels and 25 gives 6, so the step is 25.
  for (int k = 0; step == 0; ++k) {
    static const int firsts[] = {1, 5, 10, 25, 50};
    const int n = k < 5 ? firsts[k] : 100 + (k - 5) * 50;
    const int candidate = back ? -n : n;
    d = std::abs(p0 - position(candidate));
    if (d >= 5) step = candidate;
    // A page too small to show any tick apart gives up rather than counting forever.
    if (k > 100000) return;
  }
  // The wider the step, the more ticks get a label: at 6 pixels every tenth, at 20 every fifth, at
  // 100 each one.
  const int every = d >= 100 ? 1 : d >= 50 ? 2 : d >= 20 ? 5 : 10;
  const int mirrored = vertical ? reverseV : reverseH;
  const int limit = vertical ? (back ? top : bottom) : (back ? left : right);
  const int start = vertical ? (back ? bottom : top) : (back ? right : left);
  for (int i = 0;; ++i) {
    const int v = i * step;
    const int g = position(v);
    if (back ? g < limit : g > limit) break;
    if (back ? g > start : g < start) continue;
    if (i % every == 0) {
      char text[16];
      // Values grow leftwards or upwards in a mirrored view, so the sign is turned: the backward
      // pass's -5 reads 5.
      std::snprintf(text, sizeof text, "%d", mirrored ? -v : v);
      const SIZE size = gdi->GetTextSize(text);
      if (vertical) {
        gdi->DrawLine(left, g - 1, right - 1, g - 1, 1, kBlack);
        gdi->DrawString(left + (right - left) / 2 - size.cx / 2, g + 1, text, kBlack);
      } else {
        gdi->DrawLine(g - 1, top, g - 1, bottom - 1, 1, kBlack);
        gdi->DrawString(g + 3, top + (bottom - top) / 2 - size.cy / 2, text, kBlack);
      }
    } else {
      const int length = i % 5 == 0 ? 8 : 4;
      if (vertical) gdi->DrawLine(right - length, g - 1, right - 1, g - 1, 1, kBlack);
      else gdi->DrawLine(g - 1, bottom - length, g - 1, bottom - 1, 1, kBlack);
    }
  }
  if (font) gdi->PopFont();
}

void CPageView::OnMouseMove(POINT pt) {
  CBaseWindow::OnMouseMove(pt);
  // Copying the cached bars again wipes the old marker before it is drawn at the new place.
  if (showRuler) DrawRulerBars(nullptr);
}

void CPageView::OnMouseLeave() {
  CBaseWindow::OnMouseLeave();
  if (showRuler) DrawRulerBars(nullptr);
}

void CPageView::OnRulerBarPress(POINT pt) {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  if (!tool || tool->GetKindId() != kObjectSelectTool || !docHandler) return;
  UCPoint p;
  WindowToPagePoint(p, pt.x, pt.y);
  const int inLeft = IsInRulerBar(pt.x, pt.y, 1), inTop = IsInRulerBar(pt.x, pt.y, 0);
  // Both flags set or both clear leave the guide's direction open, so none is made.
  if (inLeft == inTop) return;
  const double res = BaseResolution();
  QVGuideLayer::_tagGUIDEDATA guide;
  guide.position.Set(inLeft ? p.y : p.x, 0, res);
  guide.orientation = inLeft ? 0 : 1;
  guide.selected = 0;
  int index = -1;
  QVGuideLayer *layer = docHandler->AddGuide(guide, tool->snapToGrid, tool->snapInterval, &index);
  docHandler->UpdateAllViews(0, 0x30000, nullptr);
  if (!layer || index == -1) return;

  // The button's state is polled; messages wait until the guide is let go.
  UCPoint last = p;
  while (PrimaryButtonDown()) {
    const POINT c = ClientCursor();
    UCPoint q;
    WindowToPagePoint(q, c.x, c.y);
    // Only the coordinate that places the guide counts: y from the left bar, x from the top one.
    // The short sleep keeps a resting mouse from costing a busy loop.
    const int moved = inLeft ? q.y != last.y : q.x != last.x;
    if (!moved) {
      ::Sleep(1);
      continue;
    }
    last = q;
    guide.position.Set(inLeft ? q.y : q.x, 0, res);
    docHandler->MoveGuide(layer, index, guide, tool->snapToGrid, tool->snapInterval);
  }
}
