/*
 * Draws and edits rulers through a move handle, a knob and a ring. UpdateHandles places the
 * handles in page pixels, while rulers keep their points in ruler units, so edits are converted
 * with the resolution of each ruler's layer. OnPress picks a handle, notes the start values and
 * opens an undo group; OnDrag hands the pointer to DragKnob, DragRing or DragMove, which change
 * the rulers at once; OnRelease refreshes boxes and images and files the group. Drag and release
 * rely on the state the press left behind.
 */
#include "app/canvas/rulercontrol.h"

#include <cmath>
#include <cstdio>

#include "app/canvas/controlviews.h"
#include "app/controls/resourceid.h"
#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/domanager.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ulgeometry.h"
#include "common/geometry/ulnumber.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvblendrenderer.h"
#include "core/render/qvpixelblender.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180;
// Length of the knob's arm in screen pixels; KnobAt divides it by the view scale, so the arm looks
// equally long at any zoom.
constexpr int kKnobArm = 40;
// Indexed by handle number, so the order must follow HANDLE_MOVE, HANDLE_KNOB, HANDLE_RING.
constexpr int32_t kCursors[3] = {239, 480, 995};

// The display pixel's colour exclusive-or'ed with the complement of the drawing colour, with the
// drawing colour's alpha, so that the handles show on any content.
class SrcInvertBlender : public QVPixelBlender {
 public:
  uint32_t GetColor(const unsigned char *source, const unsigned char *, uint32_t colour) override {
    // Bytes 0 and 2 change places to line up with the layout of the drawing colour. With colour
    // 0x00FF00 a white pixel gives 0x00FF00 and a black one 0xFF00FF.
    const uint32_t under = uint32_t(source[2]) | uint32_t(source[1]) << 8 | uint32_t(source[0]) << 16;
    return (colour & 0xFF000000u) | ((under ^ ~colour) & 0x00FFFFFFu);
  }
};

struct Shared {
  UCPointD grab;
  SrcInvertBlender invert;
  // The order matters to the renderer: 0 is the idle move handle, 1 the idle knob, 2 either of
  // them when busy, 3 the ring and 4 the ring under the pointer.
  UCBitmap pictures[5];  // 868, 871, 870, 1736, 1737
  int loaded = 0;
};

Shared &shared() {
  static Shared s;
  return s;
}

void loadPictures() {
  Shared &s = shared();
  if (s.loaded) return;
  // Set before the loading and whatever its outcome, so a picture that fails is not tried again
  // for each new control; copyCentred skips pictures that are not valid.
  s.loaded = 1;
  static const int ids[5] = {868, 871, 870, 1736, 1737};
  for (int i = 0; i < 5; ++i) {
    const CResourceID id(ids[i], 1);
    s.pictures[i].LoadImageA(static_cast<UINT>(id.GetID()), id.GetModuleHandle(), 1);
  }
}

int keyDown(int key) { return ulGetKeyState(key) == 1; }

// Screen pixels per page pixel. The answer is above zero even without a view, because callers
// divide screen lengths by it.
double scaleOf(CPageView *view) {
  const double s = view ? view->GetScale() : 1.0;
  return s > 0 ? s : 1.0;
}

UCPoint windowPoint(CPageView *view, const UCPointD &page) {
  UCPointD w;
  view->PageToWindowPointD(w, page.x, page.y);
  return UCPoint(ulDouble2Int(w.x), ulDouble2Int(w.y));
}

// The square of half size half around the point holds the position: left and top inclusive.
bool inSquare(const UCPointD &pos, const UCPointD &pt, double half) {
  return pos.x >= pt.x - half && pos.x < pt.x + half && pos.y >= pt.y - half && pos.y < pt.y + half;
}

// Resolution is in pixels per inch and a ruler unit is 1/9600 inch: at 600, 16 units make one page
// pixel.
UCPointD toPage(const UCPointD &ruler, double resolution) {
  return UCPointD(ruler.x * resolution / 9600, ruler.y * resolution / 9600);
}
UCPointD toRuler(const UCPointD &page, double resolution) {
  return UCPointD(page.x * 9600 / resolution, page.y * 9600 / resolution);
}

// Passing sizeOf places the picture as if it had that other picture's size, so swapping pictures
// of different sizes keeps the same top left corner. An invalid sizeOf falls back to the picture's
// own size.
void copyCentred(QVBitmap &overlay, UCBitmap &picture, const UCPoint &at, int alpha, const UCBitmap *sizeOf = nullptr) {
  if (!picture.IsValid()) return;
  const UCBitmap &measure = sizeOf && sizeOf->IsValid() ? *sizeOf : picture;
  overlay.Copy(picture, at.x - measure.GetWidth() / 2, at.y - measure.GetHeight() / 2, alpha);
}

}  // namespace

