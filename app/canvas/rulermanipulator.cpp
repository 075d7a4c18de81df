/*
 * Turns pointer gestures and stepped commands into ruler edits, and draws the widget that takes
 * the gestures. LayoutHandles works out handle positions for one view, so press, hover and
 * rendering each call it before they read m_handles. A press opens an undo group in m_pending, a
 * drag applies phase 1 operations, and a release ends them with phase 0 and files the group.
 * Nudge, rotate and zoom steps reach the same RunOperation, which opens a group itself when none
 * is pending. The rotation centre is the layer's own offset and the body is m_body, both in offset
 * pixels, while handle positions and pointer points are in page pixels.
 */
#include "app/canvas/rulermanipulator.h"

#include <cmath>
#include <cstdlib>

#include "app/canvas/controlviews.h"
#include "app/canvas/rulercontrol.h"
#include "app/controls/resourceid.h"
#include "app/history/doitem.h"
#include "app/history/doitemmove.h"
#include "app/history/doitemruler.h"
#include "app/history/domanager.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/geometry/ulgeometry.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvbitmapfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerproperty.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The widget's outlines in window pixels at view rotation 0: the arrows (tip, two base corners) of
// handles 1-8, and the rotate buttons before their 45-degree turn.
constexpr int kArrows[8][3][2] = {
    {{-23, 0}, {-10, -4}, {-10, 4}}, {{0, -23}, {-4, -10}, {4, -10}}, {{23, 0}, {10, -4}, {10, 4}},
    {{0, 23}, {-4, 10}, {4, 10}},    {{-38, 0}, {-30, -8}, {-30, 8}}, {{0, -38}, {-8, -30}, {8, -30}},
    {{38, 0}, {30, -8}, {30, 8}},    {{0, 38}, {-8, 30}, {8, 30}},
};
constexpr int kRotate[2][3][2] = {{{-6, -27}, {6, -32}, {6, -22}}, {{-6, 27}, {6, 32}, {6, 22}}};
constexpr int kZoom[2][2] = {{-28, 0}, {28, 0}};

// Halfway between the tip and the middle of the base, halved as integers.
void middleOf(const int t[3][2], int &x, int &y) {
  x = (t[0][0] + (t[1][0] + t[2][0]) / 2) / 2;
  y = (t[0][1] + (t[1][1] + t[2][1]) / 2) / 2;
}

// Callers divide by the result, so a missing view or a scale of zero or less counts as 1.
double scaleOf(CPageView *view) {
  const double s = view ? view->GetScale() : 1.0;
  return s > 0 ? s : 1.0;
}

int keyDown(int key) { return ulGetKeyState(key) == 1; }

// A screen offset from the body turned by the angle (radians), in page pixels.
UCPointD screenOffset(double x, double y, double a, double s) {
  return UCPointD((x * std::cos(a) + y * std::sin(a)) / s, (-x * std::sin(a) + y * std::cos(a)) / s);
}

}  // namespace

CRulerManipulator::CRulerManipulator(QVPageDocument *page) : CBitmapControl(page) {}

// m_pending belongs to the widget until FilePending takes it, so a gesture or key run cut short is
// freed here or in Destroy. Destroy also clears the pointer, which makes the second delete
// harmless.
CRulerManipulator::~CRulerManipulator() {
  delete m_pending;
  m_pending = nullptr;
}

void CRulerManipulator::Destroy() {
  CBitmapControl::Destroy();
  delete m_pending;
  m_pending = nullptr;
}

// Goes from offset resolution to base resolution and cuts off fractions, so a round trip through
// PageToOffset can lose a pixel. With base 100 and offset 200, 7 becomes 3 and comes back as 6.
// Without usable resolutions the point is returned unchanged.
UCPoint CRulerManipulator::OffsetToPage(const UCPoint &p) const {
  const QVPageInfo *info = GetPageInfo();
  const double b = info ? info->GetBaseResolution() : 0, o = info ? info->GetOffsetResolution() : 0;
  if (b <= 0 || o <= 0) return p;
  return UCPoint(static_cast<int>(p.x * b / o), static_cast<int>(p.y * b / o));
}

