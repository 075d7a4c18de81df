/*
 * Lets the user select, move and add points to ruler objects and guides with the mouse, and holds
 * the settings for it. A press decides whether the drag will move a selection or stretch a
 * rectangle, and if something may change it first opens a multi-layer undo record in m_pending.
 * Drag steps then move the selected parts or turn a lone parallel ruler, and the release commits
 * the record, or drops it when nothing changed or only the selection did. Press, drag and release
 * share m_press, m_lastWindow and m_movingSelection, so they depend on arriving in that order.
 * CollectTargetLayers picks the layers for hit testing, moving, selecting and deselecting alike.
 */
#include "app/tools/selectobjecttool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/history/doitem.h"
#include "app/history/doitemruler.h"
#include "app/history/doitemsetting.h"
#include "app/history/domanager.h"
#include "app/tools/selecttool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "app/view/pageview.h"
#include "app/windows/pagedochandler.h"
#include "common/geometry/ulgeometry.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerguide.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {

constexpr int kUndoName = 5264;
// kUpdateBoth contains the kUpdateLayers bit and adds one more; FinishMove passes it when a ruler
// image was rebuilt.
constexpr int kUpdateLayers = 0x10000, kUpdateBoth = 0x30000;
constexpr uint32_t kCommandAllLayers = 46311, kCommandContinuous = 46313, kCommandAddPoint = 46314,
                   kCommandMoveSnap = 46315;
constexpr double kPi = 3.14159265358979323846;

const QVLengthRange &intervalRange() { return GetToolValueRanges().guideSnapRulerInterval; }

bool down(int key) { return ulGetKeyState(key) != 0; }

// Null means "not a ruler layer", and callers branch on that, so a null layer or a failed cast is
// simply passed over.
QVRulerFunction *rulersOf(QVLayer *l) { return l && l->IsRulerFunction() == 1 ? dynamic_cast<QVRulerFunction *>(l) : nullptr; }

QVGuideLayer *guideOf(QVLayer *l) {
  return l && l->GetLayerClass() == QVKIND_GUIDE ? dynamic_cast<QVGuideLayer *>(l) : nullptr;
}

// The ruler objects of the eligible holders: the selected ones, or all when none is selected.
void gatherRulers(const QVLayerPtrArray &layers, UCTArray<QVRulerObject *> &out) {
  // Pass 1 asks for selected objects and pass 0 for all of them; the second pass runs only if the
  // first found nothing on any layer. The array must be empty on entry, since a filled one stops
  // the loop before it starts.
  for (int pass = 1; pass >= 0 && out.GetSize() == 0; --pass)
    for (int i = 0; i < layers.GetSize(); ++i)
      if (QVRulerFunction *r = CSelectObjectTool::IsEligible(layers[i]) ? rulersOf(layers[i]) : nullptr)
        r->GetAllRulerObject(out, pass);
}

}  // namespace

CSelectObjectToolParam::CSelectObjectToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("SLOB"))) {
  intervalRange().GetPrefUnitLengthDef(m_guideInterval, 600);
}

// Maps the command to one flag and flips it, any nonzero value becoming 0. The result is 1 for a
// command handled here and 0 for an unknown id, which changes nothing.
int CSelectObjectToolParam::DoCommand(PARAM_COMMAND &command) {
  int32_t *flag = command.id == kCommandAllLayers    ? &m_allLayers
                  : command.id == kCommandContinuous ? &m_continuous
                  : command.id == kCommandAddPoint   ? &m_addPoint
                  : command.id == kCommandMoveSnap   ? &m_moveSnap
                                                     : nullptr;
  if (!flag) return 0;
  *flag = *flag ? 0 : 1;
  return 1;
}

int CSelectObjectToolParam::GetPaneInfo(PANEINFO &info, int index) {
  // Cleared before the index is checked, so a refused index still leaves the caller with a blank
  // structure.
  info = PANEINFO{};
  if (index != 0) return 0;
  info.kind = ToolFourCC("SLOB");
  info.style = 3;
  return 1;
}

int CSelectObjectToolParam::CorrectWrongValue() {
  int n = 0;
  // The results are joined with |=, which does not short-circuit, so a correction to one value
  // never keeps the later ones from being checked.
  for (int32_t *f : {&m_continuous, &m_addPoint, &m_moveSnap, &m_guideSnap, &m_allLayers}) n |= CorrectBool(*f);
  n |= intervalRange().CorrectWrongValue(m_guideInterval, 0);
  return n;
}

