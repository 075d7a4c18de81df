/*
 * Shows a layer's frame area on the page as a rectangle with eight handles and lets the user
 * resize or nudge it. SetTarget brings the layer's area into page pixels, and m_rect then holds
 * the working copy from which PlaceHandles derives the handles. A press marks one handle, a drag
 * rewrites corners 0 and 4 and sends them through ClampSize and KeepPanelsInside, and OnRelease
 * converts the result back to layer pixels and stores it with an undo item. Arrow keys change the
 * working copy alone, so their shift reaches the layer with the next release of a pressed handle.
 */
#include "app/canvas/pageresizecontrol.h"

#include <algorithm>
#include <cmath>

#include "app/3d/c3dltcontrol.h"
#include "app/canvas/controlviews.h"
#include "app/controls/resourceid.h"
#include "app/history/domanager.h"
#include "app/history/doitemsetting.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/length/uclength.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvblendrenderer.h"
#include "core/render/qvpixelblender.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"

namespace {

// The page image's pixel with the colour's red, green and blue flipped, at the colour's alpha.
class InvertBlender : public QVPixelBlender {
 public:
  // The source bytes run blue, green, red while the colour has red in its low byte, so the pixel
  // is reordered before the XOR. Bytes 30 20 10 (hex) become 0x302010, and the colour 0xFFFFFF00
  // turns that into 0xFFCFDF10.
  uint32_t GetColor(const unsigned char *source, const unsigned char *, uint32_t colour) override {
    const uint32_t under = static_cast<uint32_t>(source[2]) | static_cast<uint32_t>(source[1]) << 8 |
                           static_cast<uint32_t>(source[0]) << 16;
    return ((under ^ colour) & 0x00FFFFFFu) | (colour & 0xFF000000u);
  }
};

// The preference's top byte is dropped and full alpha put in its place, because InvertBlender
// passes that byte on as the alpha of the result. Without an application or preferences the
// default flips green and blue.
uint32_t FrameColour() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return ((prefs ? prefs->m_frameColor : 0x00FFFF00u) & 0x00FFFFFFu) | 0xFF000000u;
}

}  // namespace

// Until SetTarget supplies a layer, the page's own size is the reference for the proportions.
CPageResizeControl::CPageResizeControl(QVPageDocument *page) : CBitmapControl(page) {
  if (page) {
    m_refWidth = page->GetWidthAsPixel();
    m_refHeight = page->GetHeightAsPixel();
  }
}

QVLayer *CPageResizeControl::GetTarget() const { return m_kept.Peek(); }

// Returns 1 when the page no longer holds the target and it was dropped. The presses go with it,
// so a drag under way finds no pressed handle and ends.
int CPageResizeControl::ReleaseGoneLayers(CPageView *) {
  if (!m_target || m_kept.Get(m_document ? m_document : GetPageDocument())) return 0;
  m_target = nullptr;
  m_kept.Clear();
  for (Handle &h : m_handles) h.pressState = h.selected = 0;
  return 1;
}

// Null, or a layer that is not a bitmap layer, leaves no target: IsActive then returns 0, while
// the rectangle and the limits keep their old values.
void CPageResizeControl::SetTarget(QVPageDocument *document, QVLayer *layer) {
  m_document = document;
  m_target = dynamic_cast<QVBitmapLayer *>(layer);
  m_kept.Keep(m_target);
  if (!m_target) return;
  const UCRect area = m_target->GetFrameArea();
  // Used purely as a ratio, so layer pixels will do. It stays until the next SetTarget, so Shift
  // returns to these proportions even after a free resize.
  m_refWidth = area.Width();
  m_refHeight = area.Height();
  if (document) {
    m_maxWidth = document->GetWidthAsPixel();
    m_maxHeight = document->GetHeightAsPixel();
    // Ten millimetres in page pixels: 10 / 25.4 * 600 is 236.2, which gives 236 on a 600 dpi page.
    m_minWidth = m_minHeight = UCLength(10, 2, m_target->GetResolution()).GetAsPixel(document->GetBaseResolution());
  }
  const UCRectD page = m_target->LayerToPage(UCRectD(area.left, area.top, area.right, area.bottom));
  SetRect(page.left, page.top, page.right, page.bottom);
}

