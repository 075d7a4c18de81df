/*
 * Binds a balloon and its text, or a bare text layer, to the page view and draws the handles for
 * editing them. SetBalloon keeps the layer, places eight handles around its extent, reads its
 * tails and passes its text on to SetTextLayer, which does the same for the words. Both handle
 * sets hold page pixels pushed out by a gap that depends on the view's scale, so BitmapRender
 * recomputes a set whose stored scale differs from the view's before it draws. Undo records are
 * opened at binding, while m_recording is set, and wait in the two pending pointers, which this
 * object owns. ReleaseGoneLayers drops the whole binding once a kept layer is no longer found on
 * the page.
 */
#include "app/canvas/textframecontrol.h"

#include <algorithm>
#include <cmath>

#include "app/canvas/controlviews.h"
#include "app/canvas/textframeprefs.h"
#include "app/shell/apppreference.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/shell/baseapp.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/tooltable.h"
#include "app/view/pageview.h"
#include "app/windows/basewindow.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/palettewindow.h"
#include "core/documents/qvpagedocument.h"
#include "core/legacy/qvvectormath.h"
#include "core/render/qvbitmap.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"

namespace textframe {

// The alpha byte is forced to opaque whatever the preference holds: the fallback 0x00FFFF80
// becomes 0xFFFFFF80.
uint32_t FrameColour() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return (prefs ? prefs->m_textFrameColor : 0x00FFFF80u) | 0xFF000000u;
}

// Without an application or preferences the guide counts as shown.
int ShowTextGuide() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_showTextGuide : 1;
}

int ShowFrameGuide() {
  CBaseApp *app = GetApp();
  CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  return prefs ? prefs->m_showTextFrameGuide : 1;
}

}  // namespace textframe

using textframe::FrameColour;
using textframe::ShowFrameGuide;
using textframe::ShowTextGuide;

// The members of a handle set have no initialisers of their own, so both sets are cleared here
// before anything reads their flags.
CTextFrameControl::CTextFrameControl(QVPageDocument *page, CPageView *view) : CBitmapControl(page), m_view(view) {
  ClearHandles(m_frameSet);
  ClearHandles(m_textSet);
}

CTextFrameControl::~CTextFrameControl() { CTextFrameControl::Destroy(); }

// The pointers are nulled after the delete because the destructor runs this again after an
// explicit Destroy.
void CTextFrameControl::Destroy() {
  CBitmapControl::Destroy();
  delete m_pendingFrameUndo;
  m_pendingFrameUndo = nullptr;
  delete m_pendingTextUndo;
  m_pendingTextUndo = nullptr;
  m_frame.Clear();
  m_text.Clear();
}

// Null both when nothing is bound and when the kept layer is of another class, so callers need
// just one test.
QVTextFrameV4Layer *CTextFrameControl::Balloon() const { return dynamic_cast<QVTextFrameV4Layer *>(m_frame.Peek()); }

QVTextLayer *CTextFrameControl::GetTextLayer() const { return dynamic_cast<QVTextLayer *>(m_text.Peek()); }

// Stays above zero, since SetHandleRect divides by it.
double CTextFrameControl::Scale() const {
  const double s = m_view ? m_view->GetScale() : 1.0;
  return s > 0 ? s : 1.0;
}

double CTextFrameControl::BaseResolution() const {
  QVPageDocument *page = GetPageDocument();
  const double r = page ? page->GetBaseResolution() : 600.0;
  return r > 0 ? r : 600.0;
}

// Falls back to the base resolution, which makes the ratio of the two 1 when the page gives no
// offset resolution.
double CTextFrameControl::OffsetResolution() const {
  QVPageDocument *page = GetPageDocument();
  const double r = page ? page->GetOffsetResolution() : 0.0;
  return r > 0 ? r : BaseResolution();
}

// ---- handle sets

void CTextFrameControl::ClearHandles(_HANDLESET &set) {
  set = _HANDLESET{};
  set.scale = 1.0;
}