void CSelectObjectToolParam::ReadValues(UCPreferenceFile &file) {
  const struct {
    const char *key;
    int32_t *flag;
    int32_t missing;
  } flags[] = {{"RulerContinuous", &m_continuous, 0}, {"RulerAddPoint", &m_addPoint, 0},
               {"RulerMoveSnap", &m_moveSnap, 0},     {"GuideSnapRuler", &m_guideSnap, 1},
               {"SelectObjectAllLayer", &m_allLayers, 1}};
  // A flag that cannot be read takes the default from the table and not its present value: guide
  // snapping and all-layer selection come up on, the other three off.
  for (const auto &f : flags)
    if (!file.GetPreferenceFile(f.key, *f.flag)) *f.flag = f.missing;
  ReadLengthInRange(file, "GuideSnapRulerInterval", m_guideInterval, intervalRange());
}

// The keys must match those in ReadValues letter for letter; a setting saved under another key
// would come back as its default.
void CSelectObjectToolParam::WriteValues(UCPreferenceFile &file) {
  file.SetPreferenceFile("RulerContinuous", m_continuous);
  file.SetPreferenceFile("RulerAddPoint", m_addPoint);
  file.SetPreferenceFile("RulerMoveSnap", m_moveSnap);
  file.SetPreferenceFile("GuideSnapRuler", m_guideSnap);
  file.SetPreferenceFile("SelectObjectAllLayer", m_allLayers);
  WriteLength(file, "GuideSnapRulerInterval", m_guideInterval);
}

CSelectObjectTool::CSelectObjectTool() : CTool(ToolFourCC("SLOB"), 6024) {}

// The tool owns the record until FinishMove hands it to the undo manager, so one left by an
// unfinished drag is freed here.
CSelectObjectTool::~CSelectObjectTool() { delete m_pending; }

void CSelectObjectTool::GetIconID(CResourceID &out) { out = CResourceID(20105, 1); }
void CSelectObjectTool::GetSubIconID(CResourceID &out) { out = CResourceID(1030, 1); }

int CSelectObjectTool::GetHintText(UCString &text) {
  AppendKeyHint1(text, 4, 6421);
  AppendKeyHint3(text, 2, 6418);
  AppendKeyHint3(text, 2 | 4, 6426);
  AppendKeyHint2(text, 2, 6416);
  AppendKeyHint3(text, 1, 6427);
  return 1;
}

// Null when no parameter set is attached or it is of another type. Callers then behave as if
// all-layer selection were on and the other options off.
CSelectObjectToolParam *CSelectObjectTool::Param() const { return dynamic_cast<CSelectObjectToolParam *>(m_param); }

// The keys invert the setting instead of switching it on: with the setting at 1, holding Ctrl
// gives 0. While another tool is the manager's current one, Ctrl alone is not enough and Alt must
// be held too. Without a manager this tool counts as current.
int CSelectObjectTool::Continuous() const {
  const CSelectObjectToolParam *p = Param();
  const int setting = p ? p->m_continuous : 0;
  const bool current = !m_manager || m_manager->GetCurrentTool() == this;
  const bool toggle = current ? down(VK_CONTROL) : down(VK_CONTROL) && down(VK_MENU);
  return toggle ? !setting : setting;
}

// Alt+Shift overrides the setting in both directions: on without Ctrl, off with it. In other key
// states the stored option decides.
int CSelectObjectTool::IsAddPointMode() const {
  if (down(VK_MENU) && down(VK_SHIFT)) return !down(VK_CONTROL);
  const CSelectObjectToolParam *p = Param();
  return p && p->m_addPoint == 1;
}

// Appends to the array without clearing it and does not look at visibility or locks itself;
// callers that care test IsEligible or the layer state afterwards. Without a page or a current
// layer nothing is added.
void CSelectObjectTool::CollectTargetLayers(QVPageDocument *page, int allLayers, QVLayerPtrArray &out) {
  QVLayerArray *layers = page ? page->GetLayerArray() : nullptr;
  if (!layers) return;
  if (allLayers) {
    QVLayerPtrArray shown;
    layers->GetObjectLayer(shown);
    for (int i = 0; i < shown.GetSize(); ++i)
      if (shown[i]->GetLayerType() != QVKIND_TEXT_FRAME_V4) out.Add(shown[i]);
    return;
  }
  QVLayer *current = layers->GetCurrentLayer();
  if (!current) return;
  // The frame folder test has to come first: a folder refused for being invisible or separate ends
  // here and is not picked up by the ruler test further down.
  if (current->GetLayerType() == QVKIND_FRAME_FOLDER) {
    if (current->IsInvisibleFrame() == 0 && current->IsSeparateFrame() == 0) out.Add(current);
  } else if (current->IsBitmapFolderLayer() == 1) {
    layers->GetLowerIndentLayer(current, 0, out);
  } else if (current->IsRulerFunction() == 1 || current->GetLayerClass() == QVKIND_GUIDE) {
    out.Add(current);
  }
}