// Takes the rectangle as given, without the size limits or the panel rule. The handles are reset,
// so a press in progress is lost.
void CPageResizeControl::SetRect(double left, double top, double right, double bottom) {
  m_rect = UCRectD(left, top, right, bottom);
  m_rectSet = 1;
  PlaceHandles(1);
  for (Handle &h : m_handles) h.inUse = 1;
}

void CPageResizeControl::PlaceHandles(int reset) {
  const double l = m_rect.left, t = m_rect.top, r = m_rect.right, b = m_rect.bottom;
  const double mx = (l + r) / 2, my = (t + b) / 2;
  // ClampSize and OnDrag rely on this order: 0 to 2 lie on the left edge, 4 to 6 on the right, 2
  // to 4 on the bottom, and 0, 6 and 7 on the top.
  const UCPointD at[8] = {{l, t}, {l, my}, {l, b}, {mx, b}, {r, b}, {r, my}, {r, t}, {mx, t}};
  for (int i = 0; i < 8; ++i) {
    m_handles[i].pos = at[i];
    if (reset) {
      m_handles[i].shown = 1;
      m_handles[i].selected = 0;
      m_handles[i].pressState = 0;
    }
  }
}

int CPageResizeControl::IsActive(CPageView *view) {
  if (!view || !view->IsShowFrameControl() || !m_target || !m_target->IsEssentialVisibility()) return 0;
  if (m_target->GetFrameArea().IsRectEmpty()) return 0;
  CBaseApp *app = GetApp();
  // A missing application object counts as no modal state, so the control stays usable.
  return app && app->GetModalDepth() != 0 ? 0 : 1;
}

void CPageResizeControl::RefreshView(CPageView *view) { ControlUpdateView(view, PAGEVIEW_OVERLAY); }

int CPageResizeControl::IsKeepAspect() { return ulGetKeyState(VK_SHIFT) == 1; }

int CPageResizeControl::HitHandle(CPageView *view, double x, double y) {
  // The reach is divided by the zoom to stay the same on screen: 5 page pixels at scale 1, 2.5 at
  // scale 2. A scale of zero or less counts as 1.
  const double half = 5 / (view && view->GetScale() > 0 ? view->GetScale() : 1.0);
  for (Handle &h : m_handles) {
    if (!h.inUse || !h.shown) continue;
    if (std::fabs(h.pos.x - x) > half || std::fabs(h.pos.y - y) > half) continue;
    // OnRelease compares against this position to tell a real move from a plain click.
    h.saved = h.pos;
    h.pressState = 1;
    h.selected = 1;
    m_lastPoint = m_pressPoint = UCPoint(static_cast<int>(x), static_cast<int>(y));
    RefreshView(view);
    return 1;
  }
  return 0;
}

int CPageResizeControl::OnPress(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld()) return 0;
  // Old presses are cleared before the hit test, so that at most one handle is pressed; OnDrag
  // takes the first pressed one it finds.
  for (Handle &h : m_handles) h.selected = h.pressState = 0;
  return IsActive(view) ? HitHandle(view, pt.x, pt.y) : 0;
}