// Places the handles 5 window pixels outside the rectangle at any zoom. At scale 1 a frame from
// (200, 200) to (600, 500) gets corners at (195, 195) and (605, 505); at scale 0.5 the gap is 10
// page pixels. With reset 0 the selected and pressed flags survive; the enabled and visible flags
// are left to the caller either way.
void CTextFrameControl::SetHandleRect(const UCRectD &rect, _HANDLESET &set, int reset) {
  const double scale = Scale();
  const double gap = 5 / scale;
  const double l = rect.left - gap, t = rect.top - gap, r = rect.right + gap, b = rect.bottom + gap;
  set.gap = gap;
  set.scale = scale;
  const double mx = (l + r) / 2, my = (t + b) / 2;
  const UCPointD at[8] = {{l, t}, {l, my}, {l, b}, {mx, b}, {r, b}, {r, my}, {r, t}, {mx, t}};
  for (int i = 0; i < 8; ++i) {
    set.handle[i].pos = at[i];
    if (reset) set.handle[i].selected = set.handle[i].pressed = 0;
  }
}

// Recovers the content rectangle by taking the old gap off corners 0 and 4, then lets
// SetHandleRect add the new one. A left edge at 195 with gap 5 gives content at 200, and at scale
// 2 the handle lands on 197.5. The old gap has to be read first, because SetHandleRect overwrites
// it.
void CTextFrameControl::RescaleHandleSet(double scale, _HANDLESET &set) {
  const double old = set.gap;
  const UCPointD a = set.handle[0].pos, b = set.handle[4].pos;
  const UCRectD content(a.x + old, a.y + old, b.x - old, b.y - old);
  (void)scale;
  SetHandleRect(content, set, 0);
}

// Moves the handle positions alone; the body's pos and the saved positions stay where they were.
void CTextFrameControl::OffsetHandleSet(_HANDLESET &set, double dx, double dy) {
  for (_HANDLEINFO &h : set.handle) {
    h.pos.x += dx;
    h.pos.y += dy;
  }
}