UCPoint CRulerManipulator::PageToOffset(const UCPoint &p) const {
  const QVPageInfo *info = GetPageInfo();
  const double b = info ? info->GetBaseResolution() : 0, o = info ? info->GetOffsetResolution() : 0;
  if (b <= 0 || o <= 0) return p;
  return UCPoint(static_cast<int>(p.x * o / b), static_cast<int>(p.y * o / b));
}

UCPoint CRulerManipulator::CentreInPage() const { return OffsetToPage(GetOffset()); }

void CRulerManipulator::SetPosition(const UCLength &x, const UCLength &y) {
  QVLayer::SetOffset(x, y);
  const QVPageInfo *info = GetPageInfo();
  const double o = info ? info->GetOffsetResolution() : 0;
  // The body is kept in offset pixels like the centre, so the lengths are converted at the offset
  // resolution. Without one, the body takes whatever offset the layer now reports.
  if (o > 0) m_body = UCPoint(x.GetAsPixel(o), y.GetAsPixel(o));
  else m_body = GetOffset();
}

// Moves the rotation centre alone and leaves the body where it is. The view is used without a
// check, so it must not be null.
void CRulerManipulator::SetCentreFromWindowPoint(CPageView *view, const UCPoint &window) {
  UCPoint page;
  view->WindowToPagePoint(page, window.x, window.y);
  QVLayer::SetOffset(PageToOffset(page));
}

void CRulerManipulator::LayoutHandles(CPageView *view) {
  const UCPoint b = OffsetToPage(m_body);
  m_handles[HANDLE_BODY].pos = b;
  m_handles[HANDLE_CENTRE].pos = CentreInPage();
  // The body and the centre do not depend on the view, so they are placed even without one. The
  // other handles need its scale and rotation and keep their earlier positions.
  if (!view) return;
  // The buttons take 45 degrees off the view rotation, which puts them on the diagonals. At
  // rotation 0 the first rotate button, with its middle at (0, -27), lands at about (19, -19) from
  // the body.
  const double s = scaleOf(view), a = view->GetRotation() * kPi / 180, turned = a - kPi / 4;
  const int mirrorH = view->GetReverseH(), mirrorV = view->GetReverseV();
  auto place = [&](const UCPointD &d) {
    return UCPoint(static_cast<int>(b.x + d.x), static_cast<int>(b.y + d.y));
  };
  // A mirrored view flips page offsets when it shows them. Negating the button offsets first
  // cancels that, so the buttons keep their screen corners.
  auto mirrored = [&](UCPointD d) {
    if (mirrorH) d.x = -d.x;
    if (mirrorV) d.y = -d.y;
    return d;
  };
  for (int i = 0; i < 8; ++i) {
    int x, y;
    middleOf(kArrows[i], x, y);
    // The first four arrows are only scaled, so they turn with the page. The last four also go
    // through screenOffset, which undoes the view rotation.
    m_handles[1 + i].pos = i < 4 ? place(UCPointD(x / s, y / s)) : place(screenOffset(x, y, a, s));
  }
  for (int i = 0; i < 2; ++i) {
    int x, y;
    middleOf(kRotate[i], x, y);
    m_handles[HANDLE_ROTATE_UP + i].pos = place(mirrored(screenOffset(x, y, turned, s)));
    m_handles[HANDLE_ZOOM_IN + i].pos = place(mirrored(screenOffset(kZoom[i][0], kZoom[i][1], turned, s)));
  }
}

// Needs a targeted ruler layer but no ruler in it, so the widget can show while there is nothing
// to move. HasShownRulers makes the stricter check.
int CRulerManipulator::IsShown(CPageView *view) {
  if (!view || !view->IsShowRulerManipulator()) return 0;
  QVPageDocument *page = view->GetPageDocument();
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return 0;
  QVLayerPtrArray targets;
  return layers->GetTargetRulerLayer(targets, layers->GetCurrentLayer()) > 0;
}