int CSelectObjectTool::IsEligible(const QVLayer *layer) {
  return layer && layer->IsEssentialVisibility() && layer->IsEssentialLocked() != 1;
}

// Runs one question or action over the eligible target layers. The existence and selection checks
// it calls answer 1 for "nothing found", which is why the comparisons look inverted. With no
// eligible layer each mode gives 0, so a 0 from kNoSelectionUnder does not by itself prove that a
// selection lies there; callers pair it with kAnySelected.
int CSelectObjectTool::HitTest(CPageView *view, const UCPoint &at, int mode) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  const CSelectObjectToolParam *p = Param();
  QVLayerPtrArray layers;
  CollectTargetLayers(page, p ? p->m_allLayers : 1, layers);
  const double scale = view->GetScale() > 0 ? view->GetScale() : 1;
  // Keeps the reach about the same on screen at any zoom: 10 page units at scale 1, 5 at scale 2,
  // 20 at scale 0.5. The division is rounded down.
  const int reach = static_cast<int>(10 / scale);
  const UCRect probe(at.x - reach, at.y - reach, at.x + reach, at.y + reach);
  // Stands for "anywhere on the layer" in the kAnySelected checks, as opposed to the probe round
  // the pointer.
  const UCRect empty;
  int eligible = 0, answer = 0;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *l = layers[i];
    if (!IsEligible(l)) continue;
    QVRulerFunction *rulers = rulersOf(l);
    QVGuideLayer *guides = rulers ? nullptr : guideOf(l);
    if (!rulers && !guides) continue;
    ++eligible;
    switch (mode) {
      // There is no early return here, so one press can select on several layers, and each layer
      // that was hit is marked modified.
      case kSelect: {
        const int hit = rulers ? rulers->SelectRect(probe, SelectMode(), Continuous(), 1)
                               : guides->SelectRect(probe, SelectMode());
        if (hit == 1) {
          answer = 1;
          l->PushModify();
          if (rulers) UpdateViewBarOf(view);
        }
        break;
      }
      case kAnySelected:
        if ((rulers ? rulers->ExistenceCheck(empty, 1) : guides->SelectCheck(empty)) == 0) return 1;
        break;
      // The first layer with a selected object under the probe settles the answer as 0; 1 needs
      // all eligible layers to be clear.
      case kNoSelectionUnder:
        if ((rulers ? rulers->ExistenceCheck(probe, 1) : guides->SelectCheck(probe)) != 1) return 0;
        answer = 1;
        break;
      case kNothingUnder:
        if ((rulers ? rulers->ExistenceCheck(probe, 0) : guides->ExistenceCheck(probe)) != 1) return 0;
        answer = 1;
        break;
      default: break;
    }
  }
  return eligible ? answer : 0;
}

// Does not ask IsEligible, so a locked layer among the targets loses its selection as well. With
// refresh 0 the caller has to see to the redraw, as the press and release handlers do through
// later updates.
void CSelectObjectTool::DeselectAll(CPageView *view, int refresh) {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  const CSelectObjectToolParam *p = Param();
  QVLayerPtrArray layers;
  CollectTargetLayers(page, p ? p->m_allLayers : 1, layers);
  const UCRect empty;
  for (int i = 0; i < layers.GetSize(); ++i) {
    if (QVRulerFunction *r = rulersOf(layers[i]))
      r->SelectRect(empty, 0, 0, 0);
    else if (QVGuideLayer *g = guideOf(layers[i]))
      g->SelectRect(empty, 0);
  }
  if (refresh && view && view->GetDocHandler()) view->GetDocHandler()->UpdateAllViews(0xFE, kUpdateLayers, nullptr);
}

// Rounds each axis toward zero to a whole number of steps: with a step of 10, a delta of (27, -14)
// becomes (20, -10). An interval that comes to no pixels returns the delta unchanged, which also
// avoids a division by zero.
UCPoint CSelectObjectTool::GuideStep(const UCPoint &delta, const UCLength &interval, double resolution) {
  const int step = interval.GetAsPixel(resolution);
  if (step <= 0) return delta;
  return UCPoint(delta.x / step * step, delta.y / step * step);
}