// Tries the page's base resolution, then that of the layer's own ruler, then 600. The result is
// above zero in each case, which toRuler needs for its division.
double RulerControlResolution(const QVLayer *layer) {
  const QVPageInfo *info = layer ? layer->GetPageInfo() : nullptr;
  const double r = info ? info->GetBaseResolution() : 0;
  if (r > 0) return r;
  const QVRulerFunction *f = layer ? dynamic_cast<const QVRulerFunction *>(layer) : nullptr;
  return f && f->GetRuler() && f->GetRuler()->GetPageResolution() > 0 ? f->GetRuler()->GetPageResolution() : 600;
}

QVRulerFunction *RulerControlFunction(QVLayer *layer) {
  return layer && layer->IsRulerFunction() ? dynamic_cast<QVRulerFunction *>(layer) : nullptr;
}

int RulerControlLayerFree(CPageView *view, QVLayer *layer) {
  if (!layer || !layer->IsEssentialVisibility() || layer->IsEssentialLocked()) return 0;
  // A layer whose rulers belong to no folder is free at this point; otherwise a null view means no
  // layer array and the answer 0.
  if (layer->IsRulerInLayer() != 1) return 1;
  QVLayerArray *layers = view ? view->GetLayerArray() : nullptr;
  return layers && layers->IsUpperSelected(layer) == 1;
}

// ---- CRulerControl

CRulerControl::CRulerControl(QVPageDocument *page) : CBitmapControl(page) { loadPictures(); }

// The control owns the undo group from OnPress until FileUndo takes it, so a gesture that is never
// released is dropped here.
CRulerControl::~CRulerControl() {
  delete m_pending;
  m_pending = nullptr;
}

void CRulerControl::Destroy() {
  CBitmapControl::Destroy();
  delete m_pending;
  m_pending = nullptr;
}

const UCPointD &CRulerControl::GetGrabOffset() { return shared().grab; }
QVPixelBlender *CRulerControl::GetInvertBlender() { return &shared().invert; }

void CRulerControl::ResetShared() {
  Shared &s = shared();
  s.grab = UCPointD();
  for (UCBitmap &b : s.pictures) b.Destroy();
  s.loaded = 0;
}

// Copies the pointers, not the rulers: the control must be given a new list before a listed ruler
// or layer is deleted.
void CRulerControl::SetRulers(CPageView *view, const UCTArray<_ARRAYITEM> &items) {
  m_items.SetSize(0);
  for (int i = 0; i < items.GetSize(); ++i) m_items.Add(items[i]);
  UpdateHandles(view);
}

// Looser than RulerControlLayerFree, since folder selection is not checked. One free layer makes
// the control active, and an edit then reaches each listed ruler that passes this test.
int CRulerControl::Qualifies(const _ARRAYITEM &item) const {
  return item.layer && item.layer->IsEssentialVisibility() && !item.layer->IsEssentialLocked();
}

// Angles run counter-clockwise while page y grows downwards, hence the minus. At scale 2 the arm
// is 20 page pixels, so 90 degrees puts the knob 20 above the centre. Reads the move handle, which
// must already be in place.
UCPointD CRulerControl::KnobAt(double degrees, CPageView *view) const {
  const double arm = kKnobArm / scaleOf(view), a = degrees * kRad;
  const UCPointD &c = m_handles[HANDLE_MOVE].pos;
  return UCPointD(c.x + std::cos(a) * arm, c.y - std::sin(a) * arm);
}