int CRulerManipulator::HasShownRulers(CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return 0;
  QVLayerPtrArray targets;
  layers->GetTargetRulerLayer(targets, layers->GetCurrentLayer());
  int count = 0;
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVLayer *l = targets[i];
    QVRulerFunction *f = RulerControlFunction(l);
    if (!f || l->IsBalloonLayer()) continue;
    // The visibility checks apply to rulers that live inside a layer: the layer must be visible,
    // and a bitmap folder above it must be visible and not hide its rulers. Other ruler layers are
    // counted without these checks.
    if (l->IsRulerInLayer() == 1) {
      QVLayer *parent = layers->GetUpperIndentLayer(l);
      auto *folder = dynamic_cast<QVBitmapFolderLayer *>(parent);
      if ((folder && (folder->IsInvisibleRuler() == 1 || !folder->IsVisibility())) || !l->IsVisibility()) continue;
    }
    count += f->GetRulerCount();
  }
  return count > 0;
}

int CRulerManipulator::CentreShown(CPageView *view) { return IsShown(view) && HasShownRulers(view); }

// Collects the layers an operation may change and sums their rulers. Both sums cover only layers
// that pass the filter, so a selected ruler on a locked layer does not switch the operation to
// moving selected rulers only.
int CRulerManipulator::Targets(CPageView *view, QVLayerPtrArray &out, int &selected, int &total) {
  selected = total = 0;
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return 0;
  QVLayerPtrArray all;
  layers->GetTargetRulerLayer(all, layers->GetCurrentLayer());
  for (int i = 0; i < all.GetSize(); ++i) {
    QVLayer *l = all[i];
    QVRulerFunction *f = RulerControlFunction(l);
    if (!f || !l->IsEssentialVisibility() || l->IsBalloonLayer() || l->IsEssentialLocked()) continue;
    out.Add(l);
    selected += f->GetSelectedRulerCount();
    total += f->GetRulerCount();
  }
  return out.GetSize();
}

// Decides colours and cursors, not edits. Unlike Targets it does not leave out locked layers, so a
// selection there still shows in the widget's look.
int CRulerManipulator::AnySelectedShown(CPageView *view) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return 0;
  QVLayerPtrArray targets;
  layers->GetTargetRulerLayer(targets, layers->GetCurrentLayer());
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVRulerFunction *f = RulerControlFunction(targets[i]);
    if (f && !targets[i]->IsBalloonLayer() && targets[i]->IsVisibility() && f->GetSelectedRulerCount() > 0) return 1;
  }
  return 0;
}