// Brings the size spanned by corners 0 and 4 into range by shifting the edges that handle i moves,
// then rebuilds m_rect and the other handles from these two corners.
void CPageResizeControl::ClampSize(int i) {
  UCPointD &h0 = m_handles[0].pos, &h4 = m_handles[4].pos;
  // On a page smaller than the ten millimetres the page size becomes the lower limit: 200 pixels
  // of width with a minimum of 236 gives 200.
  const int loW = std::min(m_minWidth, m_maxWidth), loH = std::min(m_minHeight, m_maxHeight);
  const double width = h4.x - h0.x, height = h4.y - h0.y;
  const bool leftMoves = i <= 2, rightMoves = i >= 4 && i <= 6;
  const bool topMoves = i == 0 || i == 6 || i == 7, bottomMoves = i >= 2 && i <= 4;
  if (!IsKeepAspect()) {
    double w = width, h = height;
    // A handle dragged past the opposite edge gives a negative width, which lands here too, so the
    // rectangle stops at the minimum and does not turn inside out.
    if (w <= loW) w = loW;
    else if (w > m_maxWidth) w = m_maxWidth;
    if (h <= loH) h = loH;
    else if (h > m_maxHeight) h = m_maxHeight;
    if (w != width) {
      if (leftMoves) h0.x = h4.x - w;
      else if (rightMoves) h4.x = h0.x + w;
    }
    if (h != height) {
      if (topMoves) h0.y = h4.y - h;
      else if (bottomMoves) h4.y = h0.y + h;
    }
  } else if (m_refWidth > 0 && m_refHeight > 0) {
    double tw, th;
    // One side out of range is enough to start from the whole limit box. A size within range
    // passes unchanged, since OnDrag has already given it the proportions.
    if (width > m_maxWidth || height > m_maxHeight) {
      tw = m_maxWidth;
      th = m_maxHeight;
    } else if (width <= loW || height <= loH) {
      tw = loW;
      th = loH;
    } else {
      tw = width;
      th = height;
    }
    if (tw != width || th != height) {
      // Fits the reference proportions into tw by th by shortening one side. For a 600 x 800
      // reference and a 1200 x 1400 page, 1.75 is not above 2, so the height stays and the width
      // becomes 1050.
      if (th / m_refHeight > tw / m_refWidth) th = static_cast<int>(tw / m_refWidth * m_refHeight);
      else tw = m_refWidth * th / m_refHeight;
      const double cx = (h0.x + h4.x) / 2, cy = (h0.y + h4.y) / 2;
      // Against the corner or edge opposite the handle; side handles keep the old centre line.
      if (leftMoves) h0.x = h4.x - tw;
      else if (rightMoves) h4.x = h0.x + tw;
      else {
        h0.x = cx - tw / 2;
        h4.x = cx + tw / 2;
      }
      if (topMoves) h0.y = h4.y - th;
      else if (bottomMoves) h4.y = h0.y + th;
      else {
        h0.y = cy - th / 2;
        h4.y = cy + th / 2;
      }
    }
  }
  m_rect = UCRectD(h0.x, h0.y, h4.x, h4.y);
  PlaceHandles(0);
}

// Widens the rectangle to enclose the panels and does nothing for other layers or an empty panel
// area. With panels from x 140 to 660, a left edge dragged to 400 goes back to 140.
void CPageResizeControl::KeepPanelsInside() {
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(m_target);
  const UCRect panels = folder ? folder->GetPanelsPageRect() : UCRect();
  if (panels.IsRectEmpty()) return;
  // An edge let go inside a panel would cut its ink and border to what is left: it stops at the panels.
  m_rect.left = std::min(m_rect.left, static_cast<double>(panels.left));
  m_rect.top = std::min(m_rect.top, static_cast<double>(panels.top));
  m_rect.right = std::max(m_rect.right, static_cast<double>(panels.right));
  m_rect.bottom = std::max(m_rect.bottom, static_cast<double>(panels.bottom));
  PlaceHandles(0);
}

void CPageResizeControl::ApplyHandle(int i) {
  // The corners carry the rectangle; a side handle has moved the edge on them already.
  ClampSize(i);
}