// Derives the common centre and angle from the rulers. A single ruler gives its own; several share
// a centre and angle only if they agree, and otherwise get the middle of their joint box and angle
// 0. With no rulers the old centre and angle stay.
void CRulerControl::UpdateHandles(CPageView *view) {
  const int n = m_items.GetSize();
  if (n == 1) {
    QVRulerObject *r = m_items[0].ruler;
    UCPointD c;
    if (r->IsInitHandle()) {
      c = r->GetHandlePos();
    } else {
      c = r->GetRotatePoint();
      // Stores the computed point in the ruler but leaves its init flag clear, so the centre is
      // worked out afresh next time rather than treated as one the user placed.
      r->SetHandlePos(c);
    }
    m_handles[HANDLE_MOVE].pos = m_handles[HANDLE_RING].pos = toPage(c, RulerControlResolution(m_items[0].layer));
    m_angle = r->GetHandleAngle();
  } else if (n >= 2) {
    // When the first ruler does not qualify, both agreement flags start at 0, so the centre comes
    // from the box and the angle is 0 even if the others agree.
    const int firstQualifies = Qualifies(m_items[0]);
    UCRectD box;
    int any = 0, sameCentre = firstQualifies, angleKept = firstQualifies;
    UCPointD centre;
    const double firstAngle = m_items[0].ruler->GetHandleAngle();
    for (int i = 0; i < n; ++i) {
      const _ARRAYITEM &it = m_items[i];
      if (!Qualifies(it)) continue;
      const double res = RulerControlResolution(it.layer);
      const UCRectD b = it.ruler->GetBoundingBox();
      // Boxes are brought to page pixels before they are joined, because the layers may differ in
      // resolution.
      const UCRectD page(b.left * res / 9600, b.top * res / 9600, b.right * res / 9600, b.bottom * res / 9600);
      if (!any) box = page;
      else box = UCRectD(std::min(box.left, page.left), std::min(box.top, page.top), std::max(box.right, page.right),
                         std::max(box.bottom, page.bottom));
      if (it.ruler->GetHandleAngle() != firstAngle) angleKept = 0;
      const UCPointD handle = toPage(it.ruler->GetHandlePos(), res);
      // A shared centre needs every qualifying ruler to have a placed centre and a ruler function
      // layer, and the positions to be exactly equal. The first one seen only sets the value to
      // compare with.
      if (!it.ruler->IsInitHandle() || !RulerControlFunction(it.layer)) sameCentre = 0;
      else if (any && !(handle == centre)) sameCentre = 0;
      if (!any) centre = handle;
      any = 1;
    }
    // With no qualifying ruler the handles, their sizes and the angle stay as they were.
    if (!any) return;
    m_angle = angleKept ? firstAngle : 0;
    const UCPointD c = sameCentre ? centre : UCPointD((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    m_handles[HANDLE_MOVE].pos = m_handles[HANDLE_RING].pos = c;
  }
  m_handles[HANDLE_MOVE].size = 5;
  m_handles[HANDLE_KNOB].size = 5;
  m_handles[HANDLE_RING].size = 10;
  m_zoomPercent = 100;
  // Must come last, as KnobAt works from the move handle's position and the final angle.
  m_handles[HANDLE_KNOB].pos = KnobAt(m_angle, view);
}

// Compares ruler pointers in list order, so the same rulers in another order count as different.
int CRulerControl::IsSameRulers(const CRulerControl &other) const {
  if (m_items.GetSize() != other.m_items.GetSize()) return 0;
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i].ruler != other.m_items[i].ruler) return 0;
  return 1;
}

// Takes over position and half size only; press and hover states and the angle remain this
// control's own.
void CRulerControl::CopyHandles(const CRulerControl &from) {
  for (int i = 0; i < 3; ++i) {
    m_handles[i].pos = from.m_handles[i].pos;
    m_handles[i].size = from.m_handles[i].size;
  }
}

int CRulerControl::IsActive(CPageView *view) {
  if (!view || !view->GetPageDocument() || !view->IsShowRulerControl() || !view->IsRulerControlEnabled()) return 0;
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (RulerControlLayerFree(view, m_items[i].layer)) return 1;
  return 0;
}

int CRulerControl::HitHandle(int i, const UCPoint &pt, CPageView *view, int atLeastHalf) const {
  double half = m_handles[i].size / scaleOf(view);
  // Far zoomed in, the square shrinks below a page pixel: size 5 at scale 20 gives 0.25, which
  // whole-numbered points would mostly miss. A half of 0.5 leaves exactly one such point inside.
  if (atLeastHalf && half < 0.5) half = 0.5;
  return inSquare(m_handles[i].pos, UCPointD(pt.x, pt.y), half);
}

// Handles are tried in index order. Move and ring share a centre, so the smaller move square wins
// inside and the ring gets the band around it. A pressed or dragged handle keeps the claim
// wherever the pointer is.
int CRulerControl::OnHover(const UCPoint &pt, int busy, CResourceID *cursor, CPageView *view) {
  if (!IsActive(view)) return 0;
  for (int i = 0; i < 3; ++i) {
    Handle &h = m_handles[i];
    bool claim = h.state == STATE_PRESSED || h.state == STATE_DRAGGED;
    if (!claim) {
      if (!HitHandle(i, pt, view, 0)) {
        if (!busy && h.state == STATE_HOVER) {
          h.state = STATE_IDLE;
          ControlUpdateView(view, PAGEVIEW_OVERLAY);
        }
        continue;
      }
      // During another gesture nothing new lights up, but the loop goes on, since a later handle
      // may be the one held.
      if (busy) continue;
      if (h.state == STATE_IDLE) {
        h.state = STATE_HOVER;
        // The loop returns at the first claim and would not reach later handles, so their hover is
        // cleared here to keep a single one lit.
        for (int k = 0; k < 3; ++k)
          if (k != i && m_handles[k].state == STATE_HOVER) m_handles[k].state = STATE_IDLE;
        ControlUpdateView(view, PAGEVIEW_OVERLAY);
      }
      claim = true;
    }
    if (cursor) *cursor = CResourceID(kCursors[i], 1);
    return 1;
  }
  return 0;
}