// Phase 1 changes the rulers at once and can be repeated; phase 0 refreshes the ruler images and
// files the undo group. The value holds an offset for a move, degrees in x for a rotation and the
// amount in x for a zoom. Phase 0 ignores it.
int CRulerManipulator::RunOperation(Op op, int phase, const UCPointD &value, int enlarge, CPageView *view,
                                    int *update) {
  QVLayerPtrArray targets;
  int selected = 0, total = 0;
  Targets(view, targets, selected, total);
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (total == 0) {
    if (phase == 1 && targets.GetSize() == 0 && !m_pending) {
      // An empty group, which the end of the operation throws away.
      m_pending = new CDoItemMulti(handler);
    } else if (phase == 0 && m_pending && m_pending->GetChildCount() == 0) {
      delete m_pending;
      m_pending = nullptr;
    }
    return 0;
  }
  if (phase == 1) {
    // The ruler items must be created before the first change so that they hold the state to go
    // back to. Later steps find the group already there, so a whole key run ends up in one group.
    // During a mouse gesture OnPress has already made it.
    if (!m_pending) {
      m_pending = new CDoItemMulti(handler);
      m_pending->SetNameById(op == OP_MOVE ? 5304 : op == OP_ROTATE ? 5305 : 5308);
      for (int i = 0; i < targets.GetSize(); ++i) m_pending->AddChild(new CDoItemRuler(handler, targets[i]));
    }
    const UCPoint centre = GetOffset();
    for (int i = 0; i < targets.GetSize(); ++i) {
      QVLayer *l = targets[i];
      QVRulerFunction *f = RulerControlFunction(l);
      double r = l->GetOffsetResolution();
      // A layer without a resolution of its own falls back to the document's. If that is not
      // positive either, the layer is skipped, since the centre is divided by r.
      if (r == 0) r = l->GetDocumentOffsetResolution();
      if (r <= 0) continue;
      // The centre is rescaled from resolution r to 9600: at r = 96, pixel 10 becomes 1000. It is
      // worked out per layer because r can differ between layers.
      const UCPointD c(centre.x * 9600.0 / r, centre.y * 9600.0 / r);
      switch (op) {
        case OP_MOVE:
          // If at least one ruler in the targets is selected, every layer takes the selection
          // path, so layers without a selected ruler are not moved as a whole.
          if (selected > 0) {
            f->SelectOffset(view, value, r, 1, nullptr);
            f->SelectOffsetEnd();
          } else {
            f->OffsetOffset(UCPoint(static_cast<int>(value.x), static_cast<int>(value.y)), r);
          }
          break;
        case OP_ROTATE:
          if (selected > 0) f->SelectRotate(value.x, c);
          else f->OffsetRotate(value.x, c);
          break;
        case OP_ZOOM:
          f->OffsetZoom(enlarge, value.x, c, selected > 0 ? 1 : 0);
          break;
      }
      l->PushModify();
    }
    return 1;
  }
  for (int i = 0; i < targets.GetSize(); ++i)
    if (QVRulerFunction *f = RulerControlFunction(targets[i]); f && f->RefreshRulerImage() == 1 && update)
      *update |= PAGEVIEW_UPDATE_IMAGE;
  // Unchanged items are kept here, because this point is reached only with rulers to work on.
  // Afterwards m_pending is null, so the next phase 1 starts a new undo step.
  FilePending(view, 0);
  return 1;
}

// Closes the pending group and hands it to the undo manager, or deletes it if nothing is left in
// it or there is no manager. The group is not touched after AddItem, which takes it over.
void CRulerManipulator::FilePending(CPageView *view, int dropUnchanged) {
  if (!m_pending) return;
  CDoItemMulti *group = m_pending;
  m_pending = nullptr;
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  // Walks backwards so that removing a child does not shift the ones still to be visited. A
  // removed child is no longer the group's and must be deleted here.
  for (int i = group->GetChildCount() - 1; i >= 0; --i) {
    CDoItem *child = group->GetChild(i);
    if (auto *ruler = dynamic_cast<CDoItemRuler *>(child)) {
      // A ruler item whose layer can no longer be found is dropped whatever dropUnchanged says.
      // Without a view or layer array that applies to every ruler item.
      const bool gone = !layers || !layers->FindLayerID(ruler->GetLayerId());
      if (gone || (!ruler->IsPointChanged() && dropUnchanged)) {
        group->RemoveChild(ruler);
        delete ruler;
      }
    } else if (auto *m = dynamic_cast<CDoItemManipulator *>(child)) {
      // The end state of body and centre is recorded now, as the counterpart of SetBefore in
      // OnPress. IsChanged is asked only after that.
      m->SetAfter(this);
      if (dropUnchanged && !m->IsChanged()) {
        group->RemoveChild(m);
        delete m;
      }
    }
  }
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  if (group->GetChildCount() > 0 && handler && handler->GetDoManager()) handler->GetDoManager()->AddItem(group);
  else delete group;
}

int CRulerManipulator::MoveRulers(int phase, const UCPoint &delta, CPageView *view, int *update) {
  return RunOperation(OP_MOVE, phase, UCPointD(delta.x, delta.y), 0, view, update);
}

int CRulerManipulator::RotateRulers(int phase, double degrees, CPageView *view, int *update) {
  return RunOperation(OP_ROTATE, phase, UCPointD(degrees, 0), 0, view, update);
}

int CRulerManipulator::ZoomRulers(int phase, double amount, int enlarge, CPageView *view, int *update) {
  return RunOperation(OP_ZOOM, phase, UCPointD(amount, 0), enlarge, view, update);
}

