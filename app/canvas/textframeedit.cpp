/*
 * Turns pointer and key input into edits of the bound balloon, its tails and its text. OnPress
 * clears the old flags and lets HitTest mark one part as pressed; OnDrag sends each move to the
 * code for that part, which changes the layer and redraws the area touched; OnRelease commits the
 * result, adds the undo record and opens the next one. OnKey does the same with key down and key
 * up. Handles are kept in page pixels at the base resolution, while layers are moved in their
 * offset resolution, so distances are converted between the two.
 */
#include <cmath>
#include <cstdlib>

#include "app/canvas/controlviews.h"
#include "app/canvas/textframecontrol.h"
#include "app/controls/resourceid.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytextview.h"
#include "app/shell/baseapp.h"
#include "app/tools/texttool.h"
#include "app/tools/toolmanager.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/palettewindow.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr int32_t kCursorTextMove = 815, kCursorTextVertical = 1098, kCursorTextHorizontal = 1099;

bool KeyDown(int key) { return ulGetKeyState(key) == 1; }

// Null without an app, or when the palette found is of another type, so callers test the result.
CPropertyPalette *PropertyPalette() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
}

// The text layer's caret takes page points at its own resolution.
UCPoint CaretPoint(QVLayer *text, const UCPoint &pt, double base) {
  // A text without a resolution of its own uses the page's, which makes the factor 1. With a base
  // of 600 and a text of 300, page x 100 becomes 50.
  const double r = text->GetResolution() > 0 ? text->GetResolution() : base;
  return UCPoint(static_cast<int>(pt.x * r / base), static_cast<int>(pt.y * r / base));
}

// The lower edges belong to the square and the upper ones do not: with a half side of 5 around 100
// it takes 95 up to just below 105.
bool InSquare(const UCPointD &p, double x, double y, double half) {
  return p.x >= x - half && p.x < x + half && p.y >= y - half && p.y < y + half;
}

// An empty rectangle is dropped instead of joined, since one at (0, 0) would stretch the area to
// be redrawn as far as the page's corner.
UCRect Union(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

UCRect Grown(const UCRect &r, int by) { return UCRect(r.left - by, r.top - by, r.right + by, r.bottom + by); }

// A vector frame's image keeps the shape of the press until the release rebuilds it: while the page is
// drawn under a live reshape it is left out, also when the drawing fails.
class RenderStop {
 public:
  // A null balloon and a raster frame are not held back, and the destructor then has nothing to
  // restore.
  explicit RenderStop(QVTextFrameV4Layer *b) : m_balloon(b && !b->IsUseRasterFrame() ? b : nullptr) {
    if (m_balloon) m_balloon->SetImageState(2);
  }
  ~RenderStop() {
    if (m_balloon) m_balloon->SetImageState(0);
  }
  // A copy would restore the image state when it goes, while the first object still holds it back.
  RenderStop(const RenderStop &) = delete;
  RenderStop &operator=(const RenderStop &) = delete;

 private:
  QVTextFrameV4Layer *m_balloon;
};

// Without a balloon the result is empty, which Union leaves out, so callers with a bare text need
// no test of their own.
UCRect FrameExtent(QVTextFrameV4Layer *b) {
  RECT e{0, 0, 0, 0};
  if (b) b->GetFrameExtent(e);
  return UCRect(e.left, e.top, e.right, e.bottom);
}

// A drawn pixel of the layer in the square of half side d around the page point.
int PixelNear(QVLayer *layer, int x, int y, int d) {
  // The fifth corner repeats the first to close the polygon.
  const UCPoint page[5] = {{x - d, y - d}, {x - d, y + d}, {x + d, y + d}, {x + d, y - d}, {x - d, y - d}};
  UCPoint poly[5];
  // Each corner is converted by itself, so the square need not stay upright in the layer's
  // coordinates.
  for (int i = 0; i < 5; ++i) poly[i] = layer->PageToLayer(page[i]);
  return layer->SearchPixel(poly, 5) ? 1 : 0;
}

double LayerOffsetResolution(QVLayer *layer, double fallback) {
  const double r = layer ? layer->GetOffsetResolution() : 0.0;
  return r > 0 ? r : fallback;
}

}  // namespace

// Walks up from the layer and switches the folders around it to editing. With usePreviewOnly it
// takes the folders that show a preview, otherwise those not in editing. OnPress uses the first
// way and MoveFrame the second; OnRelease and key up switch folders back.
void CTextFrameControl::SetUpperFoldersEdit(QVLayer *layer, int usePreviewOnly, CPageView *view) {
  QVPageDocument *page = GetPageDocument();
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers || !layer) return;
  int switched = 0;
  for (QVLayer *up = layers->GetUpperIndentLayer(layer); up; up = layers->GetUpperIndentLayer(up)) {
    auto *folder = dynamic_cast<QVFolderLayer *>(up);
    // Upper layers that are not folders are passed over without ending the walk.
    if (!folder) continue;
    if (usePreviewOnly ? folder->IsUsePreview() == 1 : folder->IsEdit() == 0) {
      folder->SetEdit(1);
      switched = 1;
      // The two ways rebuild the view's lists at different times: here after each folder switched,
      // and for previews once after the walk, together with a redraw.
      if (view && !usePreviewOnly) {
        view->RebuildLayerArray();
        view->RebuildCurrentLayerArray();
      }
    }
  }
  if (switched && view && usePreviewOnly) {
    view->RebuildLayerArray();
    ControlUpdateView(view, 0x30000);
  }
}

// ---- hit testing

