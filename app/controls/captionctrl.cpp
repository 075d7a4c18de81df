/*
 * Keeps a caption bar as a ready-drawn image and runs the mouse handling of its boxes. Render
 * rebuilds the image from title, fold state and active box, and Present copies it to the owner.
 * Between renders DrawBox repaints a single box inside that image and can invalidate its area in
 * the owner, so the next paint shows it. Box rectangles are in the owner's coordinates while the
 * image starts at zero, which is why drawing into it shifts by the control's corner.
 */
#include "app/controls/captionctrl.h"

#include "app/palettes/palettecolors.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"

namespace {

constexpr COLORREF kGlyphHot = RGB(0xE6, 0xE6, 0xE6);
constexpr COLORREF kCross = RGB(0x20, 0x20, 0x20);

// Read once: the frame, glyph and title colours of every caption.
COLORREF frameColour() {
  static const COLORREF c = GetSysColor(COLOR_3DDKSHADOW);
  return c;
}
COLORREF titleColour() {
  static const COLORREF c = GetSysColor(COLOR_BTNTEXT);
  return c;
}

}  // namespace

CCaptionCtrl::CCaptionCtrl(uint32_t boxes) : CBaseControl(0), m_boxes(boxes) {}

RECT CCaptionCtrl::GetFoldBoxRect() const {
  if (!(m_boxes & CAPTION_FOLDBOX)) return RECT{0, 0, 0, 0};
  // The box is 14 pixels square and centred by height: in a bar 20 high whose top is 100, it
  // starts at 100 + 10 - 7 = 103.
  const int top = m_rect.top + m_rect.Height() / 2 - 7;
  return RECT{m_rect.left + 2, top, m_rect.left + 16, top + 14};
}

RECT CCaptionCtrl::GetCloseBoxRect() const {
  if (!(m_boxes & CAPTION_CLOSEBOX)) return RECT{0, 0, 0, 0};
  const int top = m_rect.top + m_rect.Height() / 2 - 7;
  return RECT{m_rect.right - 16, top, m_rect.right - 2, top + 14};
}

void CCaptionCtrl::SetTitle(const char *text, int redraw) {
  m_title = text ? text : "";
  if (redraw) Update();
}

void CCaptionCtrl::LoadTitle(UINT id, int redraw) {
  m_title.LoadStringA(id, 0xFFFF);
  if (redraw) Update();
}

void CCaptionCtrl::Update() {
  if (!IsVisible()) return;
  Render();
  Present(nullptr, nullptr);
}

// Only copies. Until a Render has produced the image, Present finds it invalid and paints nothing.
void CCaptionCtrl::Draw(UCGdi *gdi, const RECT *clip) { Present(gdi, clip); }

void CCaptionCtrl::Render() {
  if (!PrepareControlImage(m_composition, m_rect)) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  {
    // The inner scope ends this context before DrawBox opens its own on the same image, because a
    // bitmap can be selected into only one device context at a time.
    UCAutoGDI gdi(m_owner, m_composition);
    if (!gdi) return;
    gdi->RectFill(0, 0, w, h, GetCaptionBackColor());
    const POINT frame[5] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}};
    gdi->DrawLine(frame, 5, 1, frameColour());
  }
  // Passing the active box as hot keeps its highlight when a render happens under a resting
  // pointer. Nothing is invalidated, since the caller copies the whole image afterwards.
  if (m_boxes & CAPTION_FOLDBOX) DrawFoldBox(nullptr, 0, m_active == 1, 0);
  if (m_boxes & CAPTION_CLOSEBOX) DrawCloseBox(nullptr, 0, m_active == 2, 0);
  UCAutoGDI gdi(m_owner, m_composition);
  if (!gdi) return;
  gdi->PushFont(GetSharedUIFont(0));
  const SIZE text = gdi->GetTextSize(m_title.IsEmpty() ? " " : static_cast<const char *>(m_title));
  // The fold box spans 2 to 16 and the close box starts at w - 16, so 18 on either side leaves a
  // gap of 2 pixels to the title.
  const int left = (m_boxes & CAPTION_FOLDBOX) ? 18 : 4;
  const int right = (m_boxes & CAPTION_CLOSEBOX) ? w - 18 : w - 2;
  gdi->DrawStringEx(left, h / 2 - text.cy / 2, right, m_title, titleColour(), 0, 0, 0);
  gdi->PopFont();
}

void CCaptionCtrl::Present(UCGdi *gdi, const RECT *clip) {
  if (!m_composition.IsValid() || !IsVisible()) return;
  RECT r = m_rect;
  if (clip && !IntersectRect(&r, &r, clip)) return;
  UCGdi *own = nullptr;
  if (!gdi) gdi = own = m_owner->GetGDI();
  if (!gdi) return;
  CopyControlImage(*gdi, r, m_composition, r.left - m_rect.left, r.top - m_rect.top);
  if (own) m_owner->ReleaseGDI(own);
}

void CCaptionCtrl::DrawFoldBox(UCGdi *gdi, int pressed, int hot, int invalidate) {
  DrawBox(gdi, GetFoldBoxRect(), 0, pressed, hot, invalidate);
}

void CCaptionCtrl::DrawCloseBox(UCGdi *gdi, int pressed, int hot, int invalidate) {
  DrawBox(gdi, GetCloseBoxRect(), 1, pressed, hot, invalidate);
}