// The step lengths come in offset pixels, separately for each axis, and Shift makes them ten times
// longer. The final cast cuts off fractions, so a step can fall just short of the nominal length.
int CRulerManipulator::NudgeRulers(int phase, int direction, CPageView *view, int *update) {
  const QVPageInfo *info = GetPageInfo();
  const double o = info ? info->GetOffsetResolution() : 0;
  const int shift = keyDown(VK_SHIFT);
  const double hx = ControlRulerMoveLength(0, o) * (shift ? 10 : 1), vy = ControlRulerMoveLength(1, o) * (shift ? 10 : 1);
  const double a = (view ? view->GetRotation() : 0) * kPi / 180, cs = std::cos(a), sn = std::sin(a);
  double x = 0, y = 0;
  switch (direction) {
    case 1: x = -hx; break;
    case 2: y = -vy; break;
    case 3: x = hx; break;
    case 4: y = vy; break;
    // Directions 5 to 8 turn the step back by the view rotation, with the same formula as
    // screenOffset. At 90 degrees and hx = 10, direction 7 gives (0, -10): up on the page, which
    // is right on the screen.
    case 5: x = -hx * cs; y = hx * sn; break;
    case 6: x = -vy * sn; y = -vy * cs; break;
    case 7: x = hx * cs; y = -hx * sn; break;
    case 8: x = vy * sn; y = vy * cs; break;
    default: break;
  }
  return MoveRulers(phase, UCPoint(static_cast<int>(x), static_cast<int>(y)), view, update);
}

int CRulerManipulator::RotateRulersByStep(int phase, int code, CPageView *view, int *update) {
  double step = ControlRulerRotateDegree() * (keyDown(VK_SHIFT) ? 10 : 1);
  if (code == 11) step = -step;
  return RotateRulers(phase, step, view, update);
}

// Shares its codes with the handle numbers, so ClickAction can pass a handle straight in. Any code
// other than 13 enlarges.
int CRulerManipulator::ZoomRulersByStep(int phase, int code, CPageView *view, int *update) {
  const double amount = ControlRulerZoom() * (keyDown(VK_SHIFT) ? 10 : 1);
  return ZoomRulers(phase, amount, code == 13 ? 0 : 1, view, update);
}

int CRulerManipulator::OnPress(const UCPoint &pt, CPageView *view) {
  for (Handle &h : m_handles) h.state = 0;
  if (!view) return 0;
  LayoutHandles(view);
  const double s = scaleOf(view);
  // The reach is set in screen pixels and cut to whole page pixels. At scale 2 it is 2 and 15; at
  // scale 6 the small one is 0, and the half-open test below then matches nothing.
  const int small = static_cast<int>(5 / s), large = static_cast<int>(30 / s);
  const int shown = IsShown(view), rulers = CentreShown(view);
  int hit = -1;
  // Goes from the highest handle down, so the arrows and buttons win over the body, whose much
  // larger square covers many of them. The body, handle 0, is tried last.
  for (int i = HANDLE_COUNT - 1; i >= 0 && hit < 0; --i) {
    if (i == HANDLE_CENTRE ? !rulers : !shown) continue;
    const int d = i == HANDLE_BODY ? large : small;
    const UCPoint &p = m_handles[i].pos;
    if (p.x >= pt.x - d && p.x < pt.x + d && p.y >= pt.y - d && p.y < pt.y + d) hit = i;
  }
  if (hit < 0) return 0;
  m_handles[hit].state = 1;
  // A group left from a gesture that never reached its release is thrown away before a new one is
  // opened.
  delete m_pending;
  CPageDocHandler *handler = view->GetDocHandler();
  m_pending = new CDoItemMulti(handler);
  const int name = hit == HANDLE_BODY     ? 5302
                   : hit == HANDLE_CENTRE ? 5303
                   : hit <= 8             ? 5304
                   : hit <= 11            ? 5305
                                          : 5308;
  m_pending->SetNameById(name);
  auto *place = new CDoItemManipulator(handler);
  // The widget's position must be recorded before a drag moves it. For body and centre this is the
  // group's only child, so a press without movement leaves an empty group that FilePending
  // deletes.
  place->SetBefore(this);
  m_pending->AddChild(place);
  if (hit != HANDLE_BODY && hit != HANDLE_CENTRE)
    if (QVLayerArray *layers = view->GetLayerArray())
      for (int i = 0; i < layers->GetCount(); ++i) {
        QVLayer *l = layers->GetLayer(i);
        if (RulerControlFunction(l) && l->IsEssentialVisibility() && !l->IsEssentialLocked())
          m_pending->AddChild(new CDoItemRuler(handler, l));
      }
  m_last = m_press = pt;
  return 1;
}