int CTextFrameControl::HitTest(CPageView *view, int x, int y) {
  // Five screen pixels, which is 10 page pixels at scale 0.5, so handles are as easy to hit at any
  // zoom.
  const double half = 5 / Scale();
  // Marks one part as held. OnRelease compares its position with the saved one to tell a drag from
  // a click, and OnDrag measures from the press point and the last point set here.
  auto grab = [&](_HANDLEINFO &h) {
    h.saved = h.pos;
    h.selected = 1;
    h.pressed = 1;
    m_lastPoint = m_pressPoint = UCPoint(x, y);
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
  };
  // The first hit wins, so the order is a ranking: tail points, text handles, frame handles, the
  // text's body and last the frame's body, which surrounds the text.
  for (int t = 0; t < m_tails.GetSize(); ++t) {
    _TAILCTRLINFO &tail = m_tails[t];
    // Searched from the tip end, so where points of a tail overlap the later one is taken.
    for (int j = tail.count - 1; j >= 0; --j) {
      if (!InSquare(tail.point[j].pos, x, y, half)) continue;
      grab(tail.point[j]);
      return 1;
    }
  }
  _HANDLESET *sets[2] = {&m_textSet, &m_frameSet};
  for (_HANDLESET *set : sets)
    for (_HANDLEINFO &h : set->handle) {
      // A handle that is hidden or disabled cannot be grabbed, and the press goes on to what lies
      // beneath.
      if (!h.enabled || !h.visible || !InSquare(h.pos, x, y, half)) continue;
      grab(h);
      if (set == &m_frameSet && m_frame.Peek()) m_frame.Peek()->RefreshExtentBlock();
      return 1;
    }
  QVTextLayer *text = GetTextLayer();
  if (m_textSet.body.enabled && PointInHandleSet(m_textSet, x, y, static_cast<int>(10 / Scale()))) {
    // A bare text, or one that is taking input and has attribute 0, is grabbed anywhere in its
    // area. Other texts in a balloon need a drawn pixel close to the pointer, so a press between
    // the letters falls through to the frame.
    int take = !m_frame.Peek() || !text || (text->IsInputting() == 1 && text->GetTextAttribute() == 0);
    // The search reaches 2 page pixels at scale 1 and 3 at scale 0.5.
    if (!take && text) take = PixelNear(text, x, y, static_cast<int>(1 / Scale() + 1));
    if (take) {
      grab(m_textSet.body);
      return 1;
    }
  }
  if (m_frameSet.body.enabled && PointInHandleSet(m_frameSet, x, y, static_cast<int>(5 / Scale()))) {
    grab(m_frameSet.body);
    if (m_frame.Peek()) m_frame.Peek()->RefreshExtentBlock();
    return 1;
  }
  return 0;
}

// ---- press

int CTextFrameControl::OnPress(const UCPoint &pt, CPageView *view) {
  // Restarted for each press, because the dead zone in OnDrag applies only while this is 0.
  m_dragCount = 0;
  // In these cases the method leaves before the flags are cleared, so an existing selection of
  // handles or tail points survives.
  if (SpaceHeld() || m_mode == 2 || m_mode == 3 || KeyDown(VK_MENU)) return 0;
  _HANDLESET *sets[2] = {&m_textSet, &m_frameSet};
  for (_HANDLESET *set : sets) {
    // All pressed flags are cleared before the hit test, so one part at most is held afterwards.
    // OnDrag takes the first pressed part it meets and would otherwise follow a stale one.
    set->body.selected = set->body.pressed = 0;
    for (_HANDLEINFO &h : set->handle) h.selected = h.pressed = 0;
  }
  for (int t = 0; t < m_tails.GetSize(); ++t)
    for (_HANDLEINFO &p : m_tails[t].point) p.selected = p.pressed = 0;
  m_caretStarted = 0;
  if (!IsActive(view)) return 0;
  const int result = HitTest(view, pt.x, pt.y);
  // Entered when the text's body was hit and also when nothing was. A hit on a handle, a tail
  // point or the frame leaves the caret alone.
  if (!(result == 1 && !m_textSet.body.pressed)) {
    QVTextLayer *text = GetTextLayer();
    if (text && text->IsInputting() == 1 && text->GetTextAttribute() == 0 &&
        text->SetCaretIndex(CaretPoint(text, pt, BaseResolution()), KeyDown(VK_SHIFT) ? 1 : 0, 0, 0) == 1) {
      // The caret has taken the press, so the text is let go: the drag that follows extends the
      // selection instead of moving the text.
      if (m_textSet.body.pressed) {
        m_textSet.body.pressed = 0;
        m_caretStarted = 1;
      }
      ControlUpdateView(view, PAGEVIEW_OVERLAY);
      NotifyPropertyPalette();
    }
  }
  // Folders are opened for an edit only when a part was really grabbed, not when the press merely
  // placed the caret.
  if (!m_caretStarted && result == 1) SetUpperFoldersEdit(m_frame.Peek() ? m_frame.Peek() : m_text.Peek(), 1, view);
  return result;
}

// ---- double click

void CTextFrameControl::NoteOpenedByClick() {
  // Called right after a click has opened the text for editing. OnDoublePress reads the flag and
  // the time to recognise the second half of that same click.
  m_openedByClick = 1;
  m_openedAt = ::GetTickCount();
}

// Returns 0 on each path, so the event goes on to the tool whether or not a line was selected. The
// work is in the side effects: selecting a line, or ending the entry when the click falls beside
// the text.
int CTextFrameControl::OnDoublePress(const UCPoint &pt, CPageView *view) {
  QVTextLayer *text = GetTextLayer();
  if (!text || text->IsEditing() != 1) return 0;
  // As with a new text's second click, a second within the opening click counts as its pair.
  const bool secondOfOpening = m_openedByClick && static_cast<uint32_t>(::GetTickCount() - m_openedAt) <= 1000;
  // Cleared in either case, so the flag can swallow one double click at most.
  m_openedByClick = 0;
  if (secondOfOpening) return 0;
  RECT r{0, 0, 0, 0};
  text->GetExtentRect(r);
  const UCRect rect(r.left, r.top, r.right, r.bottom);
  int hit = 0;
  // For a text with words a drawn pixel of the balloon within 5 of the pointer counts as well, so
  // a double click on the outline does not end the entry.
  if (text->GetWordCount() >= 1) {
    hit = rect.PtInRect(pt);
    if (!hit && m_frame.Peek()) hit = PixelNear(m_frame.Peek(), pt.x, pt.y, 5);
  } else {
    // The second click of the one that made the text may land anywhere near it.
    CPropertyPalette *palette = PropertyPalette();
    CPropertyTextView *texts = palette ? palette->GetTextView() : nullptr;
    hit = texts && static_cast<uint32_t>(::GetTickCount() - texts->GetCreationTime()) <= 1000;
    const UCRect shifted(rect.left - 5, rect.top - 5, rect.right - 5, rect.bottom - 5);
    if (!hit) hit = shifted.PtInRect(pt);
  }
  if (hit) {
    text->GetTextRef().SetLineSelection();
    if (CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr)
      handler->UpdateAllViews(0x7FFFFFFE, PAGEVIEW_OVERLAY, nullptr);
    SetEdited(1);
    return 0;
  }
  // Beside the text it ends the entry, unless the balloon dialog holds it open.
  CPropertyPalette *palette = PropertyPalette();
  // The cast gives null when the palette is showing another view, and then nothing is applied.
  auto *texts = palette ? dynamic_cast<CPropertyTextView *>(palette->GetCurrentView()) : nullptr;
  if (texts && texts->GetEntryEnding() == 1) texts->Apply();
  return 0;
}