int CRulerControl::OnPress(const UCPoint &pt, CPageView *view) {
  // Reset ahead of the tests, so that a press that hits nothing leaves no modes from an earlier
  // gesture.
  for (Handle &h : m_handles) h.state = STATE_IDLE;
  m_zoomFactor = 1.0;
  m_axisLock = 0;
  m_lockedLine = -1;
  m_snapping = 0;
  m_zooming = 0;
  if (!IsActive(view)) return 0;
  int hit = -1;
  for (int i = 0; i < 3 && hit < 0; ++i)
    if (HitHandle(i, pt, view, 1)) hit = i;
  if (hit < 0) return 0;
  m_handles[hit].state = STATE_PRESSED;
  delete m_pending;
  m_pending = nullptr;
  CPageDocHandler *handler = view->GetDocHandler();
  m_pending = new CDoItemMulti(handler);
  m_pending->SetNameById(hit == HANDLE_MOVE ? 5304 : 5305);
  if (QVLayerArray *layers = view->GetLayerArray())
    for (int i = 0; i < layers->GetCount(); ++i) {
      QVLayer *l = layers->GetLayer(i);
      // Takes in every shown, unlocked ruler layer of the document, not just those of this
      // control, before any ruler changes. FileUndo later discards the items without a change.
      if (l && l->GetLayerClass() == QVCATEGORY_RULER && l->IsEssentialVisibility() && !l->IsEssentialLocked())
        m_pending->AddChild(new CDoItemRuler(handler, l));
    }
  // Axis lock starts on for a move and angle snapping for the knob. The drag can only switch them
  // off, so each lasts until the pointer first strays too far.
  m_axisLock = hit == HANDLE_MOVE;
  m_snapping = hit == HANDLE_KNOB;
  m_start = m_handles[hit].pos;
  m_press = m_previous = UCPointD(pt.x, pt.y);
  shared().grab = UCPointD(pt.x - m_start.x, pt.y - m_start.y);
  // DragRing sets the init flag during the drag, so the state before the press is kept here for
  // its test.
  m_startInitHandle = m_items.GetSize() == 1 ? m_items[0].ruler->IsInitHandle() : 0;
  m_startAngle = m_angle;
  return 1;
}

void CRulerControl::DragKnob(const UCPointD &pt, CPageView *view) {
  const double scale = scaleOf(view);
  const UCPointD c = m_handles[HANDLE_MOVE].pos;
  // Rounded to a tenth of a degree, within -180 to 180.
  double a = std::round(std::atan2(c.y - pt.y, pt.x - c.x) / kRad * 10) / 10;
  const double d = std::hypot(pt.x - c.x, pt.y - c.y);
  const double step = ControlRulerRotateDegree();
  // Within 70 screen pixels the turn goes in steps counted from the start angle: with step 15 and
  // start 10, a pointer at 43.2 gives 40. Beyond 70 snapping ends for the gesture, and beyond 80
  // zooming begins and stays on even if the pointer returns.
  if (m_snapping && d <= 70 / scale) {
    if (step > 0) a = std::round((a - m_startAngle) / step) * step + m_startAngle;
  } else {
    m_snapping = 0;
    if (d > 80 / scale && !m_zooming) m_zooming = 1;
  }
  const int shift = keyDown(VK_SHIFT), control = keyDown(VK_CONTROL);
  // Shift picks the nearest multiple of 45. The angle is first brought into 0 to 360, and the
  // ninth sector catches values near the full turn: -30 becomes 330 and then 315, while 340
  // becomes 360.
  if (shift && !control) {
    if (a < 0) a += 360;
    else if (a >= 360) a -= 360;
    for (int r = 0; r <= 8; ++r)
      if (r * 45 - 22.5 <= a && a < r * 45 + 22.5) {
        a = r * 45;
        break;
      }
  }
  m_handles[HANDLE_KNOB].pos = m_current = KnobAt(a, view);
  double rotation = a - m_angle;
  if (!shift && control) {
    // Whole multiples of 45 towards zero: a difference of 100 turns by 90, and one of 40 by
    // nothing. As m_angle then stays put, small moves add up until 45 is reached.
    rotation = static_cast<double>(static_cast<int>(std::trunc(rotation)) / 45 * 45);
    a = m_angle + rotation;
  }
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const _ARRAYITEM &it = m_items[i];
    if (Qualifies(it))
      it.ruler->OffsetRotate(rotation, toRuler(c, RulerControlResolution(it.layer)), 0);
  }
  // Set after the rotation, because OffsetRotate takes only the difference from the last angle
  // applied.
  m_angle = a;
  if (!m_zooming) return;
  // Twice the arm length is 100 percent, so zooming starts at 80 screen pixels without a jump; 160
  // gives 200 percent. The lower limit is 10 percent.
  const int p = static_cast<int>(std::round(d / (kKnobArm / scale) * 0.5 * 100));
  const double f = p <= 10 ? 0.1 : p / 100.0;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const _ARRAYITEM &it = m_items[i];
    // The rulers already carry the previous factor, so only the ratio is applied: going from 1.2
    // to 1.5 scales by 1.25.
    if (Qualifies(it)) it.ruler->OffsetZoom(f / m_zoomFactor, toRuler(c, RulerControlResolution(it.layer)));
  }
  m_zoomFactor = f;
  m_zoomPercent = p <= 10 ? 10 : p;
}