int CRulerManipulator::OnDrag(const UCPoint &pt, CPageView *view) {
  if (!view) return 0;
  // The movement is measured from the last point handled, not from the press, and is in offset
  // pixels like the body and the centre.
  const UCPoint delta = PageToOffset(UCPoint(pt.x - m_last.x, pt.y - m_last.y));
  if (m_handles[HANDLE_BODY].state) {
    if (!IsShown(view)) return 0;
    m_handles[HANDLE_BODY].state = 2;
    m_body = UCPoint(m_body.x + delta.x, m_body.y + delta.y);
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    m_last = pt;
    return 1;
  }
  if (m_handles[HANDLE_CENTRE].state) {
    if (!CentreShown(view)) return 0;
    m_handles[HANDLE_CENTRE].state = 2;
    const UCPoint c = GetOffset();
    QVLayer::SetOffset(UCPoint(c.x + delta.x, c.y + delta.y));
    ControlUpdateView(view, PAGEVIEW_OVERLAY);
    m_last = pt;
    return 1;
  }
  if (!IsShown(view)) return 0;
  int h = -1;
  for (int i = 1; i < HANDLE_COUNT && h < 0; ++i)
    if (i != HANDLE_CENTRE && m_handles[i].state) h = i;
  if (h < 0) return 0;
  UCPoint w, wp, wl;
  view->PageToWindowPoint(w, pt.x, pt.y);
  view->PageToWindowPoint(wp, m_press.x, m_press.y);
  view->PageToWindowPoint(wl, m_last.x, m_last.y);
  // Dead zone in window pixels, so zoom does not change it. The pointer must be close to both the
  // press and the last handled point, so slow movement still counts once a drag has left the
  // start. m_last stays put: after ignored moves to 1 and 2 pixels, a move to 3 applies all 3.
  if (std::abs(w.x - wp.x) <= 2 && std::abs(w.y - wp.y) <= 2 && std::abs(w.x - wl.x) <= 2 && std::abs(w.y - wl.y) <= 2)
    return 1;
  m_handles[h].state = 2;
  int update = 0;
  const UCPoint c = CentreInPage();
  if (h == HANDLE_ROTATE_UP || h == HANDLE_ROTATE_DOWN) {
    // Angles are whole numbers with 4096 to a turn, so a difference of 1024 is 90 degrees. Only
    // the change since the last point is applied, because each step alters the rulers themselves.
    const int b = ulRotCalcInteger(m_last.x, m_last.y, c.x, c.y), e = ulRotCalcInteger(pt.x, pt.y, c.x, c.y);
    RotateRulers(1, (e - b) * 360.0 / 4096, view, &update);
  } else if (h == HANDLE_ZOOM_IN || h == HANDLE_ZOOM_OUT) {
    // Moving away from the centre enlarges and moving closer reduces. Going from 100 to 150 page
    // pixels away gives an amount of 5.
    const double r0 = std::hypot(m_last.x - c.x, m_last.y - c.y), r1 = std::hypot(pt.x - c.x, pt.y - c.y);
    ZoomRulers(1, std::fabs(r1 - r0) / 10, r0 < r1 ? 1 : 0, view, &update);
  } else {
    MoveRulers(1, delta, view, &update);
  }
  // The body follows the pointer for rotate and zoom drags too, which keeps the pressed handle
  // under it.
  m_body = UCPoint(m_body.x + delta.x, m_body.y + delta.y);
  ControlUpdateView(view, PAGEVIEW_OVERLAY);
  m_last = pt;
  return 1;
}