// ---- drag

int CTextFrameControl::OnDrag(const UCPoint &pt, CPageView *view) {
  if (SpaceHeld() || m_mode == 2 || m_mode == 3) return 0;
  m_currentPoint = pt;
  // Layers move in their offset resolution, pointers in page pixels. With a base of 600 and
  // offsets at 300, a move of 7 pixels becomes 3, the fraction being cut.
  const double k = OffsetResolution() / BaseResolution();
  const UCPoint offset(static_cast<int>((pt.x - m_lastPoint.x) * k), static_cast<int>((pt.y - m_lastPoint.y) * k));
  if (IsActive(view)) {
    if (pt == m_pressPoint || pt == m_lastPoint) return 1;
    // Until one step has gone through, a move of up to 10 pixels in both directions is taken for a
    // click with an unsteady hand. The count raised below ends this test for the rest of the drag.
    if (m_dragCount == 0 && std::abs(pt.x - m_pressPoint.x) <= 10 && std::abs(pt.y - m_pressPoint.y) <= 10) return 1;
  }
  ++m_dragCount;
  // Tail points come first here, as they do in HitTest.
  if (TailDrag(pt.x, pt.y, offset, view)) return 1;
  for (int i = 0; i < 8; ++i)
    if (m_textSet.handle[i].pressed) {
      TextHandleDrag(i, pt.x, pt.y, view);
      return 1;
    }
  for (int i = 0; i < 8; ++i)
    if (m_frameSet.handle[i].pressed) {
      FrameHandleDrag(i, pt.x, pt.y, view);
      return 1;
    }
  if (m_textSet.body.pressed) {
    // A body has no single place of its own; the pointer's position is stored so that OnRelease
    // finds it different from the saved one and knows the part was moved.
    m_textSet.body.pos = UCPointD(pt.x, pt.y);
    m_textSet.body.pressed = 2;
    MoveText(view, offset);
    // The last point moves on only after the step, so the next offset counts from here. Left at
    // the press point, each step would add the whole way again.
    m_lastPoint = pt;
    return 1;
  }
  if (m_frameSet.body.pressed) {
    m_frameSet.body.pos = UCPointD(pt.x, pt.y);
    m_frameSet.body.pressed = 2;
    MoveFrame(view, offset);
    m_lastPoint = pt;
    return 1;
  }
  QVTextLayer *text = GetTextLayer();
  if (text && m_caretStarted == 1) {
    // The 1 keeps the start of the selection and moves its end, as a press with Shift does.
    if (text->SetCaretIndex(CaretPoint(text, pt, BaseResolution()), 1, 0, 0) == 1) {
      ControlUpdateView(view, PAGEVIEW_OVERLAY);
      NotifyPropertyPalette();
    }
    m_lastPoint = pt;
    return 1;
  }
  return 0;
}

// Gives the frame's corners without the handles' gap, in the order top left, bottom left, bottom
// right, top right, and in ruler units of 9600 to the inch. At a base of 600 a handle at x 195
// with a gap of 5 gives 200 * 16 = 3200.
void CTextFrameControl::ContentCorners(UCPointD out[4]) const {
  const double g = m_frameSet.gap, k = 9600.0 / BaseResolution();
  const _HANDLEINFO *h = m_frameSet.handle;
  const UCPointD corners[4] = {{h[0].pos.x + g, h[0].pos.y + g},
                               {h[2].pos.x + g, h[2].pos.y - g},
                               {h[4].pos.x - g, h[4].pos.y - g},
                               {h[6].pos.x - g, h[6].pos.y + g}};
  for (int i = 0; i < 4; ++i)
    out[i] = UCPointD(static_cast<int>(corners[i].x * k), static_cast<int>(corners[i].y * k));
}