void CSelectObjectTool::ClearModes() {
  m_addMode = 0;
  m_removeMode = 0;
}

// Opens one child record for each eligible ruler or guide layer, whether or not it will change;
// FinishMove weeds out the idle ones. It must run before anything moves, and since it overwrites
// m_pending, callers first make sure that no record is held.
void CSelectObjectTool::CreatePending(CPageView *view) {
  CPageDocHandler *handler = view->GetDocHandler();
  const CSelectObjectToolParam *p = Param();
  QVLayerPtrArray layers;
  CollectTargetLayers(view->GetPageDocument(), p ? p->m_allLayers : 1, layers);
  m_pending = new CDoItemMulti(handler);
  m_pending->SetNameById(kUndoName);
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *l = layers[i];
    if (!IsEligible(l)) continue;
    if (rulersOf(l))
      m_pending->AddChild(new CDoItemRuler(handler, l));
    else if (QVGuideLayer *g = guideOf(l))
      m_pending->AddChild(new CDoItemGuide(handler, g));
  }
}

// Frees the record without giving it to the undo manager, so no step appears in the history. A
// null view or an absent record is fine.
void CSelectObjectTool::CancelPending(CPageView *view) {
  if (view && view->GetDocHandler()) view->GetDocHandler()->UpdateAllViews(0xFE, kUpdateLayers, nullptr);
  delete m_pending;
  m_pending = nullptr;
}

void CSelectObjectTool::OnLButtonDown(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  m_press = e;
  // A press that never got its release may have left a record behind; it is freed before the
  // pointer can be overwritten.
  delete m_pending;
  m_pending = nullptr;
  ClearModes();
  m_movingStarted = 0;
  m_moved = 0;
  m_frameImageChanged = 0;
  m_snapRuler = nullptr;
  m_snapIndex[0] = m_snapIndex[1] = -1;
  if (!view || !view->GetDocHandler()) return;
  // Grabbed means the press landed on something already selected. The second test is needed
  // because the first also gives 0 when there is no eligible layer.
  const bool grabbed = HitTest(view, e.page, kNoSelectionUnder) == 0 && HitTest(view, e.page, kAnySelected) == 1;
  if (!grabbed) {
    const bool captured = view->IsCaptured(nullptr) != 0;
    // Modifiers choose a mode only when the press missed the selection. Shift adds and Alt
    // removes, while Alt+Shift gives neither and is left to IsAddPointMode. Removing also needs
    // this to be the current tool and Ctrl to be up.
    m_addMode = !captured && down(VK_SHIFT) && !down(VK_MENU);
    const bool current = !m_manager || m_manager->GetCurrentTool() == this;
    m_removeMode = !m_addMode && current && down(VK_MENU) && !down(VK_SHIFT) && !down(VK_CONTROL) && !captured;
  }
  m_lastWindow = e.window;
  m_guideReference = e.page;
  m_rectShown = 0;
  m_lastCorner = UCPoint(-1, -1);
  if (m_addMode || m_removeMode) {
    // The old selection is not cleared first, because these modes extend or reduce it.
    m_movingSelection = HitTest(view, e.page, kSelect);
  } else if (!grabbed) {
    UCTArray<QVRulerObject *> objects;
    QVLayerPtrArray layers;
    const CSelectObjectToolParam *p = Param();
    CollectTargetLayers(view->GetPageDocument(), p ? p->m_allLayers : 1, layers);
    gatherRulers(layers, objects);
    // A lone parallel ruler can be turned from a press on empty space, so the press counts as
    // moving although nothing was hit. It need not be selected, since gatherRulers falls back to
    // all objects when none is.
    if (objects.GetSize() == 1 && objects[0]->GetType() == QVRulerParallelV3::kType &&
        HitTest(view, e.page, kNothingUnder) == 1) {
      m_movingSelection = 1;
    } else {
      // Cleared before the hit test so that the press replaces the selection. If it hits nothing,
      // m_movingSelection stays 0 and the drag stretches a rectangle.
      DeselectAll(view, 0);
      m_movingSelection = HitTest(view, e.page, kSelect);
    }
  } else {
    m_movingSelection = HitTest(view, e.page, kAnySelected);
  }
  // Comes after the selection is settled and before the first move. Add-point mode needs a record
  // too, because a plain click may insert a vertex without any selection being moved.
  if (m_movingSelection == 1 || IsAddPointMode()) CreatePending(view);
  if (view->IsCaptured(nullptr)) ReleaseCapture(view);
  view->SetCapture(nullptr);
  m_pressing = 1;
  CTool::OnLButtonDown(e);
}