int CRulerManipulator::ClickAction(int h, int phase, CPageView *view, int *update) {
  if (h >= 1 && h <= 8) return NudgeRulers(phase, h, view, update);
  if (h == HANDLE_ROTATE_UP || h == HANDLE_ROTATE_DOWN) return RotateRulersByStep(phase, h, view, update);
  return ZoomRulersByStep(phase, h, view, update);
}

int CRulerManipulator::OnRelease(const UCPoint &, CPageView *view) {
  int answer = 0;
  for (int i = 0; i < HANDLE_COUNT; ++i) {
    Handle &h = m_handles[i];
    if (!h.state) continue;
    if (i == HANDLE_BODY || i == HANDLE_CENTRE) {
      if (!(i == HANDLE_BODY ? IsShown(view) : CentreShown(view))) continue;
      h.state = 0;
      ControlUpdateOtherViews(view, PAGEVIEW_OVERLAY);
      answer = 1;
      continue;
    }
    if (!IsShown(view)) continue;
    int update = PAGEVIEW_OVERLAY;
    // State 1 means the pointer never left the dead zone, so the press counts as a click and makes
    // one step. After a drag the steps are already applied and only the closing phase 0 runs.
    if (h.state == 1) ClickAction(i, 1, view, &update);
    ClickAction(i, 0, view, &update);
    ControlUpdateView(view, update);
    h.state = 0;
    ControlUpdateOtherViews(view, update);
    answer = 1;
  }
  // Files body and centre moves, and clears up groups that phase 0 left alone because there were
  // no rulers. After a completed ruler operation m_pending is already null and this does nothing.
  FilePending(view, 1);
  return answer;
}

int CRulerManipulator::OnHover(const UCPoint &pt, int, CResourceID *cursor, CPageView *view) {
  if (!view) return 0;
  LayoutHandles(view);
  const int s = AnySelectedShown(view);
  const int d = static_cast<int>(5 / scaleOf(view)), body = static_cast<int>(30 / scaleOf(view));
  int pressed = 0;
  // While a handle is pressed only that one can claim the pointer, wherever it goes. Without this
  // the cursor would change as a drag passes over other handles.
  for (const Handle &h : m_handles) pressed |= h.state != 0;
  auto hit = [&](int i) {
    const int r = i == HANDLE_BODY ? body : d;
    const UCPoint &p = m_handles[i].pos;
    return p.x >= pt.x - r && p.x < pt.x + r && p.y >= pt.y - r && p.y < pt.y + r;
  };
  auto claim = [&](int32_t id) {
    if (cursor) *cursor = CResourceID(id, 1);
    return 1;
  };
  if (CentreShown(view)) {
    const Handle &c = m_handles[HANDLE_CENTRE];
    if (c.state || (hit(HANDLE_CENTRE) && !pressed)) return claim(239);
  }
  if (!IsShown(view)) return 0;
  for (int i = HANDLE_COUNT - 1; i >= 0; --i) {
    if (i == HANDLE_CENTRE) continue;
    const Handle &h = m_handles[i];
    if (!h.state && !(hit(i) && !pressed)) continue;
    if (i == HANDLE_BODY) return claim(239);
    if (i <= 8) return claim(s && h.state != 2 ? 238 : 239);
    if (i <= 11) return claim(!s ? 239 : h.state == 2 ? 149 : 238);
    return claim(s ? 238 : 239);
  }
  return 0;
}