// One step of a frame resize: place the dragged handle, bring the other corners into line, apply
// the limits, then fit the balloon's ruler to the result and move the text along with the frame's
// centre. The order matters, since the ruler must see only limited corners.
void CTextFrameControl::FrameHandleDrag(int k, int x, int y, CPageView *view) {
  _HANDLEINFO *h = m_frameSet.handle;
  h[k].pressed = 2;
  h[k].pos = UCPointD(x, y);
  // Read at each step, so Shift can be pressed or let go during a drag. LimitFrameHandles relies
  // on the value stored here.
  m_keepAspect = KeyDown(VK_SHIFT) ? 1 : 0;
  if (m_keepAspect) {
    KeepHandleAspect(k, m_frameSet, m_frameWidth, m_frameHeight);
  } else {
    const UCPointD p = h[k].pos;
    // The handles run from the top left down the left side, along the bottom, up the right side
    // and back along the top, with the corners at even numbers. Each case hands the new x or y to
    // the corners on the same edge, so that 0 and 4 span the new rectangle. The middle handles are
    // set later, by LimitFrameHandles.
    switch (k) {
      case 0: h[2].pos.x = p.x; h[6].pos.y = p.y; break;
      case 1: h[0].pos.x = p.x; h[2].pos.x = p.x; break;
      case 2: h[0].pos.x = p.x; h[4].pos.y = p.y; break;
      case 3: h[2].pos.y = p.y; h[4].pos.y = p.y; break;
      case 4: h[2].pos.y = p.y; h[6].pos.x = p.x; break;
      case 5: h[4].pos.x = p.x; h[6].pos.x = p.x; break;
      case 6: h[0].pos.y = p.y; h[4].pos.x = p.x; break;
      default: h[0].pos.y = p.y; h[6].pos.y = p.y; break;
    }
  }
  LimitFrameHandles(k);
  QVTextFrameV4Layer *b = Balloon();
  if (!b) return;
  CPageViewRefresh batch(view);
  batch.Begin();
  // Taken before the ruler changes, since the old outline has to be redrawn as well as the new
  // one.
  const UCRect oldExtent = FrameExtent(b);
  RECT oldBody{0, 0, 0, 0};
  b->GetExtentRectWithoutTail(oldBody);
  UCPointD corners[4];
  ContentCorners(corners);
  // A raster frame is not reshaped while dragging; only its handles move, and ApplyFrameHandles
  // transforms it at the release.
  if (!b->IsUseRasterFrame()) b->TransformRuler(corners, -1, 0);
  UCRect area = Union(oldExtent, FrameExtent(b));
  // The tail handles are read again from the balloon, whose ruler has just been transformed.
  LoadTails(b);
  RECT newBody{0, 0, 0, 0};
  b->GetExtentRectWithoutTail(newBody);
  const double ko = OffsetResolution() / BaseResolution();
  // The text follows the centre of the frame, measured without the tails so that they cannot pull
  // it aside. Moving the right edge from 600 to 640 changes the sum of the sides by 40 and shifts
  // the text by 20.
  const UCPoint shift(static_cast<int>(((newBody.left + newBody.right) - (oldBody.left + oldBody.right)) / 2.0 * ko),
                      static_cast<int>(((newBody.top + newBody.bottom) - (oldBody.top + oldBody.bottom)) / 2.0 * ko));
  QVTextLayer *text = GetTextLayer();
  if (text && (shift.x || shift.y)) {
    const UCRect before = text->GetTextAreaForPage(0);
    text->OffsetOffset(shift);
    const UCRect after = text->GetTextAreaForPage(0);
    const double g = m_textSet.gap;
    // The text kept its size, so its handles are moved as a whole until handle 0 is again one gap
    // outside the text area.
    OffsetHandleSet(m_textSet, after.left - g - m_textSet.handle[0].pos.x, after.top - g - m_textSet.handle[0].pos.y);
    area = Union(area, Union(before, after));
  }
  m_lastPoint = UCPoint(x, y);
  batch.AddRect(Grown(area, static_cast<int>(5 / Scale()) + 1));
  {
    // The scope ends with the flush, so the frame is left out of this one drawing and its image
    // state is back before the overlay is updated.
    RenderStop stop(b);
    batch.Flush();
  }
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
}

// Brings the rectangle spanned by handles 0 and 4 within its limits and rewrites all eight handles
// from it. The edges that the dragged handle k does not move stay in place, except that a kept
// ratio lets a side handle widen the frame about its middle.
void CTextFrameControl::LimitFrameHandles(int k) {
  _HANDLEINFO *h = m_frameSet.handle;
  QVPageDocument *page = GetPageDocument();
  const int maxSize = page ? std::max(page->GetWidthAsPixel(), page->GetHeightAsPixel()) : 100000;
  // Two gaps plus a thirtieth of an inch: with a gap of 5 at 300 dpi that is 10 + 10 = 20 pixels.
  const int minSize = static_cast<int>(2 * m_frameSet.gap) + static_cast<int>(BaseResolution() * 10 / 300);
  double left = h[0].pos.x, top = h[0].pos.y, right = h[4].pos.x, bottom = h[4].pos.y;
  auto limit = [&](double size) { return size <= minSize ? double(minSize) : size > maxSize ? double(maxSize) : size; };
  // An edge handle moves one side and a corner two. The sides not named here are the ones to hold.
  const bool movesLeft = k <= 2, movesRight = k >= 4 && k <= 6;
  const bool movesTop = k == 0 || k == 6 || k == 7, movesBottom = k >= 2 && k <= 4;
  double width = limit(static_cast<int>(right - left)), height = limit(static_cast<int>(bottom - top));
  // Compared with the same whole number that was limited, so a fraction alone is no change: a
  // width of 410.6 within the limits keeps its position exactly.
  const bool widthChanged = width != static_cast<int>(right - left), heightChanged = height != static_cast<int>(bottom - top);
  if (m_keepAspect && m_frameWidth > 0 && m_frameHeight > 0) {
    width = limit(right - left);
    height = limit(bottom - top);
    // The ratio is the contents', as the handles were placed from it.
    const double g2 = 2 * m_frameSet.gap;
    // After limiting, the two factors can differ, and the smaller one is used for both directions.
    // For contents of 400 by 300 with a gap of 5, handles 210 wide and 310 high give 0.5 and 1, so
    // the height becomes 150 + 10 = 160.
    const double fx = (width - g2) / m_frameWidth, fy = (height - g2) / m_frameHeight;
    if (fx < fy - 1e-9) height = fx * m_frameHeight + g2;
    else if (fy < fx - 1e-9) width = fy * m_frameWidth + g2;
    // The top and bottom handles own neither the left nor the right side, so the width changes
    // equally on both.
    if (k == 3 || k == 7) {
      const double cx = (left + right) / 2;
      left = cx - width / 2;
      right = cx + width / 2;
    } else if (movesLeft) {
      left = right - width;
    } else {
      right = left + width;
    }
    // Likewise the height changes equally up and down for the left and right handles.
    if (k == 1 || k == 5) {
      const double cy = (top + bottom) / 2;
      top = cy - height / 2;
      bottom = cy + height / 2;
    } else if (movesTop) {
      top = bottom - height;
    } else {
      bottom = top + height;
    }
  } else {
    // Without a ratio only the side being dragged gives way to the limit, so a drag past the
    // opposite side does not push that side along.
    if (widthChanged) {
      if (movesLeft) left = right - width;
      else if (movesRight) right = left + width;
    }
    if (heightChanged) {
      if (movesTop) top = bottom - height;
      else if (movesBottom) bottom = top + height;
    }
  }
  const double mx = (left + right) / 2, my = (top + bottom) / 2;
  // The middle handles are derived from the corners again, in the same order as the handle
  // numbers.
  const UCPointD at[8] = {{left, top}, {left, my}, {left, bottom}, {mx, bottom}, {right, bottom}, {right, my}, {right, top}, {mx, top}};
  for (int i = 0; i < 8; ++i) h[i].pos = at[i];
}