void CSelectObjectTool::OnLButtonDrag(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  if (!view || !m_pressing) {
    CTool::OnLButtonDrag(e);
    return;
  }
  UCPoint p = e.window;
  // The position is recalculated from the press point, so the constraint applies to the whole drag
  // and not to each small step.
  if (down(VK_SHIFT)) {
    const tagPOINT t = ulStepLineCalc(m_press.window.x, m_press.window.y, p.x, p.y);
    p = UCPoint(t.x, t.y);
  }
  UCPoint scrolled;
  if (AutoScroll(scrolled, view, &p)) {
    p = UCPoint(p.x + scrolled.x, p.y + scrolled.y);
    m_lastWindow = UCPoint(m_lastWindow.x - scrolled.x, m_lastWindow.y - scrolled.y);
    // The content has scrolled under the outline, so the next DrawSelectRect must draw afresh
    // without inverting the old rectangle first.
    m_rectShown = 0;
  }
  if (!m_movingSelection) DrawSelectRect(view, p, 0);
  if (IsAddPointMode()) {
    // Small jitter must not shift the selection when the click is meant to add a vertex. The
    // position tested is that of the previous event: after a press at x = 100 and drags to 103,
    // 106 and 110, the move starts at the third drag, when 106 is found more than 4 away, and
    // covers 106 to 110.
    if (std::abs(m_lastWindow.x - m_press.window.x) > 4 || std::abs(m_lastWindow.y - m_press.window.y) > 4)
      m_movingStarted = 1;
  } else if (!m_removeMode && !(p == m_lastWindow)) {
    // Outside add-point mode any change of position starts the move, except in remove mode, where
    // dragging leaves the objects in place.
    m_movingStarted = 1;
  }
  // Kept before m_lastWindow is overwritten, so that MoveSelection gets just this step and not the
  // distance from the press.
  const UCPoint last = m_lastWindow;
  m_lastWindow = p;
  if (m_movingStarted && m_movingSelection) MoveSelection(view, last, p);
  CTool::OnLButtonDrag(e);
}

// Sets the ruler's angle from the line between the press point and the pointer, so the result
// depends on where the pointer is and not on earlier steps. Does nothing unless exactly one object
// is gathered and it is a parallel ruler.
void CSelectObjectTool::TurnParallelRuler(CPageView *view, const UCPoint &window) {
  UCTArray<QVRulerObject *> objects;
  QVLayerPtrArray layers;
  const CSelectObjectToolParam *p = Param();
  CollectTargetLayers(view->GetPageDocument(), p ? p->m_allLayers : 1, layers);
  gatherRulers(layers, objects);
  auto *parallel = objects.GetSize() == 1 ? dynamic_cast<QVRulerParallelV3 *>(objects[0]) : nullptr;
  if (!parallel) return;
  double angle = std::atan2(window.y - m_press.window.y, window.x - m_press.window.x) * 180 / kPi;
  angle -= view->GetRotation();
  // One mirrored axis reverses the sense of rotation; two cancel out. With the view rotated by 30,
  // a pointer straight below the press gives 90 - 30 = 60, and 300 if the view is mirrored along
  // one axis.
  if ((view->GetReverseH() != 0) != (view->GetReverseV() != 0)) angle = 360 - angle;
  // The inner fmod can leave a negative angle, so a full turn is added and reduced again: -90
  // becomes 270 and 450 becomes 90.
  angle = std::fmod(std::fmod(angle, 360) + 360, 360);
  if (angle != parallel->GetAngle()) {
    parallel->SetAngle(angle);
    m_moved = 1;
    view->GetDocHandler()->UpdateAllViews(0xFE, kUpdateLayers, nullptr);
  }
}