void CRulerManipulator::BitmapRender(QVBitmap *overlay, QVPageView *qview, const UCRect &) {
  auto *view = static_cast<CPageView *>(qview);
  if (!overlay || !view || view->GetOutputPreviewMode()) return;
  LayoutHandles(view);
  QVPageDocument *page = view->GetPageDocument();
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  QVLayerPtrArray targets;
  if (!layers || layers->GetTargetRulerLayer(targets, layers->GetCurrentLayer()) == 0 || view->IsHandlerBlocked()) return;
  uint32_t colour = 0xFF0000FFu;
  // With a selected ruler on show the widget takes a fixed colour. Otherwise it uses the main
  // colour of a layer property, with the top byte forced to full.
  if (!AnySelectedShown(view)) {
    _LAYER_PROP prop;
    if (QVMain *core = QVMain::GetMain()) core->GetLayerProperty(prop, 0x301);
    colour = prop.mainColor | 0xFF000000u;
  }
  // Offsets are added after the anchor has been turned into window pixels, so the widget is drawn
  // the same size at any zoom.
  auto segment = [&](const UCPoint &a, int x0, int y0, int x1, int y1) {
    overlay->DrawSegment(a.x + x0, a.y + y0, a.x + x1, a.y + y1, 1, colour, 0);
  };
  if (CentreShown(view)) {
    UCPoint q;
    view->PageToWindowPoint(q, m_handles[HANDLE_CENTRE].pos.x, m_handles[HANDLE_CENTRE].pos.y);
    segment(q, -10, 0, 10, 0);
    segment(q, 0, -10, 0, 10);
  }
  if (!IsShown(view)) return;
  UCPoint p;
  view->PageToWindowPoint(p, m_handles[HANDLE_BODY].pos.x, m_handles[HANDLE_BODY].pos.y);
  segment(p, -7, 0, 7, 0);
  segment(p, 0, -7, 0, 7);
  auto circle = [&](double radius, int chords, const int *skip, int skips) {
    for (int k = 0; k < chords; ++k) {
      bool gap = false;
      // A chord is left out when either of its ends is listed, so the pair 4, 5 removes chords 3,
      // 4 and 5. The eight entries open four gaps on the diagonals, where the buttons sit, and 20
      // of the 32 chords remain.
      for (int j = 0; j < skips; ++j) gap |= skip[j] == k || skip[j] == k + 1;
      if (gap) continue;
      const double a0 = 2 * kPi * k / chords, a1 = 2 * kPi * (k + 1) / chords;
      segment(p, static_cast<int>(std::lround(radius * std::cos(a0))), static_cast<int>(std::lround(radius * std::sin(a0))),
              static_cast<int>(std::lround(radius * std::cos(a1))), static_cast<int>(std::lround(radius * std::sin(a1))));
    }
  };
  circle(4, 16, nullptr, 0);
  static const int kGaps[8] = {4, 5, 12, 13, 20, 21, 28, 29};
  circle(28, 32, kGaps, 8);
  const double a = view->GetRotation() * kPi / 180;
  auto outline = [&](const int t[3][2], double turn) {
    UCPoint v[3];
    for (int k = 0; k < 3; ++k) {
      const double x = t[k][0], y = t[k][1];
      v[k] = UCPoint(static_cast<int>(std::lround(x * std::cos(turn) + y * std::sin(turn))),
                     static_cast<int>(std::lround(-x * std::sin(turn) + y * std::cos(turn))));
    }
    segment(p, v[0].x, v[0].y, v[1].x, v[1].y);
    segment(p, v[1].x, v[1].y, v[2].x, v[2].y);
    segment(p, v[2].x, v[2].y, v[0].x, v[0].y);
  };
  for (int i = 4; i < 8; ++i) outline(kArrows[i], 0);
  // Turning by the negative angle makes the page arrows follow the page. At 90 degrees the right
  // arrow's tip (23, 0) is drawn at (0, 23), pointing down. The screen arrows above and the
  // buttons below ignore the rotation, in line with LayoutHandles.
  for (int i = 0; i < 4; ++i) outline(kArrows[i], -a);
  for (int i = 0; i < 2; ++i) outline(kRotate[i], -kPi / 4);
  overlay->DrawRect(p.x - 25, p.y - 25, p.x - 15, p.y - 15, 1, colour, 0);
  overlay->DrawRect(p.x - 23, p.y - 23, p.x - 17, p.y - 17, 1, colour, 0);
  overlay->DrawRect(p.x + 15, p.y + 15, p.x + 23, p.y + 23, 1, colour, 0);
  overlay->DrawRect(p.x + 17, p.y + 17, p.x + 21, p.y + 21, 1, colour, 0);
}