// Rebuilds all eight handles around the dragged one so that the contents keep the ratio W to H.
// The gaps are taken off before the ratio is applied and added back after, as they do not scale.
// Without a width or height the set is left as it is.
void CTextFrameControl::KeepHandleAspect(int k, _HANDLESET &set, double W, double H) {
  _HANDLEINFO *h = set.handle;
  const double g = set.gap;
  if (W <= 0 || H <= 0) return;
  switch (k) {
    case 0: case 2: case 4: case 6: {
      // The other corner on the same vertical side: 0 with 2, and 4 with 6.
      const int sameSide = k == 0 ? 2 : k == 2 ? 0 : k == 4 ? 6 : 4;
      h[sameSide].pos.x = h[k].pos.x;
      const bool leftSide = k == 0 || k == 2;
      // The width has a sign. It turns negative when the corner is dragged across the opposite
      // side, and TextHandleDrag depends on that to refuse the step.
      const double width = leftSide ? h[4].pos.x - h[k].pos.x : h[k].pos.x - h[0].pos.x;
      // The height follows from the width alone, whatever the pointer's y. For 400 by 300 with a
      // gap of 5, handles 490 apart give 480 * 300 / 400 + 10 = 370.
      const double height = (width - 2 * g) * H / W + 2 * g;
      double left = leftSide ? h[k].pos.x : h[0].pos.x, right = leftSide ? h[4].pos.x : h[k].pos.x;
      double top = h[0].pos.y, bottom = h[2].pos.y;
      // A top corner keeps the bottom edge and a bottom corner the top edge.
      if (k == 0 || k == 6) {
        bottom = k == 0 ? h[2].pos.y : h[4].pos.y;
        top = bottom - height;
      } else {
        top = k == 2 ? h[0].pos.y : h[6].pos.y;
        bottom = top + height;
      }
      const double mx = (left + right) / 2, my = (top + bottom) / 2;
      const UCPointD at[8] = {{left, top}, {left, my}, {left, bottom}, {mx, bottom}, {right, bottom}, {right, my}, {right, top}, {mx, top}};
      for (int i = 0; i < 8; ++i) h[i].pos = at[i];
      break;
    }
    case 1: case 5: {
      double left = k == 1 ? h[1].pos.x : h[1].pos.x, right = k == 5 ? h[5].pos.x : h[5].pos.x;
      const double width = right - left;
      const double height = (width - 2 * g) * H / W + 2 * g;
      // The pointer may have carried the dragged handle up or down, so the middle is taken from
      // the handle opposite, which did not move.
      const double cy = k == 1 ? h[5].pos.y : h[1].pos.y;
      const double top = cy - height / 2, bottom = cy + height / 2, mx = (left + right) / 2;
      const UCPointD at[8] = {{left, top}, {left, cy}, {left, bottom}, {mx, bottom}, {right, bottom}, {right, cy}, {right, top}, {mx, top}};
      for (int i = 0; i < 8; ++i) h[i].pos = at[i];
      break;
    }
    default: {
      const double top = h[7].pos.y, bottom = h[3].pos.y;
      const double height = bottom - top;
      // For the top and bottom handles the height leads and the width follows from it, spread
      // evenly about the opposite handle.
      const double width = (height - 2 * g) * W / H + 2 * g;
      const double cx = k == 3 ? h[7].pos.x : h[3].pos.x;
      const double left = cx - width / 2, right = cx + width / 2, my = (top + bottom) / 2;
      const UCPointD at[8] = {{left, top}, {left, my}, {left, bottom}, {cx, bottom}, {right, bottom}, {right, my}, {right, top}, {cx, top}};
      for (int i = 0; i < 8; ++i) h[i].pos = at[i];
      break;
    }
  }
}

// One step of a text resize. The handles only yield a factor; the text is resized by it, moved so
// that the point opposite the dragged handle stays, and then measured, and the handles are placed
// from that measurement.
void CTextFrameControl::TextHandleDrag(int k, int x, int y, CPageView *view) {
  QVTextLayer *text = GetTextLayer();
  _HANDLEINFO *h = m_textSet.handle;
  h[k].pressed = 2;
  h[k].pos = UCPointD(x, y);
  // Handles face each other four apart: 0 and 4, 5 and 1.
  const int opposite = (k + 4) % 8;
  // Copied before KeepHandleAspect, which rewrites all eight positions.
  const UCPointD anchor = h[opposite].pos;
  KeepHandleAspect(k, m_textSet, m_textWidth, m_textHeight);
  const double g = m_textSet.gap;
  double s = 0;
  // The factor is relative to the size after the last step, without the gaps. With a text 100
  // wide, a gap of 5 and handles 160 apart it is 150 / 100 = 1.5.
  if (k == 1 || k == 5)
    s = (h[5].pos.x - h[1].pos.x - 2 * g) / m_textWidth;
  else if (k == 3 || k == 7)
    s = (h[3].pos.y - h[7].pos.y - 2 * g) / m_textHeight;
  else
    s = (h[2].pos.y - h[0].pos.y - 2 * g) / m_textHeight;
  // Crossed handles or a text without size give no factor: the step is left out.
  if (!text || !std::isfinite(s) || s <= 0) {
    m_lastPoint = UCPoint(x, y);
    return;
  }
  QVTextFrameV4Layer *b = Balloon();
  const UCRect oldArea = text->GetTextAreaForPage(0);
  const UCRect oldExtent = FrameExtent(b);
  int resized = 0;
  // The setting holds for the resize alone and is undone on both ways out; an exception still
  // reaches the caller.
  text->SetDisableEdge(1);
  try {
    resized = text->ResizeText(s, b ? 1 : 0);
  } catch (...) {
    text->SetDisableEdge(0);
    throw;
  }
  text->SetDisableEdge(0);
  NotifyPropertyPalette();
  // The resized text need not keep the anchored corner, so the place where the opposite handle
  // would now be is compared with the anchor and the text is moved by the difference. A text that
  // centres itself is not moved.
  if (resized == 1 && text->IsCentering() == 0) {
    const UCRect a = text->GetTextAreaForPage(0);
    const double l = a.left - g, t = a.top - g, r = a.right + g, bo = a.bottom + g;
    const double mx = (l + r) / 2, my = (t + bo) / 2;
    const UCPointD role[8] = {{l, t}, {l, my}, {l, bo}, {mx, bo}, {r, bo}, {r, my}, {r, t}, {mx, t}};
    // Offsets are given in the text layer's own offset resolution where it has one, which may
    // differ from the balloon's.
    const double kr = LayerOffsetResolution(text, OffsetResolution()) / BaseResolution();
    text->OffsetOffset(UCPoint(static_cast<int>((anchor.x - role[opposite].x) * kr),
                               static_cast<int>((anchor.y - role[opposite].y) * kr)));
  }
  const UCRect area = text->GetTextAreaForPage(0);
  // The handles follow the text as measured, not the pointer, and the sizes stored next are the
  // base for the factor of the next step.
  SetHandleRect(UCRectD(area.left, area.top, area.right, area.bottom), m_textSet, 0);
  m_textWidth = area.Width();
  m_textHeight = area.Height();
  m_lastPoint = UCPoint(x, y);
  UCRect refresh = Union(oldArea, area);
  // Under auto-fit the frame may have changed with the text, so its extent before and after is
  // redrawn too and its handles are read again.
  if (m_autoFit == 1 && b) {
    refresh = Union(refresh, oldExtent);
    RefreshFrameHandles();
    refresh = Union(refresh, FrameExtent(b));
  } else if (resized != 1) {
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    return;
  }
  CPageViewRefresh batch(view);
  batch.Begin();
  batch.AddRect(Grown(refresh, static_cast<int>(2 * g) + 1));
  batch.Flush();
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
}