// Shifts all three handles but no ruler points: only the stored rotation centre changes, and it is
// marked as placed. With several rulers, those on ruler function layers take the common centre.
void CRulerControl::DragRing(const UCPointD &delta, CPageView *view) {
  for (Handle &h : m_handles) h.pos = UCPointD(h.pos.x + delta.x, h.pos.y + delta.y);
  const int n = m_items.GetSize();
  for (int i = 0; i < n; ++i) {
    const _ARRAYITEM &it = m_items[i];
    if (!Qualifies(it)) continue;
    const double res = RulerControlResolution(it.layer);
    if (n == 1) {
      const UCPointD h = it.ruler->GetHandlePos(), d = toRuler(delta, res);
      it.ruler->SetHandlePos(UCPointD(h.x + d.x, h.y + d.y));
      it.ruler->SetInitHandle(1);
    } else if (RulerControlFunction(it.layer)) {
      it.ruler->SetHandlePos(toRuler(m_handles[HANDLE_MOVE].pos, res));
      it.ruler->SetInitHandle(1);
    }
  }
  // A lone ruler whose centre was already placed before the press can have it put back: within 5
  // screen pixels of the box middle on both axes, the handles jump there and the init flag is
  // cleared. A further drag sets it again.
  if (n != 1 || !m_startInitHandle || !Qualifies(m_items[0])) return;
  QVRulerObject *r = m_items[0].ruler;
  if (!r->IsInitHandle()) return;
  const double res = RulerControlResolution(m_items[0].layer);
  const UCRectD b = r->GetBoundingBox();
  const UCPointD boxCentre((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  const UCPointD page = toPage(boxCentre, res);
  const double near = 5 / scaleOf(view);
  const UCPointD ring = m_handles[HANDLE_RING].pos;
  if (std::fabs(page.x - ring.x) < near && std::fabs(page.y - ring.y) < near) {
    const UCPointD shift(page.x - ring.x, page.y - ring.y);
    for (Handle &h : m_handles) h.pos = UCPointD(h.pos.x + shift.x, h.pos.y + shift.y);
    r->SetHandlePos(boxCentre);
    r->SetInitHandle(0);
  }
}

void CRulerControl::DragMove(CPageView *view) {
  const UCPointD handle = m_handles[HANDLE_MOVE].pos;
  UCPointD delta(m_current.x - handle.x, m_current.y - handle.y);
  // While locked, the target is the foot of the pointer on the nearest line through the start
  // point. At scale 1, start (100,100) and pointer (180,112) give distances 12 and 80, so the
  // handle goes to (180,100).
  if (m_axisLock) {
    const double t = 30 / scaleOf(view);
    UCPointD a[4], b[4];
    int lines = 2;
    a[0] = UCPointD(m_start.x - 100, m_start.y);
    b[0] = UCPointD(m_start.x + 100, m_start.y);
    a[1] = UCPointD(m_start.x, m_start.y - 100);
    b[1] = UCPointD(m_start.x, m_start.y + 100);
    if (ulGetDoubleRemain(view->GetRotation(), 90) != 0) {
      lines = 4;
      UCPointD w;
      view->PageToWindowPointD(w, m_start.x, m_start.y);
      view->WindowToPagePointD(a[2], w.x - 100, w.y);
      view->WindowToPagePointD(b[2], w.x + 100, w.y);
      view->WindowToPagePointD(a[3], w.x, w.y - 100);
      view->WindowToPagePointD(b[3], w.x, w.y + 100);
    }
    int best = -1;
    double bestDistance = 0, foot[2] = {0, 0}, bestFoot[2] = {0, 0};
    for (int k = 0; k < lines; ++k) {
      double param = 0;
      const double dist = ulPtPosOnLine2(m_current.x, m_current.y, a[k].x, a[k].y, b[k].x, b[k].y, foot, &param);
      if (best < 0 || dist < bestDistance) {
        best = k;
        bestDistance = dist;
        bestFoot[0] = foot[0];
        bestFoot[1] = foot[1];
      }
    }
    if (best >= 0 && bestDistance < t) {
      m_lockedLine = best;
      delta = UCPointD(bestFoot[0] - handle.x, bestFoot[1] - handle.y);
    } else {
      // At 30 screen pixels or more from the nearest line the lock ends for the rest of the
      // gesture.
      m_axisLock = 0;
    }
  }
  for (Handle &h : m_handles) h.pos = UCPointD(h.pos.x + delta.x, h.pos.y + delta.y);
  m_current = m_handles[HANDLE_MOVE].pos;
  for (int i = 0; i < m_items.GetSize(); ++i) {
    const _ARRAYITEM &it = m_items[i];
    if (!Qualifies(it)) continue;
    const double res = RulerControlResolution(it.layer);
    it.ruler->OffsetPosition(toRuler(delta, res));
    // A placed centre has to travel with its ruler, or later turns would pivot about the old spot.
    if (it.ruler->IsInitHandle() && RulerControlFunction(it.layer))
      it.ruler->SetHandlePos(toRuler(m_handles[HANDLE_MOVE].pos, res));
  }
}

int CRulerControl::OnDrag(const UCPoint &ipt, CPageView *view) {
  const UCPointD pt(ipt.x, ipt.y);
  m_current = pt;
  const UCPointD delta(pt.x - m_previous.x, pt.y - m_previous.y);
  if (!IsActive(view)) return 0;
  // A pointer still on the window pixel of the press is no drag. m_previous is left alone, so the
  // next ring delta includes the skipped distance.
  if (windowPoint(view, pt) == windowPoint(view, m_press)) return 0;
  int h = -1;
  for (int i = 0; i < 3 && h < 0; ++i)
    if (m_handles[i].state != STATE_IDLE) h = i;
  if (h < 0) return 0;
  m_handles[h].state = STATE_DRAGGED;
  if (h == HANDLE_KNOB) DragKnob(pt, view);
  else if (h == HANDLE_RING) DragRing(delta, view);
  else DragMove(view);
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
  m_previous = pt;
  return 1;
}

// Ends the gesture modes, then settles the held handle. Boxes and images are renewed only if the
// pointer is away from the press point, but the undo group is dealt with either way.
int CRulerControl::OnRelease(const UCPoint &ipt, CPageView *view) {
  m_zoomFactor = 1.0;
  m_axisLock = 0;
  m_lockedLine = -1;
  m_snapping = 0;
  m_zooming = 0;
  int answer = 0;
  const UCPointD pt(ipt.x, ipt.y);
  for (int i = 0; i < 3; ++i) {
    Handle &h = m_handles[i];
    if (h.state != STATE_PRESSED && h.state != STATE_DRAGGED) continue;
    int imageChanged = 0;
    if (std::fabs(pt.x - m_press.x) > 1e-8 || std::fabs(pt.y - m_press.y) > 1e-8) {
      for (int k = 0; k < m_items.GetSize(); ++k)
        if (Qualifies(m_items[k])) m_items[k].ruler->UpdateBoundingBox();
      for (int k = 0; k < m_items.GetSize(); ++k) {
        QVLayer *layer = m_items[k].layer;
        bool seen = false, drawn = false;
        // Several rulers may sit in one layer, and its image needs just one refresh. It is made if
        // any listed ruler of that layer has a draw mode other than 0.
        for (int j = 0; j < k && !seen; ++j) seen = m_items[j].layer == layer;
        if (seen) continue;
        for (int j = k; j < m_items.GetSize(); ++j)
          if (m_items[j].layer == layer && m_items[j].ruler->GetDrawMode() != 0) drawn = true;
        QVRulerFunction *f = RulerControlFunction(layer);
        if (drawn && f && f->RefreshRulerImage() == 1) imageChanged = 1;
      }
    }
    h.state = HitHandle(i, ipt, view, 1) ? STATE_HOVER : STATE_IDLE;
    ControlUpdateAllViews(view, imageChanged ? PAGEVIEW_UPDATE_ALL : PAGEVIEW_OVERLAY);
    answer = 1;
  }
  FileUndo(view);
  return answer;
}

// Takes the group out of the control first, so it has one owner: the do manager receives it, or it
// is deleted here when it is empty or there is no manager.
void CRulerControl::FileUndo(CPageView *view) {
  if (!m_pending) return;
  CDoItemMulti *group = m_pending;
  m_pending = nullptr;
  if (QVLayerArray *layers = view ? view->GetLayerArray() : nullptr)
    for (int i = 0; i < layers->GetCount(); ++i) {
      QVLayer *l = layers->GetLayer(i);
      if (!l || l->GetLayerClass() != QVCATEGORY_RULER) continue;
      auto *child = static_cast<CDoItemRuler *>(group->FindChild(DOITEM_KIND_RULER, l->GetLayerID()));
      if (!child) continue;
      if (child->IsPointChanged()) {
        l->PushModify();
      } else {
        // Detached before deletion, so the group keeps no pointer to it and its child count shows
        // whether a real change is left.
        group->RemoveChild(child);
        delete child;
      }
    }
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (group->GetChildCount() > 0 && handler && handler->GetDoManager()) handler->GetDoManager()->AddItem(group);
  else delete group;
}

UCString CRulerControl::GetReadout(CPageView *view) const {
  char text[96] = "";
  if (m_handles[HANDLE_MOVE].state == STATE_DRAGGED) {
    const UCPointD &g = shared().grab;
    // Press point less grab offset is the handle's centre at the start, so the readout measures
    // the handle's travel, not the pointer's.
    const UCPointD origin(m_press.x - g.x, m_press.y - g.y);
    const UCPointD &at = m_handles[HANDLE_MOVE].pos;
    double dx = at.x - origin.x, dy = at.y - origin.y;
    // On a window axis the travel is measured in window pixels and scaled back, with the other
    // direction given as exactly 0; page differences would show two mixed values in a turned view.
    if (m_axisLock && (m_lockedLine == 2 || m_lockedLine == 3) && view) {
      UCPointD a, b;
      view->PageToWindowPointD(a, origin.x, origin.y);
      view->PageToWindowPointD(b, at.x, at.y);
      const double s = scaleOf(view);
      dx = m_lockedLine == 2 ? (b.x - a.x) / s : 0;
      dy = m_lockedLine == 3 ? (b.y - a.y) / s : 0;
    }
    const double res = m_items.GetSize() ? RulerControlResolution(m_items[0].layer) : 600;
    QVMain *core = QVMain::GetMain();
    const int unit = core ? core->m_globalLengthUnit : 2;
    UCString name;
    UCLength::GetUnitStr(name, unit, 0);
    const double x = UCLength(dx, 0, res).GetAs(unit), y = UCLength(dy, 0, res).GetAs(unit);
    std::snprintf(text, sizeof text, "%.1f %s, %.1f %s", x, name.GetStr(), y, name.GetStr());
  } else if (m_handles[HANDLE_KNOB].state == STATE_DRAGGED) {
    if (m_zooming)
      std::snprintf(text, sizeof text, "%.1f\x81\x8B %d%%", m_angle - m_startAngle, static_cast<int>(m_zoomPercent));
    else
      std::snprintf(text, sizeof text, "%.1f\x81\x8B", m_angle - m_startAngle);
  }
  return UCString(text);
}

void CRulerControl::DrawGuides(QVBitmap &overlay, CPageView *view) const {
  if (!m_axisLock || m_lockedLine < 0) return;
  UCRect rect;
  view->GetViewRect(rect, 1);
  const uint32_t strong = 0x80808080u, faint = 0x20808080u;
  UCPointD a[2], b[2];
  if (m_lockedLine <= 1) {
    const UCPointD ends[4] = {{m_start.x - 300, m_start.y}, {m_start.x + 300, m_start.y},
                              {m_start.x, m_start.y - 300}, {m_start.x, m_start.y + 300}};
    for (int k = 0; k < 2; ++k) {
      view->PageToWindowPointD(a[k], ends[2 * k].x, ends[2 * k].y);
      view->PageToWindowPointD(b[k], ends[2 * k + 1].x, ends[2 * k + 1].y);
    }
  } else {
    UCPointD w;
    view->PageToWindowPointD(w, m_start.x, m_start.y);
    a[0] = UCPointD(w.x - 300, w.y);
    b[0] = UCPointD(w.x + 300, w.y);
    a[1] = UCPointD(w.x, w.y - 300);
    b[1] = UCPointD(w.x, w.y + 300);
  }
  // Even numbers are the first line of a pair and odd ones the second, so the remainder finds the
  // locked one, drawn stronger than its partner.
  const int locked = m_lockedLine % 2;
  for (int k = 0; k < 2; ++k) {
    QVRulerObject::ThroughLinePoint(a[k], b[k], rect);
    overlay.DrawSegment(ulDouble2Int(a[k].x), ulDouble2Int(a[k].y), ulDouble2Int(b[k].x), ulDouble2Int(b[k].y), 1,
                        k == locked ? strong : faint, 0);
  }
}

// Marks the snap angles in a band from 55 to 65 screen pixels, just inside the 70 where snapping
// ends. They count from the knob's angle at the press.
void CRulerControl::DrawTicks(QVBitmap &overlay, CPageView *view) const {
  const double step = ControlRulerRotateDegree();
  if (!m_snapping || step <= 0) return;
  const UCPointD &g = shared().grab;
  const UCPointD pressed(m_press.x - g.x, m_press.y - g.y);
  const UCPointD &c = m_handles[HANDLE_MOVE].pos;
  const double base = std::atan2(c.y - pressed.y, pressed.x - c.x) / kRad;
  const double s = scaleOf(view), inner = 55 / s, outer = 65 / s;
  const int k = static_cast<int>(180 / step);
  auto tick = [&](double degrees) {
    const double a = degrees * kRad;
    const UCPoint p = windowPoint(view, UCPointD(c.x + std::cos(a) * inner, c.y - std::sin(a) * inner));
    const UCPoint q = windowPoint(view, UCPointD(c.x + std::cos(a) * outer, c.y - std::sin(a) * outer));
    overlay.DrawSegment(p.x, p.y, q.x, q.y, 1, 0x80808080u, 0);
  };
  for (int i = 0; i <= k; ++i) {
    tick(base + i * step);
    // The start and the far end were drawn by the forward tick. With step 15, k is 12, giving 13
    // ticks forward and 11 back, 24 around the circle.
    if (i != 0 && i != k) tick(base - i * step);
  }
}

int CRulerControl::BitmapBlendRenderImpl(QVBitmap &overlay, QVPageView *qview, const UCRect &, const QVBitmap &under) {
  auto *view = static_cast<CPageView *>(qview);
  if (!view || !IsActive(view)) return 1;
  Shared &s = shared();
  const UCPoint move = windowPoint(view, m_handles[HANDLE_MOVE].pos);
  const UCPoint ring = windowPoint(view, m_handles[HANDLE_RING].pos);
  // A held ring is drawn as a bare circle and cross, without pictures, arm or readout.
  const int ringBusy = m_handles[HANDLE_RING].state == STATE_PRESSED || m_handles[HANDLE_RING].state == STATE_DRAGGED;
  if (ringBusy) {
    overlay.DrawCircle(ring.x, ring.y, 5, 16, 1, 0xFFFF0000u, 0);
    overlay.DrawSegment(ring.x - 8, ring.y, ring.x + 8, ring.y, 1, 0xFFFF0000u, 0);
    overlay.DrawSegment(ring.x, ring.y - 8, ring.x, ring.y + 8, 1, 0xFFFF0000u, 0);
  } else {
    int alpha = 255;
    if (m_items.GetSize() > 0) {
      int sum = 0;
      // The handles fade with their layers: the average over the rulers, where 255 and 128 give
      // 191.
      for (int i = 0; i < m_items.GetSize(); ++i)
        sum += m_items[i].layer ? std::min(255, m_items[i].layer->GetTransparency()) : 255;
      alpha = sum / m_items.GetSize();
      if (alpha > 254) alpha = 255;
    }
    const uint32_t a = static_cast<uint32_t>(alpha) << 24;
    QVBitmapBlendRenderer renderer(overlay, &s.invert);
    // Uses the angle applied to the rulers, not the stored knob position, so with Control held the
    // knob is drawn in the same 45 degree steps as they turn.
    const UCPoint knob = windowPoint(view, KnobAt(m_angle, view));
    renderer.DrawSegment(under, move.x, move.y, knob.x, knob.y, 1, a | 0x00FF00u);
    copyCentred(overlay, s.pictures[m_handles[HANDLE_RING].state == STATE_HOVER ? 4 : 3], ring, alpha);
    // Hover counts as busy too, so the lines to each ruler's first vertex appear before any press.
    const int moveBusy = m_handles[HANDLE_MOVE].state != STATE_IDLE, knobBusy = m_handles[HANDLE_KNOB].state != STATE_IDLE;
    if (moveBusy || knobBusy)
      for (int i = 0; i < m_items.GetSize(); ++i) {
        QVRulerObject *r = m_items[i].ruler;
        QVRulerFunction *f = RulerControlFunction(m_items[i].layer);
        if (!r || r->GetVertexCount() < 1 || !f) continue;
        const UCPoint v = windowPoint(view, f->LayerToPage(*r->GetPointDirect(0)));
        renderer.DrawSegment(under, move.x, move.y, v.x, v.y, 1, (static_cast<uint32_t>(alpha / 2) << 24) | 0xFFFF00u);
      }
    copyCentred(overlay, s.pictures[moveBusy ? 2 : 0], move, alpha, &s.pictures[0]);
    copyCentred(overlay, s.pictures[knobBusy ? 2 : 1], knob, alpha);
    const UCString text = GetReadout(view);
    if (!text.IsEmpty()) {
      HFONT font = ControlLabelFont(8);
      const UCPoint at = m_handles[HANDLE_MOVE].state == STATE_DRAGGED ? move : knob;
      overlay.DrawString(text.GetStr(), at.x + 10, at.y - 10, a | 0xFFu, 0, 0, 1, &font);
      // The font is obtained anew for each drawing and must be released here, or handles would
      // pile up with every repaint.
      if (font) DeleteObject(font);
    }
  }
  DrawGuides(overlay, view);
  DrawTicks(overlay, view);
  return 1;
}