int CTextFrameControl::PointInHandleSet(const _HANDLESET &set, int x, int y, int margin) {
  UCPoint poly[9];
  for (int i = 0; i < 8; ++i)
    poly[i] = UCPoint(static_cast<int>(set.handle[i].pos.x), static_cast<int>(set.handle[i].pos.y));
  // The ninth point repeats the first to close the outline.
  poly[8] = poly[0];
  QVVectorMath math;
  if (math.PtInPoly(UCPoint(x, y), poly, 9)) return 1;
  // The margin widens just this box, which is built from handles 0 and 4 and leaves out its right
  // and bottom edges. If those corners have been dragged well past each other the box is empty,
  // and the polygon test above is what still finds the point.
  const UCRectD box(set.handle[0].pos.x - margin, set.handle[0].pos.y - margin, set.handle[4].pos.x + margin,
                    set.handle[4].pos.y + margin);
  return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// ---- binding

UCRectD CTextFrameControl::BalloonExtent() const {
  QVTextFrameV4Layer *b = Balloon();
  if (!b) return UCRectD();
  // A raster frame's extent is taken as it is, while ruler extents need scaling to page pixels.
  if (b->IsUseRasterFrame()) {
    RECT e{0, 0, 0, 0};
    b->GetFrameExtent(e);
    return UCRectD(e.left, e.top, e.right, e.bottom);
  }
  const UCRect e = b->GetRulerExtent();
  // Rulers hold 1/9600 inch, so at 600 dpi the factor is 1/16 and a ruler coordinate of 3200
  // becomes page pixel 200.
  const double k = BaseResolution() / 9600.0;
  return UCRectD(e.left * k, e.top * k, e.right * k, e.bottom * k);
}

// Replaces any record still pending. The old one is deleted before the checks, so an early return
// leaves none rather than a stale one.
void CTextFrameControl::OpenFrameUndo() {
  delete m_pendingFrameUndo;
  m_pendingFrameUndo = nullptr;
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  if (!handler || !Balloon() || !m_recording) return;
  m_pendingFrameUndo = new CDoItemTextFrame(handler, m_frame.Peek());
  m_pendingFrameUndo->SetNameById(5404);
}

// Works like OpenFrameUndo, but also saves the text's present state at once, so it has to run
// before an edit changes the layer.
void CTextFrameControl::OpenTextUndo() {
  delete m_pendingTextUndo;
  m_pendingTextUndo = nullptr;
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  if (!handler || !m_text.Peek() || !m_recording) return;
  m_pendingTextUndo = new CDoItemTextLayerSetting(handler, m_text.Peek());
  m_pendingTextUndo->SetNameById(5404);
  m_pendingTextUndo->SaveBefore(m_text.Peek());
}

// Returns 0 on every path, so the result does not tell whether the balloon was bound.
int CTextFrameControl::SetBalloon(QVLayer *balloon, CPageView *, int recordUndo) {
  SetEdited(0);
  // A null balloon drops the frame, its tails and its undo record but leaves the text binding
  // alone, so a bare text layer can stay bound.
  if (!balloon) {
    m_frameSet.body.enabled = m_frameSet.body.visible = 0;
    for (_HANDLEINFO &h : m_frameSet.handle) h.enabled = h.visible = h.selected = h.pressed = 0;
    m_frame.Clear();
    delete m_pendingFrameUndo;
    m_pendingFrameUndo = nullptr;
    m_tails.SetSize(0);
    return 0;
  }
  // A layer that is no balloon is refused before anything is rebound, so the earlier binding stays
  // in place.
  if (balloon->IsBalloonLayer() != 1 || !dynamic_cast<QVTextFrameV4Layer *>(balloon)) return 0;
  auto *b = static_cast<QVTextFrameV4Layer *>(balloon);
  m_frame.Keep(balloon);
  // Set before OpenFrameUndo and OpenTextUndo can run, as both refuse to open a record without it.
  m_recording = recordUndo == 1;
  const UCRectD extent = BalloonExtent();
  m_frameWidth = extent.Width();
  m_frameHeight = extent.Height();
  _HANDLEINFO &body = m_frameSet.body;
  body.selected = body.pressed = 0;
  SetHandleRect(extent, m_frameSet, 1);
  if (b->IsFrameVisible() == 1) {
    const int shown = ShowFrameGuide();
    // The body stays enabled even when the guide preference hides the outline and the handles.
    body.enabled = 1;
    body.visible = shown;
    for (_HANDLEINFO &h : m_frameSet.handle) h.enabled = h.visible = shown;
    LoadTails(balloon);
  } else {
    body.enabled = body.visible = 0;
    for (_HANDLEINFO &h : m_frameSet.handle) h.enabled = h.visible = h.selected = h.pressed = 0;
    m_tails.SetSize(0);
  }
  // Passing 0 drops any pending text record; m_recording is not affected, because SetTextLayer
  // leaves it alone while a frame is bound.
  SetTextLayer(b->GetTextLayer(), m_view, 0);
  if (recordUndo == 1) {
    OpenFrameUndo();
  } else {
    delete m_pendingFrameUndo;
    m_pendingFrameUndo = nullptr;
  }
  return 0;
}

// A null layer or one that is not text unbinds the text and discards its pending record.
void CTextFrameControl::SetTextLayer(QVLayer *layer, CPageView *, int recordUndo) {
  _HANDLEINFO &body = m_textSet.body;
  auto *text = dynamic_cast<QVTextLayer *>(layer);
  if (!text) {
    body.enabled = body.visible = body.selected = body.pressed = 0;
    SetHandleRect(UCRectD(), m_textSet, 0);
    m_text.Clear();
    delete m_pendingTextUndo;
    m_pendingTextUndo = nullptr;
    return;
  }
  m_text.Keep(text);
  // With a balloon bound, the choice made in SetBalloon stands; a bare text layer decides for
  // itself.
  if (!m_frame.Peek()) m_recording = recordUndo == 1;
  const UCRect area = text->GetTextAreaForPage(0);
  m_textWidth = area.Width();
  m_textHeight = area.Height();
  // An empty text has no body to drag and shows neither outline nor handles.
  const int words = text->GetWordCount() > 0;
  body.enabled = words ? 1 : 0;
  body.visible = words ? ShowTextGuide() : 0;
  body.selected = body.pressed = 0;
  // Reset is 0 so that a selected handle stays selected when the same text is read again; the loop
  // below clears the pressed state.
  SetHandleRect(UCRectD(area.left, area.top, area.right, area.bottom), m_textSet, 0);
  // A text with a nonzero attribute keeps its body and outline but gets no handles.
  const int shown = words && text->GetTextAttribute() == 0 ? ShowTextGuide() : 0;
  for (_HANDLEINFO &h : m_textSet.handle) {
    h.enabled = h.visible = shown;
    h.pressed = 0;
  }
  if (recordUndo == 1) {
    OpenTextUndo();
  } else {
    delete m_pendingTextUndo;
    m_pendingTextUndo = nullptr;
  }
}

// Clears layers, records, handles and tails together. The mode, the auto-fit flag and m_recording
// keep their values.
void CTextFrameControl::Unbind() {
  m_frame.Clear();
  m_text.Clear();
  delete m_pendingFrameUndo;
  m_pendingFrameUndo = nullptr;
  delete m_pendingTextUndo;
  m_pendingTextUndo = nullptr;
  ClearHandles(m_frameSet);
  ClearHandles(m_textSet);
  m_tails.SetSize(0);
}

// Returns 1 when the binding was dropped. One missing layer is enough to release both.
int CTextFrameControl::ReleaseGoneLayers(CPageView *view) {
  if (!m_frame.Peek() && !m_text.Peek()) return 0;
  QVPageDocument *page = GetPageDocument();
  CPageView *v = view ? view : m_view;
  // A working balloon of a text edit is the handler's preview, not a layer of the page; a balloon's
  // text belongs to the balloon.
  QVLayer *frame = m_frame.Get(page);
  if (!frame && v && m_frame.Is(v->GetPreviewLayer())) frame = m_frame.Peek();
  const bool frameHere = !m_frame.Peek() || frame;
  // The balloon's own text is accepted through the frame found above, so the frame has to be
  // settled first.
  const bool textHere = !m_text.Peek() || m_text.Get(page) || (frame && m_text.Is(frame->GetTextLayer()));
  if (frameHere && textHere) return 0;
  Unbind();
  return 1;
}

// Places the handles again after the balloon has changed and clears their selection. Visibility,
// the undo records and the stored frame width and height are not touched, and a raster frame keeps
// the tails already loaded.
QVLayer *CTextFrameControl::RefreshFrameHandles() {
  QVTextFrameV4Layer *b = Balloon();
  if (!b) return nullptr;
  ImageChanged(b);
  if (!b->IsUseRasterFrame()) LoadTails(b);
  const UCRectD extent = BalloonExtent();
  m_frameSet.body.enabled = 1;
  m_frameSet.body.selected = m_frameSet.body.pressed = 0;
  SetHandleRect(extent, m_frameSet, 1);
  return m_frame.Peek();
}

// The frame keeps its proportions while the words' are within the 1.5 that fitting allows between the
// two directions; words much taller or wider than the frame give it their own, or a single column of
// letters would stand in a balloon tens of times its width. The fit area grows in steps with the frame,
// so one fit may leave the words a little beyond it and a closer one swing about them: fitting goes on
// until the area holds the words with at most a tenth to spare in its tighter direction.
int CTextFrameControl::FitToText(QVTextFrameV4Layer &b) {
  constexpr int kRounds = 16;
  int fitted = 0;
  // The cap ends the loop if the fits never settle. Without measurable words the early break
  // cannot happen, so the loop ends when FitWork answers 0 or at the cap.
  for (int round = 0; round < kRounds; ++round) {
    RECT t{0, 0, 0, 0};
    if (QVTextLayer *text = b.GetFrameTextLayer()) text->GetExtentRect(t);
    // Brought to page coordinates so that it can be compared with the text's extent.
    const UCRectD f = b.QVLayer::LayerToPage(b.GetFitRect());
    int keepAspect = 1;
    if (t.right > t.left && t.bottom > t.top && f.Width() > 0 && f.Height() > 0) {
      const double sx = (t.right - t.left) / f.Width(), sy = (t.bottom - t.top) / f.Height();
      // For a fit area of 400 by 300, words of 200 by 100 give 0.5 and 0.33, a ratio of 1.5, and
      // the proportions are kept. Words of 40 by 240 give 0.1 and 0.8, a ratio of 8, and the frame
      // takes the words' proportions.
      keepAspect = std::max(sx / sy, sy / sx) <= 1.5 ? 1 : 0;
      if (keepAspect && sx <= 1 && sy <= 1 && std::max(sx, sy) >= 0.9) break;
    }
    if (b.FitWork(0, keepAspect, 1) == 0) break;
    fitted = 1;
  }
  // Also reached when the words already fitted in the first round, in which case they are just
  // centred.
  if (!fitted) b.FitPosWork(0, 1);
  return fitted;
}

void CTextFrameControl::SetAutoFit(int on) {
  QVTextFrameV4Layer *b = Balloon();
  CPageDocHandler *handler = m_view ? m_view->GetDocHandler() : nullptr;
  if (on == 1) {
    m_autoFit = 1;
    // DrawSet needs both flags, so clearing enabled is enough to hide the handles while the
    // outline remains.
    for (_HANDLEINFO &h : m_frameSet.handle) h.enabled = 0;
    // A balloon already using the fit is not fitted again. The fit comes before the refresh, which
    // reads the new extent.
    if (b && b->IsUseFit() == 0) {
      b->SetUseFit(1);
      FitToText(*b);
      RefreshFrameHandles();
    }
    if (handler) handler->UpdateAllViews(0xFE, 0x30000, nullptr);
    return;
  }
  m_autoFit = 0;
  // Handles return only where the outline is showing, so a hidden frame stays hidden.
  if (m_frameSet.body.visible == 1)
    for (_HANDLEINFO &h : m_frameSet.handle) h.enabled = h.visible = 1;
  if (b) b->SetUseFit(0);
  if (handler) handler->UpdateAllViews(0xFE, 0x10000, nullptr);
}

int CTextFrameControl::SetMode(int mode) {
  m_mode = mode;
  return m_mode;
}

void CTextFrameControl::SetTextHandlesVisible(int visible) {
  // A disabled body means no words or no text, and then the request is ignored.
  if (!m_textSet.body.enabled) return;
  m_textSet.body.visible = visible;
  QVTextLayer *text = GetTextLayer();
  const int v = text && text->GetTextAttribute() != 0 ? 0 : visible;
  for (_HANDLEINFO &h : m_textSet.handle) h.enabled = h.visible = v;
}

void CTextFrameControl::SetFrameHandlesVisible(int visible) {
  if (!m_frameSet.body.enabled) return;
  m_frameSet.body.visible = visible;
  QVTextFrameV4Layer *b = Balloon();
  // While the balloon fits itself to its words, the outline may show but the handles stay off.
  const int v = b && b->IsUseFit() == 1 ? 0 : visible;
  for (_HANDLEINFO &h : m_frameSet.handle) h.enabled = h.visible = v;
}

void CTextFrameControl::NotifyPropertyPalette() {
  CBaseApp *app = GetApp();
  CPaletteWindow *palette = app ? app->FindPalette(PALETTE_PROPERTY) : nullptr;
  // Posted rather than sent, so the palette handles it later from its message queue and the caller
  // does not wait.
  if (palette && static_cast<HWND>(*palette)) ::PostMessageA(*palette, QV_PROPERTY_WORD_ATTRIBUTES, 0, 0);
}

// ---- taking part and drawing

int CTextFrameControl::IsActive(CPageView *view) {
  if (!view || !view->IsShowTextFrameControl()) return 0;
  if (m_text.Peek() && (m_text.Peek()->IsEssentialLocked() == 1 || m_text.Peek()->IsEssentialVisibility() == 0)) return 0;
  if (m_frame.Peek() && (m_frame.Peek()->IsEssentialLocked() == 1 || m_frame.Peek()->IsEssentialVisibility() == 0)) return 0;
  // Either layer alone is enough, which lets a bare text layer be edited without a frame.
  if (!m_text.Peek() && !m_frame.Peek()) return 0;
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  CTool *tool = tools ? tools->GetCurrentTool() : nullptr;
  if (tool && tool->GetKindId() == ToolFourCC("LYMV")) return 0;
  return 1;
}

void CTextFrameControl::DrawSet(QVBitmap *bitmap, CPageView *view, const _HANDLESET &set, uint32_t colour) {
  if (set.body.visible == 1) {
    // Even indices are the corners; the odd ones are the middles of the sides.
    const int order[4] = {0, 2, 4, 6};
    UCPoint c[4];
    for (int k = 0; k < 4; ++k) {
      UCPointD w;
      view->PageToWindowPointD(w, set.handle[order[k]].pos.x, set.handle[order[k]].pos.y);
      c[k] = UCPoint(static_cast<int>(w.x), static_cast<int>(w.y));
    }
    for (int k = 0; k < 4; ++k) bitmap->DrawSegment(c[k].x, c[k].y, c[(k + 1) % 4].x, c[(k + 1) % 4].y, 1, colour, 1);
  }
  for (const _HANDLEINFO &h : set.handle) {
    if (!h.enabled || !h.visible) continue;
    UCPointD w;
    view->PageToWindowPointD(w, h.pos.x, h.pos.y);
    const int x = static_cast<int>(w.x), y = static_cast<int>(w.y);
    // The offsets are applied after the conversion to window pixels, so the squares keep their
    // size at any zoom.
    const UCPoint square[4] = {{x - 3, y - 3}, {x - 3, y + 3}, {x + 3, y + 3}, {x + 3, y - 3}};
    bitmap->FillPolygonConvex(square, 4, 0xFFFFFFFFu, 1);
    bitmap->DrawRect(x - 3, y - 3, x + 3, y + 3, 1, colour, 1);
  }
}

void CTextFrameControl::BitmapRender(QVBitmap *bitmap, QVPageView *qview, const UCRect &) {
  auto *view = static_cast<CPageView *>(qview);
  if (!bitmap || !view || view->IsHandlerBlocked() || view->GetOutputPreviewMode() || !IsActive(view)) return;
  const double scale = view->GetScale();
  // A zoom is picked up here, at the next drawing. Rescaling has to come before DrawSet, or the
  // handles would be drawn with the gap of the old scale.
  if (m_textSet.body.enabled && m_textSet.scale != scale) RescaleHandleSet(scale, m_textSet);
  if (m_frameSet.body.enabled && m_frameSet.scale != scale) RescaleHandleSet(scale, m_frameSet);
  const uint32_t colour = FrameColour();
  // The frame's handles are drawn over the text's and the tails last, so they stay on top where
  // they overlap.
  DrawSet(bitmap, view, m_textSet, colour);
  DrawSet(bitmap, view, m_frameSet, colour);
  DrawTails(bitmap, view, colour);
}