// ---- moving

void CTextFrameControl::MoveText(CPageView *view, const UCPoint &o) {
  // The offset arrives in layer units and was cut to whole ones. Converting it back moves the
  // handles exactly as far as the layer goes: 3 units at 300 are 6 pixels at 600.
  const double k = BaseResolution() / OffsetResolution();
  const double px = o.x * k, py = o.y * k;
  OffsetHandleSet(m_textSet, px, py);
  QVTextLayer *text = GetTextLayer();
  if (!text) return;
  CPageViewRefresh batch(view);
  batch.Begin();
  QVTextFrameV4Layer *b = Balloon();
  // A fitted frame cannot be left behind by its text, so the whole balloon is moved, with its
  // frame handles and its tail points.
  if (m_autoFit == 1 && b) {
    OffsetHandleSet(m_frameSet, px, py);
    for (int t = 0; t < m_tails.GetSize(); ++t)
      for (_HANDLEINFO &p : m_tails[t].point) p.pos = UCPointD(p.pos.x + px, p.pos.y + py);
    batch.AddRect(FrameExtent(b));
    b->OffsetOffset(o);
    batch.AddRect(FrameExtent(b));
  } else {
    const int grow = static_cast<int>(2 * m_textSet.gap) + 1;
    batch.AddRect(Grown(text->GetTextAreaForPage(1), grow));
    // The area is added both before and after this move, so the old place is cleared and the new
    // one drawn.
    text->OffsetOffset(o);
    batch.AddRect(Grown(text->GetTextAreaForPage(1), grow));
  }
  batch.Flush();
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
}

// Moves the balloon and, unless Shift holds it back, its text. Both the mouse drag and the arrow
// keys come through here, with the offset in layer units.
void CTextFrameControl::MoveFrame(CPageView *view, const UCPoint &o) {
  const double k = BaseResolution() / OffsetResolution();
  const double px = o.x * k, py = o.y * k;
  OffsetHandleSet(m_frameSet, px, py);
  for (int t = 0; t < m_tails.GetSize(); ++t)
    for (_HANDLEINFO &p : m_tails[t].point) p.pos = UCPointD(p.pos.x + px, p.pos.y + py);
  QVTextFrameV4Layer *b = Balloon();
  if (!b) return;
  const bool shift = KeyDown(VK_SHIFT);
  QVTextLayer *text = GetTextLayer();
  CPageViewRefresh batch(view);
  batch.Begin();
  UCRect area = FrameExtent(b);
  // Taken before the move, since the text goes with the balloon and its old place must be redrawn
  // too.
  if (!shift && text) area = Union(area, text->GetTextAreaForPage(1));
  b->OffsetOffset(o);
  area = Union(area, FrameExtent(b));
  if (!shift && text) area = Union(area, text->GetTextAreaForPage(1));
  // The balloon has just carried its text along, so an equal move the other way puts the text back
  // where it was. Its handles are then left alone; otherwise they move with the frame. A balloon
  // that fits its text ignores Shift here.
  if (shift && b->IsUseFit() == 0 && text)
    text->OffsetOffset(UCPoint(-o.x, -o.y));
  else
    OffsetHandleSet(m_textSet, px, py);
  batch.AddRect(Grown(area, static_cast<int>(5 / Scale()) + 1));
  // Folders around the balloon are switched to editing before the flush, so that the drawing
  // already sees them so.
  SetUpperFoldersEdit(b, 0, view);
  batch.Flush();
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
}

// Writes the final handle rectangle into the balloon and reads the handles back from it. With
// refreshOnly 1 the balloon is already in place, as after a move, and only the handles are read.
void CTextFrameControl::ApplyFrameHandles(int refreshOnly) {
  QVTextFrameV4Layer *b = Balloon();
  if (!b) return;
  if (refreshOnly != 1) {
    UCPointD corners[4];
    ContentCorners(corners);
    UCWaitCursor wait;
    // The one place in this code where a raster frame is reshaped; drags leave it untouched until
    // then.
    if (b->IsUseRasterFrame())
      b->TransformRasterFrame(corners);
    else
      b->TransformRulerFix(corners, -1, 0);
  }
  RefreshFrameHandles();
}

// ---- release