// Applies one drag step to the selected rulers and guides of the target layers. Rulers move by the
// distance from the last position to this one, guides by the distance from m_guideReference, which
// lets them advance in whole intervals.
void CSelectObjectTool::MoveSelection(CPageView *view, const UCPoint &lastWindow, const UCPoint &window) {
  QVPageDocument *page = view->GetPageDocument();
  const CSelectObjectToolParam *p = Param();
  QVLayerPtrArray layers;
  CollectTargetLayers(page, p ? p->m_allLayers : 1, layers);
  UCTArray<QVRulerObject *> objects;
  gatherRulers(layers, objects);
  if (objects.GetSize() == 1 && objects[0]->GetType() == QVRulerParallelV3::kType && !m_addMode) {
    TurnParallelRuler(view, window);
    return;
  }
  UCPointD from, to;
  view->WindowToPagePointD(from, lastWindow.x, lastWindow.y);
  view->WindowToPagePointD(to, window.x, window.y);
  const double base = page->GetBaseResolution(), offset = page->GetOffsetResolution();
  // Converts page distances from the base to the offset resolution: with 600 and 300 the factor is
  // 0.5, and a drag of 20 moves the ruler by 10. If either resolution is not positive, distances
  // are left as they are.
  const double f = base > 0 && offset > 0 ? offset / base : 1;
  // Snapping never accumulates: each step starts from where the drag alone put the vertex.
  RestoreSnapped();
  const int moveMode = p && p->m_moveSnap ? MoveModeOf(objects) : 0;
  bool moved = false;
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *l = layers[i];
    if (!l->IsVisibility() || l->IsEssentialLocked() == 1) continue;
    if (QVRulerFunction *r = rulersOf(l)) {
      if (r->GetSelectedVertexCount(1, 1) <= 0) continue;
      UCPoint current(static_cast<int>(r->PageToLayer(to).x), static_cast<int>(r->PageToLayer(to).y));
      r->SelectOffset(view, UCPointD((to.x - from.x) * f, (to.y - from.y) * f), offset > 0 ? offset : base, 0, &current);
      if (moveMode) SnapMovedRuler(r, layers, moveMode);
      // The frame border layer's image is out of date until the release rebuilds it; a frame folder
      // keeps drawing its panel's contents meanwhile.
      if (l->GetLayerType() == QVKIND_FRAME_LINE) r->SetImageState(2);
      moved = true;
    } else if (QVGuideLayer *g = guideOf(l)) {
      if (g->GetSelectedGuideCount() <= 0) continue;
      UCPoint at;
      view->WindowToPagePoint(at, window.x, window.y);
      UCPoint delta(at.x - m_guideReference.x, at.y - m_guideReference.y);
      if (p && p->m_guideSnap) delta = GuideStep(delta, p->m_guideInterval, base);
      // Less than one interval has been covered so far; the reference stays put and the distance
      // counts toward the next step.
      if (delta.x == 0 && delta.y == 0) continue;
      const UCPoint scaled(static_cast<int>(delta.x * f), static_cast<int>(delta.y * f));
      g->SnapOffset(scaled, 1, p ? p->m_guideSnap : 0, p ? &p->m_guideInterval : nullptr, view);
      // Advances by the distance applied, not to the pointer, so the remainder is kept. With an
      // interval of 10, a pointer 7 away moves nothing; at 13 the guide moves 10 and 3 are carried
      // over.
      m_guideReference = UCPoint(m_guideReference.x + delta.x, m_guideReference.y + delta.y);
      moved = true;
    }
  }
  view->NotifyRulerControls();
  if (moved) {
    m_moved = 1;
    view->GetDocHandler()->UpdateAllViews(0xFE, kUpdateLayers, nullptr);
  }
}