int CPageResizeControl::OnDrag(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld()) return 0;
  m_currentPoint = pt;
  // A press may land a few pixels beside the handle's middle; without this test a click would pull
  // the handle onto the pointer.
  if (IsActive(view) && pt == m_pressPoint && pt == m_lastPoint) return 1;
  // The centre has to be read before the corners move, as the Alt step below returns the rectangle
  // to it.
  const UCPointD c((m_handles[0].pos.x + m_handles[4].pos.x) / 2, (m_handles[0].pos.y + m_handles[4].pos.y) / 2);
  int i = 0;
  while (i < 8 && !m_handles[i].pressState) ++i;
  if (i == 8) return 0;
  m_handles[i].pressState = 2;
  double x = pt.x, y = pt.y;
  if (m_target && m_document) {
    x = std::clamp(x, 0.0, static_cast<double>(m_document->GetWidthAsPixel()));
    y = std::clamp(y, 0.0, static_cast<double>(m_document->GetHeightAsPixel()));
  }
  m_handles[i].pos = UCPointD(x, y);
  UCPointD &h0 = m_handles[0].pos, &h4 = m_handles[4].pos;
  double l = h0.x, t = h0.y, r = h4.x, b = h4.y;
  if (!IsKeepAspect()) {
    if (i <= 2) l = x;
    if (i >= 4 && i <= 6) r = x;
    if (i == 0 || i == 6 || i == 7) t = y;
    if (i >= 2 && i <= 4) b = y;
  } else {
    // With Shift a corner follows x alone and y is derived. For a 600 x 800 reference, handle 0 at
    // x 400 against the corner (700, 1000) gives a width of 300, a height of 400 and a top of 600.
    const double ratio = m_refWidth > 0 ? static_cast<double>(m_refHeight) / m_refWidth : 1.0;
    switch (i) {
      case 0: l = x; t = b - (r - l) * ratio; break;
      case 2: l = x; b = t + (r - l) * ratio; break;
      case 4: r = x; b = t + (r - l) * ratio; break;
      case 6: r = x; t = b - (r - l) * ratio; break;
      case 1:
      case 5: {
        // A side handle spreads the derived height evenly about the middle line: from (100, 200,
        // 700, 1000), handle 5 at x 850 gives 750 x 1000, with y from 100 to 1100.
        const double mid = (t + b) / 2;
        if (i == 1) l = x;
        else r = x;
        const double h = (r - l) * ratio;
        t = mid - h / 2;
        b = mid + h / 2;
        break;
      }
      default: {
        const double mid = (l + r) / 2;
        if (i == 7) t = y;
        else b = y;
        const double w = ratio > 0 ? (b - t) / ratio : b - t;
        l = mid - w / 2;
        r = mid + w / 2;
        break;
      }
    }
  }
  h0 = UCPointD(l, t);
  h4 = UCPointD(r, b);
  ApplyHandle(i);
  if (ulGetKeyState(VK_MENU) == 1) {
    // Alt keeps the clamped size and slides the rectangle back onto the old centre. Handle 4 of
    // (100, 200, 700, 1000) dragged to (800, 1100) moves the centre by 50 both ways, so the result
    // is (50, 150, 750, 1050).
    const double dx = (m_rect.left + m_rect.right) / 2 - c.x, dy = (m_rect.top + m_rect.bottom) / 2 - c.y;
    m_rect = UCRectD(m_rect.left - dx, m_rect.top - dy, m_rect.right - dx, m_rect.bottom - dy);
    PlaceHandles(0);
  }
  // Comes last, because the shift for Alt can bring the opposite edge inside a panel again.
  KeepPanelsInside();
  RefreshView(view);
  return 1;
}

// Writes the rectangle into the layer even when the handle did not move, which is how a shift made
// with the arrow keys gets stored.
int CPageResizeControl::OnRelease(const UCPoint &, CPageView *view) {
  if (!IsActive(view)) return 0;
  int pressed = 0, moved = 0;
  for (Handle &h : m_handles) {
    if (!h.pressState) continue;
    pressed = 1;
    if (h.pos != h.saved) moved = 1;
    h.pressState = 0;
  }
  if (!pressed) return 0;
  const int code = (moved ? 0x20000 : 0) | PAGEVIEW_OVERLAY;
  const UCRectD layerRect = m_target->PageToLayer(m_rect);
  const UCRect area(ulDouble2Int(layerRect.left), ulDouble2Int(layerRect.top), ulDouble2Int(layerRect.right),
                    ulDouble2Int(layerRect.bottom));
  CPageDocHandler *handler = view->GetDocHandler();
  // The undo item is built before SetFrameArea, while the layer still has the area that undo
  // brings back.
  if (handler && handler->GetDoManager())
    handler->GetDoManager()->AddItem(new CDoItemLayerFrameArea(handler, m_target));
  m_target->SetFrameArea(area);
  m_target->PushModify();
  if (QVPageDocument *page = m_target->GetPageDocument())
    if (QVLayerArray *layers = page->GetLayerArray()) layers->RefreshLowerStatus(m_target);
  if (QVFolderLayer *layout = QVFolderLayer::LayerTo3DLTLayer(m_target)) {
    layout->Set3DLTFrameRect(area);
    Refresh3DLTControl(view, layout, 0);
  }
  if (handler && m_target->GetLayerType() == QVKIND_FRAME_FOLDER) {
    auto *folder = dynamic_cast<QVFolderLayer *>(m_target);
    if (folder && folder->CanUsePreview(0u)) folder->RefreshPreview(1);
    handler->RedrawViewsOfLayer(m_target, code);
  }
  if (handler) {
    handler->UpdateOtherViews(view, 1);
    handler->UpdateAllViews(0, code, nullptr);
  }
  return 1;
}