int CTextFrameControl::OnRelease(const UCPoint &pt, CPageView *view) {
  m_caretStarted = 0;
  if (!IsActive(view)) return 0;
  // Two results are kept apart: something means that a part was held, changed that it really
  // moved. The other flags choose which commit and which undo record follow.
  int something = 0, changed = 0, shapeChanged = 0, textChanged = 0, tailsChanged = 0, frameMoved = 0;
  QVTextLayer *text = GetTextLayer();
  QVTextFrameV4Layer *b = Balloon();
  // Noted now, because the pressed flags are cleared below and the test at the end needs to know
  // that a body was clicked.
  const bool bodyPressed = m_textSet.body.pressed || m_frameSet.body.pressed;
  for (_HANDLEINFO &h : m_textSet.handle) {
    if (!h.pressed) continue;
    h.pressed = 0;
    something = 1;
    // The text bitmap is rebuilt, and the frame fitted to it, only after a real move.
    if (h.pos != h.saved) {
      changed = 1;
      if (text) text->RefreshTextBitmap();
      if (m_autoFit == 1 && b) {
        b->FitWork(0, 1, 1);
        RefreshFrameHandles();
      }
      textChanged = 1;
    }
  }
  for (_HANDLEINFO &h : m_frameSet.handle) {
    if (!h.pressed) continue;
    h.pressed = 0;
    something = 1;
    if (h.pos != h.saved) changed = 1;
    // Set even when the handle did not move, so a click on a frame handle also goes through
    // ApplyFrameHandles and into the history.
    shapeChanged = 1;
  }
  ReleaseTails(pt.x, pt.y, something, changed, shapeChanged, tailsChanged);
  if (m_textSet.body.pressed) {
    m_textSet.body.pressed = 0;
    something = 1;
    if (m_textSet.body.pos != m_textSet.body.saved) textChanged = changed = 1;
  }
  if (m_frameSet.body.pressed) {
    m_frameSet.body.pressed = 0;
    something = 1;
    if (m_frameSet.body.pos != m_frameSet.body.saved) frameMoved = changed = 1;
  }
  if (b) {
    if (textChanged) SetEdited(1);
    // One commit at most is made, with tails ahead of the frame's shape and the shape ahead of a
    // plain move.
    if (tailsChanged) {
      CommitTails();
      SetEdited(1);
    } else if (shapeChanged) {
      ApplyFrameHandles(0);
      SetEdited(1);
    } else if (frameMoved) {
      ApplyFrameHandles(1);
      SetEdited(1);
    }
  }
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CDoManager *history = handler ? handler->GetDoManager() : nullptr;
  if (b) {
    if (m_pendingFrameUndo && (shapeChanged || frameMoved || textChanged) && history) {
      // The state after the edit must be saved before the record is handed over. The history then
      // holds it, so the pointer is dropped and OpenFrameUndo starts the next one.
      m_pendingFrameUndo->SaveAfter();
      if (shapeChanged) m_pendingFrameUndo->SetNameById(5256);
      history->AddItem(m_pendingFrameUndo);
      m_pendingFrameUndo = nullptr;
    }
    // Opened at each release of a balloon, changed or not, so that the next edit's record begins
    // from the present state.
    OpenFrameUndo();
    b->PushModify();
  }
  if (text) {
    // A balloon's record holds its text and the text's place, so a balloon's edit is one step.
    if (m_pendingTextUndo && textChanged && !b && history) {
      m_pendingTextUndo->SaveAfter(text);
      m_pendingTextUndo->SetOwnerWord(1);
      history->AddItem(m_pendingTextUndo);
      m_pendingTextUndo = nullptr;
    }
    if (m_pendingTextUndo || !b) OpenTextUndo();
    text->PushModify();
    if (b) b->PushModify();
  }
  int closedFolderCurrent = 0;
  QVLayer *own = b ? static_cast<QVLayer *>(b) : text;
  QVPageDocument *page = GetPageDocument();
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (own && layers && view) {
    QVLayer *target = view->GetTargetLayer();
    QVFolderLayer *closed = nullptr;
    // Goes up from the edited layer to the view's target layer, without touching the target
    // itself, and takes folders out of editing again. A folder that can show a preview gets a new
    // one, which counts as a change so that the views redraw.
    for (QVLayer *up = layers->GetUpperIndentLayer(own); up && up != target; up = layers->GetUpperIndentLayer(up)) {
      auto *folder = dynamic_cast<QVFolderLayer *>(up);
      if (!folder) continue;
      if (folder->IsEdit() == 1) {
        folder->SetEdit(0);
        if (folder->CanUsePreview(nullptr, 0) == 1) {
          folder->RefreshPreview(0);
          changed = something = 1;
        }
      }
      // Each closed folder replaces the one before, so the outermost one below the target remains.
      if (folder->IsOpen() == 0) closed = folder;
    }
    if (closed) {
      // The edited layer lies inside a closed folder, so that folder becomes the current layer in
      // its place.
      layers->SetCurrentLayer(closed, 0, 0);
      layers->RefreshLowerStatus(closed);
      if (handler) handler->BackupLayer(closed, 1);
      closedFolderCurrent = 1;
    }
  }
  if (changed || something) {
    int flags = closedFolderCurrent ? 0xF2 : 0xFA;
    // A change clears the bit 0x02, so 0xFA becomes 0xF8 and 0xF2 becomes 0xF0.
    if (changed) flags &= ~0x02;
    const int code = (changed ? 0x20000 : 0) | (something ? PAGEVIEW_OVERLAY : 0);
    if (handler) handler->UpdateAllViews(flags, code, nullptr);
    else ControlUpdateView(view, code);
    // Holding a part is enough to mark the control as edited, even if it never moved.
    SetEdited(1);
  }
  const int result = something || changed ? 1 : 0;
  // With the text tool a click that moved nothing goes into the balloon's text, so that what is typed
  // next is its words; the editing binds the control anew, so this comes last.
  if (bodyPressed && !changed && b && text && text->IsEditing() != 1) {
    CBaseApp *app = GetApp();
    CToolManager *tools = app ? app->GetToolManager() : nullptr;
    if (auto *textTool = dynamic_cast<CTextTool *>(tools ? tools->GetCurrentTool() : nullptr))
      if (app->GetModalDepth() == 0) {
        textTool->OpenForEditing(view, b);
        // Noted after the opening, so that the second press of a double click within 1000 ms is
        // not taken for a line selection.
        NoteOpenedByClick();
      }
  }
  return result;
}

// ---- keys