// Closes the move, prunes the record and passes what is left to the undo manager. Without a record
// the loop is skipped and just the views are updated.
void CSelectObjectTool::FinishMove(CPageView *view) {
  CPageDocHandler *handler = view->GetDocHandler();
  QVPageDocument *page = view->GetPageDocument();
  // A layer whose objects did not move keeps no record: a plain click leaves no step.
  for (int i = m_pending ? m_pending->GetChildCount() - 1 : -1; i >= 0; --i) {
    // The loop runs backward because children are removed from the list on the way.
    CDoItem *child = m_pending->GetChild(i);
    // Stays true for a child that is neither a ruler nor a guide record, so such a child is kept.
    bool changed = true;
    if (auto *ruler = dynamic_cast<CDoItemRuler *>(child)) {
      QVLayer *l = page->GetLayerArray()->FindLayerID(ruler->GetLayerId());
      QVRulerFunction *r = rulersOf(l);
      if (!r) continue;
      // Ends the offset operation before IsPointChanged is asked, so the comparison sees the final
      // points.
      r->SelectOffsetEnd();
      // A panel's area, and with it the clip of the layers inside, goes where its border went; it is
      // taken before the record reads the state after the move.
      auto *folder = l->GetLayerType() == QVKIND_FRAME_FOLDER ? dynamic_cast<QVFrameFolderLayer *>(l) : nullptr;
      const UCRect area = folder ? folder->GetFrameArea() : UCRect();
      if (folder) folder->CalcFrameArea();
      changed = ruler->IsPointChanged() != 0;
      // The area was recalculated before it was known whether anything had moved; if nothing did,
      // the earlier one is put back so that a plain click leaves the panel as it was.
      if (folder && !changed) folder->SetFrameArea(area);
      if (changed && r->RefreshRulerImage() == 1) m_frameImageChanged = 1;
      if (folder && changed) {
        page->GetLayerArray()->RefreshLowerStatus(folder);
        if (folder->CanUsePreview(0u) == 1) folder->RefreshPreview(1);
        if (folder == view->GetCurrentLayer()) view->UpdateLayerControls(0);
      }
      l->PushModify();
    } else if (auto *guide = dynamic_cast<CDoItemGuide *>(child)) {
      changed = guide->IsChanged() != 0;
      if (changed)
        if (QVLayer *l = page->GetLayerArray()->FindLayerID(guide->GetLayerId())) l->PushModify();
    }
    if (!changed) {
      // Detached first and then deleted, so the multi-record does not keep a pointer to a freed
      // child.
      m_pending->RemoveChild(child);
      delete child;
    }
  }
  if (m_pending && m_pending->GetChildCount() > 0) {
    // Ownership passes to the undo manager here, which is why m_pending is set to null below
    // without being deleted on this path.
    handler->GetDoManager()->AddItem(m_pending);
  } else {
    delete m_pending;
  }
  m_pending = nullptr;
  handler->UpdateAllViews(0, m_frameImageChanged ? kUpdateBoth : kUpdateLayers, nullptr, view);
  m_moved = 0;
  m_frameImageChanged = 0;
}

void CSelectObjectTool::SelectInRectangle(CPageView *view, const UCPoint &releaseWindow) {
  UCPointD corners[5];
  const UCPoint w[4] = {m_press.window, UCPoint(releaseWindow.x, m_press.window.y), releaseWindow,
                        UCPoint(m_press.window.x, releaseWindow.y)};
  // The four corners are converted one by one because in a rotated view the window rectangle is a
  // tilted one on the page. The fifth repeats the first to close the outline.
  for (int i = 0; i < 4; ++i) view->WindowToPagePointD(corners[i], w[i].x, w[i].y);
  corners[4] = corners[0];
  const CSelectObjectToolParam *p = Param();
  QVLayerPtrArray layers;
  CollectTargetLayers(view->GetPageDocument(), p ? p->m_allLayers : 1, layers);
  for (int i = 0; i < layers.GetSize(); ++i) {
    QVLayer *l = layers[i];
    if (!IsEligible(l)) continue;
    if (QVRulerFunction *r = rulersOf(l)) {
      // A frame border layer makes its ruler with its first panel.
      if (!r->GetRuler()) continue;
      UCPoint poly[5];
      for (int k = 0; k < 5; ++k) {
        const UCPointD q = r->PageToLayer(corners[k]);
        poly[k] = UCPoint(static_cast<int>(q.x), static_cast<int>(q.y));
      }
      r->SelectPoly(poly, 5, SelectMode(), Continuous(), 0);
    } else if (QVGuideLayer *g = guideOf(l)) {
      // Guides are tested against an upright rectangle, so they get the bounding box of the
      // corners. In a rotated view this covers more than the outline drawn, unlike the exact
      // polygon used for rulers.
      double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
      for (const UCPointD &c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        top = std::min(top, c.y);
        bottom = std::max(bottom, c.y);
      }
      g->SelectRect(UCRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                           static_cast<int>(bottom)),
                    SelectMode());
    }
  }
  view->NotifyRulerControls();
  view->GetDocHandler()->UpdateAllViews(0xFE, kUpdateLayers, nullptr);
  // Selecting is not an undoable step. A record may still exist here, opened by the press in
  // add-point mode, and is thrown away.
  delete m_pending;
  m_pending = nullptr;
}