void CCaptionCtrl::DrawBox(UCGdi *gdi, const RECT &owned, int close, int pressed, int hot, int invalidate) {
  // A box the caption does not have comes with an empty rectangle, so calls for it end here.
  if (IsRectEmpty(&owned)) return;
  RECT box = owned;
  UCAutoGDI cached(m_owner, m_composition);
  if (!gdi) {
    if (!cached) return;
    gdi = cached;
    OffsetRect(&box, -m_rect.left, -m_rect.top);
  }
  const COLORREF back = GetCaptionBackColor();
  gdi->RectFill(box, back);
  // Pressed by itself leaves the background plain. It only picks the blend weight once hot is set,
  // so a box held down is drawn with both.
  if (hot) {
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    gdi->RectFill(box, BlendControlColor(back, highlight, pressed ? 180 : 70));
    gdi->FrameRect(box.left, box.top, box.right, box.bottom, 1, highlight);
  }
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  if (!close) {
    const COLORREF glyph = hot ? kGlyphHot : frameColour();
    if (m_folded) {
      // Folded, the glyph points right. In a box of 14 its corners lie at (5, 3), (8, 6), (8, 7)
      // and (5, 10) from the box's corner.
      const int x = box.left + bw / 2 - 2, y = box.top + bh / 2 - 4;
      const POINT p[4] = {{x, y}, {x + 3, y + 3}, {x + 3, y + 4}, {x, y + 7}};
      gdi->PolygonFill(p, 4, 1, glyph, glyph, 1);
    } else {
      // Unfolded, it points down, with corners at (3, 5), (10, 5), (7, 8) and (6, 8).
      const int x = box.left + bw / 2 - 4, y = box.top + bh / 2 - 2;
      const POINT p[4] = {{x, y}, {x + 7, y}, {x + 4, y + 3}, {x + 3, y + 3}};
      gdi->PolygonFill(p, 4, 1, glyph, glyph, 1);
    }
  } else {
    const COLORREF cross = pressed || hot ? kGlyphHot : kCross;
    gdi->DrawLine(box.right - 10, box.top + 3, box.right - 4, box.bottom - 5, 2, cross);
    gdi->DrawLine(box.right - 10, box.bottom - 5, box.right - 4, box.top + 3, 2, cross);
  }
  // The image's context is given up before a repaint is asked for, so that the paint can use the
  // image. The owner gets the unshifted rectangle, since box may have been moved into image
  // coordinates.
  cached.Release();
  if (invalidate) m_owner->InvalidateRect(&owned);
}

void CCaptionCtrl::DrawActive(int box, int pressed, int hot) {
  if (box == 1)
    DrawFoldBox(nullptr, pressed, hot, 1);
  else if (box == 2)
    DrawCloseBox(nullptr, pressed, hot, 1);
}

// Follows the button in a loop of its own and returns after the release, or as soon as a drag of
// the bar starts. A box acts only if the pointer is inside it at the end, so sliding off cancels
// the click.
int CCaptionCtrl::OnLButtonDown(POINT pt, int doubleClick) {
  const RECT fold = GetFoldBoxRect(), close = GetCloseBoxRect();
  const int box = PtInRect(&fold, pt) ? 1 : PtInRect(&close, pt) ? 2 : 0;
  if (box) {
    const RECT &r = box == 1 ? fold : close;
    m_active = box;
    DrawActive(box, 1, 1);
    // The loop dispatches no messages itself, so the invalidated box is painted by a direct call
    // here and on each later movement.
    m_owner->UpdateWindow();
    int inside = 1;
    POINT last = pt;
    while (IsPrimaryButtonDown()) {
      POINT p;
      m_owner->GetCursorPos(&p, 1);
      if (p.x == last.x && p.y == last.y) continue;
      last = p;
      const int in = PtInRect(&r, p) ? 1 : 0;
      if (in != inside) {
        inside = in;
        DrawActive(box, in, 1);
      }
      m_owner->UpdateWindow();
    }
    // Flipped before the box is redrawn, so that the redraw already shows the new glyph. The
    // notice goes out last, when the fold state and m_active are settled.
    if (inside && box == 1) m_folded = m_folded ? 0 : 1;
    DrawActive(box, 0, 0);
    m_active = 0;
    m_owner->UpdateWindow();
    if (inside) PostNotify(box == 1 ? 1 : 3);
    return 1;
  }
  if (!doubleClick) {
    // PtInRect leaves out the right and bottom edges, so -5 and +6 allow 5 pixels each way: a
    // press at x 100 becomes a drag at 94 or 106.
    RECT drag{pt.x - 5, pt.y - 5, pt.x + 6, pt.y + 6};
    while (IsPrimaryButtonDown()) {
      POINT p;
      m_owner->GetCursorPos(&p, 1);
      if (!PtInRect(&drag, p)) {
        PostNotify(2);
        break;
      }
    }
    return 1;
  }
  if (m_boxes & CAPTION_FOLDBOX) {
    m_folded = m_folded ? 0 : 1;
    PostNotify(1);
  }
  return 1;
}

void CCaptionCtrl::OnMouseMove(POINT pt) {
  const RECT fold = GetFoldBoxRect(), close = GetCloseBoxRect();
  const int box = PtInRect(&fold, pt) ? 1 : PtInRect(&close, pt) ? 2 : 0;
  // Moves within the same box, or outside both, change nothing and cost no redraw. On a change the
  // old box loses its highlight before the new one gets it.
  if (box == m_active) return;
  if (m_active) DrawActive(m_active, 0, 0);
  m_active = box;
  if (box) DrawActive(box, 0, 1);
}

void CCaptionCtrl::OnMouseLeave() {
  if (!m_active) return;
  const int box = m_active;
  m_active = 0;
  DrawActive(box, 0, 0);
}