int CPageResizeControl::OnHover(const UCPoint &pt, int, CResourceID *cursor, CPageView *view) {
  if (!IsActive(view) || SpaceHeld()) return 0;
  CResourceID cursors[8];
  SetResizeCursors(cursors, view->GetRotate(), view->GetReverseH(), view->GetReverseV());
  const double half = 5 / (view->GetScale() > 0 ? view->GetScale() : 1.0);
  for (int i = 7; i >= 0; --i) {
    const Handle &h = m_handles[i];
    if (!h.inUse) continue;
    const bool near = std::fabs(h.pos.x - pt.x) <= half && std::fabs(h.pos.y - pt.y) <= half;
    // A pressed handle keeps its cursor even when the pointer has run ahead of it, for instance at
    // the page edge.
    if (!h.pressState && !near) continue;
    if (cursor) *cursor = cursors[i];
    return 1;
  }
  return 0;
}

// While active the control consumes keys other than the arrows as well, and key releases too,
// which move nothing.
int CPageResizeControl::OnKey(unsigned key, int down, CPageView *view) {
  if (!IsActive(view)) return 0;
  if (!down) return 1;
  const double dx = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : 0;
  const double dy = key == VK_UP ? -1 : key == VK_DOWN ? 1 : 0;
  SetRect(m_rect.left + dx, m_rect.top + dy, m_rect.right + dx, m_rect.bottom + dy);
  PlaceHandles(1);
  // Panels that touch the edge hold it back, so the rectangle grows instead of moving: (140, 240,
  // 660, 960) becomes (140, 240, 661, 960) on a step to the right.
  KeepPanelsInside();
  RefreshView(view);
  return 1;
}

int CPageResizeControl::BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *qview, const UCRect &,
                                              const QVBitmap &under) {
  auto *view = static_cast<CPageView *>(qview);
  if (!view || view->IsHandlerBlocked() || !IsActive(view) || view->GetOutputPreviewMode() || !m_rectSet) return 1;
  InvertBlender blender;
  QVBitmapBlendRenderer renderer(overlay, &blender);
  const uint32_t colour = FrameColour();
  const double xs[4] = {m_rect.left, m_rect.left, m_rect.right, m_rect.right};
  const double ys[4] = {m_rect.top, m_rect.bottom, m_rect.bottom, m_rect.top};
  UCPoint corner[4];
  // The corners are converted one by one, so on a turned view the frame is drawn as a turned
  // quadrilateral.
  for (int k = 0; k < 4; ++k) {
    UCPointD w;
    view->PageToWindowPointD(w, xs[k], ys[k]);
    corner[k] = UCPoint(ulDouble2Int(w.x), ulDouble2Int(w.y));
  }
  for (int k = 0; k < 4; ++k)
    renderer.DrawSegment(under, corner[k].x, corner[k].y, corner[(k + 1) % 4].x, corner[(k + 1) % 4].y, 2, colour);
  for (const Handle &h : m_handles) {
    if (!h.inUse || !h.shown) continue;
    UCPointD w;
    view->PageToWindowPointD(w, h.pos.x, h.pos.y);
    const int x = static_cast<int>(w.x), y = static_cast<int>(w.y);
    const UCPoint square[4] = {{x - 3, y - 3}, {x - 3, y + 3}, {x + 3, y + 3}, {x + 3, y - 3}};
    // XOR with a zero colour leaves the page image as it is, at full alpha, so the square covers
    // the frame line below it. Its outline has to follow the fill.
    renderer.FillPolygonConvex(under, square, 4, 0xFF000000u);
    for (int k = 0; k < 4; ++k)
      renderer.DrawSegment(under, square[k].x, square[k].y, square[(k + 1) % 4].x, square[(k + 1) % 4].y, 2, colour);
  }
  return 1;
}