// Sorts the release into four outcomes: a click on a line adds a point, a click on nothing clears
// the selection, a move is committed, and any other drag selects by rectangle. Without capture no
// press is in progress and only the base tool is told.
void CSelectObjectTool::OnLButtonUp(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  if (!view || !view->IsCaptured(nullptr) || !view->GetDocHandler()) {
    CTool::OnLButtonUp(e);
    return;
  }
  ReleaseCapture(view);
  // The outline is erased while m_rectShown and m_lastCorner still describe the screen, before the
  // view updates below.
  DrawSelectRect(view, e.window, 1);
  // Measured in window pixels, so zoom does not matter. Four pixels or fewer on both axes is a
  // click, the counterpart of the limit that starts a move in add-point mode.
  const bool click = std::abs(e.window.x - m_press.window.x) <= 4 && std::abs(e.window.y - m_press.window.y) <= 4;
  CSnap::HIT line;
  if (click && CanAddPoint(view, e.page, line)) {
    // The record has to exist before the vertex is inserted, otherwise it could not tell the
    // earlier state.
    if (!m_pending) CreatePending(view);
    AddPoint(view, e.page, line);
    // Sends the new vertex through FinishMove, which commits the record; the rectangle path would
    // discard it.
    m_movingSelection = 1;
  } else if (click && HitTest(view, m_press.page, kNothingUnder) == 1) {
    DeselectAll(view, 0);
    view->NotifyRulerControls();
    CancelPending(view);
    ClearModes();
    m_pressing = 0;
    UpdateSnapSettings(view);
    CTool::OnLButtonUp(e);
    return;
  }
  m_snapRuler = nullptr;
  if (m_movingSelection)
    FinishMove(view);
  else
    SelectInRectangle(view, e.window);
  ClearModes();
  m_pressing = 0;
  m_movingSelection = 0;
  UpdateSnapSettings(view);
  CTool::OnLButtonUp(e);
}

void CSelectObjectTool::OnDoubleClick(const TOOL_EVENT &e) {
  ClearModes();
  // Later drag events go straight to the base tool until the next press sets this again.
  m_pressing = 0;
  m_movingStarted = 0;
  if (e.view) DeselectAll(e.view, 1);
}

void CSelectObjectTool::OnKeyDown(const TOOL_EVENT &e) {
  // Enter and Escape drop the selection only when pressed alone; with Ctrl, Shift or Alt the key
  // goes on to the base tool.
  if ((e.key == 13 || e.key == 27) && !down(VK_CONTROL) && !down(VK_SHIFT) && !down(VK_MENU)) {
    ClearModes();
    m_pressing = 0;
    if (e.view) DeselectAll(e.view, 1);
    return;
  }
  CTool::OnKeyDown(e);
}

// Draws by inversion, so inverting the same frame twice restores the screen. m_rectShown and
// m_lastCorner must therefore match what is visible, or a stray outline would remain. With erase
// set, the old frame is removed and no new one is drawn.
void CSelectObjectTool::DrawSelectRect(CPageView *view, const UCPoint &point, int erase) {
  if (m_movingSelection) return;
  if (point == m_lastCorner && !erase && m_rectShown) return;
  if (!erase || m_rectShown) {
    if (static_cast<HWND>(*view)) {
      if (UCGdi *gdi = view->GetGDI()) {
        gdi->LockPort();
        view->BeginXorDraw(gdi);
        // The corners are sorted because a drag may run left or upward from the press point.
        auto invert = [&](const UCPoint &a, const UCPoint &b) {
          gdi->InvertFrameRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y), 1);
        };
        if (m_rectShown) invert(m_press.window, m_lastCorner);
        if (!erase) invert(m_press.window, point);
        view->EndXorDraw(gdi);
        gdi->UnlockPort();
        view->ReleaseGDI(gdi);
      }
    }
  }
  if (erase) {
    m_rectShown = 0;
  } else {
    m_lastCorner = point;
    m_rectShown = 1;
  }
}

void CSelectObjectTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  int id = 1104;
  if (view && view->GetDocHandler()) {
    UCPoint at;
    view->WindowToPagePoint(at, x, y);
    // During a press the cursor follows the mode fixed at its start. Otherwise the tests run in
    // the same order as in OnLButtonDown, selection first and then Shift and Alt, so the cursor
    // tells what a press would do. The hit-test modes used here only ask and do not alter the
    // selection.
    if (m_pressing)
      id = m_movingSelection ? 163 : m_addMode ? 1105 : m_removeMode ? 1106 : 1104;
    else if (HitTest(view, at, kNoSelectionUnder) == 0 && HitTest(view, at, kAnySelected) == 1) {
      CSnap::HIT line;
      id = CanAddPoint(view, at, line) ? 996 : 163;
    }
    else if (down(VK_SHIFT) && !down(VK_MENU))
      id = 1105;
    else if (down(VK_MENU) && !down(VK_SHIFT) && !down(VK_CONTROL))
      id = 1106;
  }
  LoadToolCursor(cursor, id);
}