int CTextFrameControl::OnKey(unsigned key, int down, CPageView *view) {
  if (!IsActive(view)) return 0;
  if (down == 1) {
    const UCPoint step = CPageView::GetArrowKeyMoveOffset(view, static_cast<int>(key), KeyDown(VK_SHIFT),
                                                          KeyDown(VK_CONTROL), KeyDown(VK_MENU));
    const double k = OffsetResolution() / BaseResolution();
    // The same conversion as in OnDrag, since both end in MoveFrame or MoveText, which expect
    // layer units.
    const UCPoint o(static_cast<int>(step.x * k), static_cast<int>(step.y * k));
    // The text moves alone only when the frame's body is disabled, as with a bare text or an
    // invisible frame.
    if (m_frameSet.body.enabled)
      MoveFrame(view, o);
    else if (m_textSet.body.enabled)
      MoveText(view, o);
    return 1;
  }
  // The key downs have already moved the balloon, so the handles are only read back from it.
  if (m_frameSet.body.enabled) ApplyFrameHandles(1);
  QVTextFrameV4Layer *b = Balloon();
  QVPageDocument *page = GetPageDocument();
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  // Folders that show a preview were put into editing by the moves and leave it again here, all
  // the way up.
  if (b && layers)
    for (QVLayer *up = layers->GetUpperIndentLayer(b); up; up = layers->GetUpperIndentLayer(up))
      if (auto *folder = dynamic_cast<QVFolderLayer *>(up); folder && folder->IsUsePreview() == 1) folder->SetEdit(0);
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  CDoManager *history = handler ? handler->GetDoManager() : nullptr;
  QVTextLayer *text = GetTextLayer();
  // The record was opened before the first key down, so one step takes back the whole run of
  // repeats. A new one is opened at once for the next run.
  if (m_pendingFrameUndo && history) {
    m_pendingFrameUndo->SaveAfter();
    history->AddItem(m_pendingFrameUndo);
    m_pendingFrameUndo = nullptr;
    OpenFrameUndo();
    if (b) b->PushModify();
  }
  if (m_pendingTextUndo && history && text) {
    // A balloon's record already covers its text, so the separate text record is used only when
    // there is no balloon.
    if (!b) {
      m_pendingTextUndo->SaveAfter(text);
      m_pendingTextUndo->SetOwnerWord(1);
      history->AddItem(m_pendingTextUndo);
      m_pendingTextUndo = nullptr;
      OpenTextUndo();
    }
    text->PushModify();
    if (b) b->PushModify();
  }
  if (handler) handler->UpdateAllViews(0xFE, 0x30000, nullptr);
  else ControlUpdateView(view, 0x30000);
  return 1;
}

// ---- cursor

int CTextFrameControl::OnHover(const UCPoint &pt, int, CResourceID *cursor, CPageView *view) {
  QVTextLayer *text = GetTextLayer();
  if (!IsActive(view) || m_mode == 2 || m_mode == 3) return 0;
  // While Space is held the control offers no cursor, unless the text is being edited.
  if (SpaceHeld() && !(text && text->IsEditing() == 1)) return 0;
  CResourceID cursors[8];
  // The arrows depend on how the view is turned and mirrored, as the handles are seen through it.
  SetResizeCursors(cursors, view->GetRotate(), view->GetReverseH(), view->GetReverseV());
  const double half = 5 / Scale();
  auto set = [cursor](const CResourceID &id) {
    if (cursor) *cursor = id;
    return 1;
  };
  const _HANDLESET *sets[2] = {&m_textSet, &m_frameSet};
  for (const _HANDLESET *s : sets) {
    // Held handles are looked for before those under the pointer, so the cursor does not change
    // when a drag runs ahead of its handle or across another.
    for (int i = 7; i >= 0; --i)
      if (s->handle[i].enabled && s->handle[i].visible && s->handle[i].pressed) return set(cursors[i]);
    for (int i = 7; i >= 0; --i)
      if (s->handle[i].enabled && s->handle[i].visible && InSquare(s->handle[i].pos, pt.x, pt.y, half))
        return set(cursors[i]);
  }
  // A press with Alt is refused by OnPress, so tail points and bodies merely under the pointer
  // show no cursor then.
  const bool alt = KeyDown(VK_MENU);
  for (int t = 0; t < m_tails.GetSize(); ++t)
    for (int j = m_tails[t].count - 1; j >= 0; --j)
      if (m_tails[t].point[j].pressed) return set(CResourceID(QVCURSOR_FILTER_LINE, 1));
  if (!alt)
    for (int t = 0; t < m_tails.GetSize(); ++t)
      for (int j = m_tails[t].count - 1; j >= 0; --j)
        if (InSquare(m_tails[t].point[j].pos, pt.x, pt.y, half)) return set(CResourceID(QVCURSOR_FILTER_LINE, 1));
  if (m_textSet.body.enabled && text) {
    const int textCursor = text->GetText().IsVertical() ? kCursorTextVertical : kCursorTextHorizontal;
    // While a selection is being dragged the caret cursor stays, even outside the text's area.
    if (m_caretStarted == 1) return set(CResourceID(textCursor, 1));
    if (m_textSet.body.pressed) return set(CResourceID(kCursorTextMove, 1));
    if (!alt && PointInHandleSet(m_textSet, pt.x, pt.y, static_cast<int>(10 / Scale()))) {
      // In a text taking input, SetCaretIndex decides between the caret and the move cursor. Its
      // last argument is 1 here, unlike on press and drag, and only its answer is used.
      if (text->IsInputting() == 1 && text->GetTextAttribute() == 0)
        return set(CResourceID(text->SetCaretIndex(CaretPoint(text, pt, BaseResolution()), 0, 0, 1) == 1 ? textCursor : kCursorTextMove, 1));
      // The same pixel search as in HitTest, so between the letters the cursor is that of the
      // frame, which a press there would grab.
      if (!m_frame.Peek() || PixelNear(text, pt.x, pt.y, static_cast<int>(1 / Scale() + 1)))
        return set(CResourceID(kCursorTextMove, 1));
    }
  }
  if (m_frameSet.body.enabled &&
      (m_frameSet.body.pressed || (!alt && PointInHandleSet(m_frameSet, pt.x, pt.y, static_cast<int>(5 / Scale())))))
    return set(CResourceID(QVCURSOR_HANDLE, 1));
  return 0;
}
