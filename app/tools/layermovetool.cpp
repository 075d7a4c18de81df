/*
 * Moves layers, tone patterns and selected content by mouse drag or arrow key. A press or the
 * first step settles the mode in m_mode, and MoveStep then changes the live layers step by step
 * while m_offset gathers the distance. The release calls FinishMove, which turns the total into
 * undo items inside m_group, and CommitGroup hands that group to the undo manager. Selected
 * content takes another path: the document handler holds it as a float move, and the tool then
 * drops its own items. The flags m_layersMoved and m_overlayChanged carry what needs redrawing to
 * RefreshViews and are cleared after it.
 */
#include "app/tools/layermovetool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/commands/commandtable.h"
#include "app/commands/toolreplaydata.h"
#include "app/history/doitem.h"
#include "app/history/doitemmove.h"
#include "app/history/doitemselectarea.h"
#include "app/history/domanager.h"
#include "app/3d/c3dltcontrol.h"
#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytoneviews.h"
#include "app/shell/baseapp.h"
#include "app/tools/selectlayertool.h"
#include "app/view/pageview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/length/uclength.h"
#include "common/pref/ucpreferencefile.h"
#include "common/window/uccursor.h"
#include "core/documents/qvpagedocument.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr int kTitle = 6018;
constexpr int32_t kRecordId = 45405;

bool down(int key) { return ulGetKeyState(key) != 0; }

// Gives the slot in m_arrows. OnArrowKey takes -1, any other key, as the possible end of an arrow
// run.
int arrowIndex(uint32_t key) {
  switch (key) {
    case VK_UP: return 0;
    case VK_LEFT: return 1;
    case VK_RIGHT: return 2;
    case VK_DOWN: return 3;
    default: return -1;
  }
}

// Layers moved by their offset, with the selection outline when they are raster-like.
bool movesByOffset(uint32_t c) { return c == 1 || c == 0x100001 || c == 0x801 || c == 0x1000001 || c == 0x20000001; }
// The same categories as above without 0x801, which shifts by its offset but leaves the selection
// outline where it is.
bool movesSelection(uint32_t c) { return c == 1 || c == 0x1000001 || c == 0x100001 || c == 0x20000001; }
// Layers whose objects move: rulers, grids and guides.
bool movesObjects(uint32_t c) { return c == 0x2000001 || c == 0x800 || c == 0x400; }

// Targets of these kinds move whole even when a selection exists; the press and arrow handlers
// skip the float move for them.
bool movesAsLayer(QVLayer *l) {
  const uint32_t k = l->GetLayerType();
  return k == QVKIND_TEXT || l->IsBalloonLayer() == 1 || k == QVKIND_VECTOR || k == QVKIND_TEMPLATE;
}

// Accepts null, so the result of GetMoveTargetLayer can be passed in without a test.
QVToneLayer *asTone(QVLayer *l) { return l && l->GetLayerType() == QVKIND_TONE ? static_cast<QVToneLayer *>(l) : nullptr; }

UCRect extentOf(QVLayer *l) {
  RECT e{0, 0, 0, 0};
  l->GetExtentRect(e);
  return UCRect(e.left, e.top, e.right, e.bottom);
}

// An empty rectangle is left out instead of joined, since a layer without extent reports 0,0,0,0
// and would otherwise stretch the result to the page origin.
UCRect unite(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return a | b;
}

CPageDocHandler *handlerOf(CPageView *view) { return view ? view->GetDocHandler() : nullptr; }
QVPageDocument *pageOf(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  return h ? h->GetPageDocument() : nullptr;
}
// A selection whose state is zero is reported as null, so callers need to test just the pointer.
CSelectArea *selectionOf(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  CSelectArea *a = h ? h->GetSelectArea() : nullptr;
  return a && a->GetState() ? a : nullptr;
}

// The property palette's tone views: kind 2 edits the current tone layer, kind 15 a material's tone, which
// it may preview on the page as a layer of its own.
CPropertyPalette *propertyPalette() {
  CBaseApp *app = GetApp();
  return app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
}

// The tone view the property palette shows (2 or 15), else -1.
int32_t shownToneView() {
  // A palette that exists but is hidden counts as not shown; the gestures then depend on the
  // current layer alone.
  CPropertyPalette *palette = propertyPalette();
  if (!palette || !palette->IsValid() || !::IsWindowVisible(*palette)) return -1;
  const int32_t kind = palette->GetCurrentViewKind();
  return kind == PROPERTY_TONE || kind == PROPERTY_MATERIAL ? kind : -1;
}

// The layer the material view previews among these layers.
QVLayer *toneViewLayer(QVLayerArray *layers) {
  // The palette is fetched again below without a null test because shownToneView returns
  // PROPERTY_MATERIAL only after finding a valid one. The containment test at the end keeps out a
  // preview that lies in another page's layers.
  if (!layers || shownToneView() != PROPERTY_MATERIAL) return nullptr;
  CPropertyMaterialView *view = propertyPalette()->GetMaterialView();
  QVLayer *layer = view && view->IsPreview() ? view->GetPreviewLayer() : nullptr;
  return layer && layers->IsContainLayer(layer) ? layer : nullptr;
}

void refreshToneView() {
  const int32_t kind = shownToneView();
  if (kind < 0) return;
  CPropertyPalette *palette = propertyPalette();
  CWPropertyDlg *dialog = kind == PROPERTY_TONE ? palette->GetToneView()->GetDialog()
                                                : palette->GetMaterialView()->GetToneFileDialog();
  if (dialog && dialog->IsValid() && ::IsWindowVisible(*dialog)) dialog->Refresh();
}

// Null unless a recording is running, so one pointer test answers both whether a table exists and
// whether it wants steps.
CCommandTable *recorder() {
  CBaseApp *app = GetApp();
  CCommandTable *table = app ? app->GetCommandTable() : nullptr;
  return table && table->IsRecording() ? table : nullptr;
}

// The tone's angle: type 1 keeps its screening angle, the others their view angle.
int32_t toneAngle(const QVToneLayer *t) {
  return t->GetToneType() == 1 ? t->GetTone().GetScreeningAngle() : t->GetTone().GetDefaultViewAngle();
}
void setToneAngle(QVToneLayer *t, int32_t a) {
  if (t->GetToneType() == 1)
    t->GetTone().SetScreeningAngle(a);
  else
    t->GetTone().SetDefaultViewAngle(a);
}
bool scalesByImage(int type) { return type == 3 || type == 5 || type == 6; }
// Types without a scale give 0 both before and after a drag, so RecordTones sees no difference and
// writes no zoom item for them.
double toneScale(const QVToneLayer *t) {
  const int type = t->GetToneType();
  if (type == 2) return t->GetTone().GetLine();
  return scalesByImage(type) ? t->GetTone().GetImageResolution() : 0;
}

// Brings the result of atan2, which lies between -180 and 180, into 0 to 359. With dy = -1 and dx
// = 0 it is -90, which becomes 270.
int wholeDegrees(double dy, double dx) {
  int a = static_cast<int>(std::lround(std::atan2(dy, dx) * 180.0 / M_PI));
  return ((a % 360) + 360) % 360;
}

}  // namespace

// ---- the parameter block

CLayerMoveToolParam::CLayerMoveToolParam() : CToolParam(FindToolKindInfo(ToolFourCC("LYMV"))) {}

// The list is emptied first, so whatever the caller had in it is replaced by the tool's single
// pane.
void CLayerMoveToolParam::GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) {
  panes.SetSize(0);
  PANEVIEWSTATE s;
  s.kind = ToolFourCC("LYMV");
  panes.Add(s);
}

// The structure is zeroed before the index is tested, so a caller that gets 0 back holds a blank
// one.
int CLayerMoveToolParam::GetPaneInfo(PANEINFO &info, int index) {
  std::memset(&info, 0, sizeof info);
  if (index != 0) return 0;
  info.kind = ToolFourCC("LYMV");
  info.style = 3;
  return 1;
}

// Returns 1 when at least one value had to change. Values go to the nearest limit here, while
// ReadValues replaces a bad one with 0: a tone mode above the range ends as the last mode here,
// but as 0 when it is read from the file.
int CLayerMoveToolParam::CorrectWrongValue() {
  int n = 0;
  const auto fix = [&n](int32_t &v, int32_t lo, int32_t hi) {
    const int32_t c = std::clamp(v, lo, hi);
    if (c != v) n = 1;
    v = c;
  };
  fix(toneMoveMode, 0, kToneMoveModes - 1);
  fix(actionAddMode, 0, 1);
  fix(selectLayerMode, 0, 1);
  fix(selectAutoMode, 0, 1);
  return n;
}

// Each key is read on its own. One that is absent, throws or holds a value out of range becomes 0
// and does not disturb the others.
void CLayerMoveToolParam::ReadValues(UCPreferenceFile &file) {
  const auto read = [&file](const char *key, int32_t &v, int32_t above) {
    v = 0;
    try {
      if (!file.GetPreferenceFile(key, v)) v = 0;
    } catch (...) {
      v = 0;
    }
    if (v < 0 || v >= above) v = 0;
  };
  read("ToneMoveMode", toneMoveMode, kToneMoveModes);
  read("ActionAddMode", actionAddMode, 2);
  read("SelectLayerMode", selectLayerMode, 2);
  read("SelectAutoMode", selectAutoMode, 2);
}

// Exceptions stop here, so a failure to store the settings does not reach the caller.
void CLayerMoveToolParam::WriteValues(UCPreferenceFile &file) {
  try {
    file.SetPreferenceFile("ToneMoveMode", toneMoveMode);
    file.SetPreferenceFile("ActionAddMode", actionAddMode);
    file.SetPreferenceFile("SelectLayerMode", selectLayerMode);
    file.SetPreferenceFile("SelectAutoMode", selectAutoMode);
  } catch (...) {
  }
}

// ---- the tool

CLayerMoveTool::CLayerMoveTool() : CTool(ToolFourCC("LYMV"), kTitle) {}

// Items not yet handed to the undo manager still belong to the tool and are freed with it.
CLayerMoveTool::~CLayerMoveTool() { DropItems(); }

// Null when no block is set or it is of another type. Callers test for it, and the tone gestures
// then act as in mode 1.
CLayerMoveToolParam *CLayerMoveTool::Param() const { return dynamic_cast<CLayerMoveToolParam *>(m_param); }

// The one layer whose type and category decide what a gesture does. A previewed material tone
// comes before the current layer, and GetMoveTargets makes the same choice; the two must agree, or
// a drag would be judged by one layer and applied to another.
QVLayer *CLayerMoveTool::GetMoveTargetLayer(QVPageDocument *page) {
  if (!page) return nullptr;
  QVLayer *shown = toneViewLayer(page->GetLayerArray());
  return shown ? shown : page->GetCurrentLayer();
}

// The list is cleared first and stays empty when there is no layer array.
void CLayerMoveTool::GetMoveTargets(QVLayerArray *layers, QVLayerPtrArray &out) {
  out.SetSize(0);
  if (QVLayer *shown = toneViewLayer(layers))
    out.Add(shown);
  else if (layers)
    layers->GetSelectedLayer(out, 0, 0, 0, 1);
}

int CLayerMoveTool::HasFloatMove(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  return h && h->HasFloatMove();
}

// A float move rules out the tone gestures. Otherwise a visible tone view permits them whatever
// the current layer is, and without such a view the current layer must be a tone or be absent.
int CLayerMoveTool::ToneGestureAllowed(CPageView *view) {
  if (!view || HasFloatMove(view)) return 0;
  if (shownToneView() >= 0) return 1;
  QVPageDocument *page = pageOf(view);
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  return !current || current->GetLayerType() == QVKIND_TONE;
}

// Shift picks the pattern move in every mode, and Ctrl rules it out. In mode 0 a drag with Shift
// therefore moves the pattern, not the layer. For one state of the keys at most one of the three
// gesture tests holds.
int CLayerMoveTool::IsToneMoveGesture(CPageView *view) {
  if (!ToneGestureAllowed(view)) return 0;
  CLayerMoveToolParam *p = Param();
  const int mode = p ? p->toneMoveMode : 1;
  return !down(VK_CONTROL) && (mode == 1 || down(VK_SHIFT));
}

// Ctrl wins over Shift: with Ctrl down this holds in every mode, while mode 2 without Ctrl gives
// way to the pattern move as soon as Shift is pressed.
int CLayerMoveTool::IsToneTurnGesture(CPageView *view) {
  if (!ToneGestureAllowed(view)) return 0;
  CLayerMoveToolParam *p = Param();
  const int mode = p ? p->toneMoveMode : 1;
  return (down(VK_CONTROL) || !down(VK_SHIFT)) && (mode == 2 || down(VK_CONTROL));
}

int CLayerMoveTool::IsAnglePointGesture(CPageView *view) {
  if (!ToneGestureAllowed(view)) return 0;
  CLayerMoveToolParam *p = Param();
  return !down(VK_SHIFT) && !down(VK_CONTROL) && p && p->toneMoveMode == 3;
}

// Says whether a move may begin. One target that is locked, not modifiable or of the tombow kind
// refuses the whole move, so a group of layers does not come apart.
int CLayerMoveTool::CanStart(CPageView *view) {
  QVPageDocument *page = pageOf(view);
  if (!page) return 0;
  CLayerMoveToolParam *p = Param();
  // The layer is picked at the press in this mode, so the present targets say nothing about what
  // will move.
  if (p && p->selectLayerMode == 1) return 1;
  if (IsAnglePointGesture(view)) {
    QVToneLayer *tone = asTone(GetMoveTargetLayer(page));
    if (tone && !tone->IsUserMovableAnglePointToneType()) return 0;
  }
  QVLayerPtrArray targets;
  QVLayerArray *layers = page->GetLayerArray();
  GetMoveTargets(layers, targets);
  if (!targets.GetSize()) return 0;
  const auto targeted = [&targets](const QVLayer *l) {
    for (int i = 0; i < targets.GetSize(); ++i)
      if (targets[i] == l) return true;
    return false;
  };
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVLayer *l = targets[i];
    if (l->IsLocked() == 1 || !l->IsModifiable() || l->GetLayerType() == QVKIND_TOMBOW) return 0;
    // A 3D layout's preview moves only with its folder.
    QVFolderLayer *layout = QVFolderLayer::LayerTo3DLTLayer(layers->GetUpperIndentLayer(l));
    if (layout && layout->Find3DPreviewLayer() == l && !targeted(layout)) return 0;
  }
  return 1;
}

// Refused while an arrow key is held, because the undo step of that run is not finished until the
// key is released.
int CLayerMoveTool::Deactivate() {
  if (IsArrowHeld()) return 0;
  return CTool::Deactivate();
}

void CLayerMoveTool::OnDoubleClick(const TOOL_EVENT &e) {
  if (CPageDocHandler *h = handlerOf(e.view)) h->CommitFloatMove(e.view);
  m_mode = kUndecided;
}

// For items that have not been passed on. Once the undo manager or a group owns one, its member
// must already be null, or it would be deleted twice.
void CLayerMoveTool::DropItems() {
  delete m_group;
  m_group = nullptr;
  delete m_selectionItem;
  m_selectionItem = nullptr;
  m_itemsHandler = nullptr;
}

// The undo items are bound to the document handler they were made for, so they cannot go on
// collecting moves of another document.
void CLayerMoveTool::DropItemsOfOtherHandler(CPageView *view) {
  if (m_itemsHandler && m_itemsHandler != handlerOf(view)) DropItems();
}

// Prepares the undo group and may be called before each step. An existing group is kept together
// with m_offset, which is how the repeats of a held arrow key add up to a single undo step. A new
// group starts the offset again at zero.
void CLayerMoveTool::MakeGroup(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  if (!h) return;
  m_itemsHandler = h;
  if (!m_group) {
    m_group = new CDoItemMulti(h);
    m_group->SetNameById(kTitle);
    m_offset = UCPoint(0, 0);
    QVLayerPtrArray targets;
    GetMoveTargets(h->GetPageDocument()->GetLayerArray(), targets);
    for (int i = 0; i < targets.GetSize(); ++i)
      if (targets[i]->GetLayerType() == QVKIND_VECTOR_V4) static_cast<QVVectorV4Layer *>(targets[i])->InitOrgOffset();
  }
  // Begin is given the area before the first step shifts it, so that the item knows where the
  // selection started.
  if (selectionOf(view) && !m_selectionItem) {
    m_selectionItem = new CDoItemMoveSelectArea(h);
    m_selectionItem->Begin(h->GetSelectArea());
  }
  h->GetPageDocument()->GetLayerArray()->RefreshLayerExtentBlock();
}

// Measures the layers before a move that is to be recorded. RecordAction writes nothing unless
// m_boundsKnown was set here, which leaves out tone gestures, empty extents and categories outside
// the list below.
void CLayerMoveTool::PrepareMove(CPageView *view) {
  m_boundsKnown = 0;
  QVPageDocument *page = pageOf(view);
  if (!page || !recorder() || m_tonePress) return;
  QVLayer *target = GetMoveTargetLayer(page);
  if (!target) return;
  const uint32_t c = target->GetLayerCategory();
  if (!(c == 1 || c == 0x100001 || c == 0x801 || c == 0x1000001 || c == 0x800 || c == 0x20000001)) return;
  CLayerMoveToolParam *p = Param();
  // An absolute record stores just the final position, so no starting bounds are needed.
  if (!p || p->actionAddMode != 1) {
    m_boundsKnown = 1;
    return;
  }
  QVLayerPtrArray targets;
  GetMoveTargets(page->GetLayerArray(), targets);
  m_startBounds = UCRect();
  for (int i = 0; i < targets.GetSize(); ++i) m_startBounds = unite(m_startBounds, extentOf(targets[i]));
  m_boundsKnown = m_startBounds.IsRectEmpty() ? 0 : 1;
}

// Returns 1 when content is floating, whether it was already or has just been lifted. On failure
// the mode becomes kRefused, which makes the following drags do nothing until the button or key is
// released.
int CLayerMoveTool::StartFloat(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  if (h && h->HasFloatMove()) return 1;
  CLayerMoveToolParam *p = Param();
  const int autoLayers = p ? p->selectAutoMode : 0;
  if (h && h->BeginFloatMove(view, autoLayers) == 1) {
    if (autoLayers == 1) h->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    return 1;
  }
  m_mode = kRefused;
  return 0;
}

// Settles what the drag will act on: a tone gesture, a layer picked under the cursor, selected
// content, or whole layers. Undo items are made here for all but selected content, which gets them
// once its float move has begun.
void CLayerMoveTool::OnLButtonDown(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  m_pressPoint = m_lastPoint = e.window;
  // Taken before the layer picking below, so that a tone gesture keeps its present target instead
  // of selecting another layer.
  m_tonePress = IsToneMoveGesture(view) || IsToneTurnGesture(view) || IsAnglePointGesture(view);
  CLayerMoveToolParam *p = Param();
  if (!m_tonePress && !HasFloatMove(view) && p && p->selectLayerMode == 1) {
    const int x = e.window.x, y = e.window.y;
    // A closed outline around the press, with the first corner repeated at the end. A press at
    // 50,40 gives a square from 49,39 to 51,41.
    UCPoint square[5] = {{x - 1, y - 1}, {x - 1, y + 1}, {x + 1, y + 1}, {x + 1, y - 1}, {x - 1, y - 1}};
    if (!CSelectLayerTool::PickLayers(view, square, 0, 1, 0, 0, 1)) {
      m_mode = kRefused;
      CTool::OnLButtonDown(e);
      return;
    }
  }
  PrepareMove(view);
  QVPageDocument *page = pageOf(view);
  if (view) view->SetCapture(nullptr);
  bool asLayers = m_tonePress;
  if (!m_tonePress && page) {
    QVLayerPtrArray targets;
    GetMoveTargets(page->GetLayerArray(), targets);
    for (int i = 0; i < targets.GetSize() && !asLayers; ++i) asLayers = movesAsLayer(targets[i]);
    CSelectArea *area = selectionOf(view);
    if (!asLayers && area) {
      // Content that already floats goes on moving wherever the press lands. Without a float, a
      // press inside the selection prepares to lift its content, and one outside it falls through
      // and moves the whole layers.
      bool keep = true;
      if (!HasFloatMove(view)) {
        if (area->IsSelectedAt(view, e.page.x, e.page.y))
          m_mode = kContent;
        else
          keep = false;
      }
      if (keep) {
        std::fill(std::begin(m_arrows), std::end(m_arrows), 0);
        CTool::OnLButtonDown(e);
        return;
      }
    }
  }
  // Must come before MakeGroup, which would keep a group that belongs to another document.
  DropItemsOfOtherHandler(view);
  MakeGroup(view);
  std::fill(std::begin(m_arrows), std::end(m_arrows), 0);
  m_mode = kUndecided;
  if (m_tonePress && asTone(GetMoveTargetLayer(page))) RedrawPage(view);
  CTool::OnLButtonDown(e);
}

void CLayerMoveTool::OnLButtonDrag(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  if (m_mode == kRefused || !view) {
    CTool::OnLButtonDrag(e);
    return;
  }
  // The previous point is converted before the automatic scrolling and the current one after it,
  // so the scrolled distance becomes part of the step and the layer stays under the cursor at the
  // window's edge.
  UCPoint previous, current;
  view->WindowToPagePoint(previous, m_lastPoint.x, m_lastPoint.y);
  UCPoint scrolled;
  AutoScroll(scrolled, view, &e.window);
  view->WindowToPagePoint(current, e.window.x, e.window.y);
  if (previous != current) {
    // The content is lifted at the first real movement, so a mere click inside the selection
    // starts no float move.
    if (m_mode == kContent && !HasFloatMove(view)) {
      if (StartFloat(view)) {
        if (!m_group) MakeGroup(view);
        MoveStep(view, previous, current);
      }
    } else {
      MoveStep(view, previous, current);
    }
  } else if (m_mode == kAnglePoint) {
    // The angle point is set to the cursor's place itself, not shifted by a distance, so it is
    // passed on even when the step is zero.
    MoveStep(view, previous, current);
  }
  m_lastPoint = e.window;
  CTool::OnLButtonDrag(e);
}

int CLayerMoveTool::GetHintText(UCString &text) {
  AppendKeyHint1(text, 4, 6031);
  AppendKeyHint3(text, 2 | 4, 6419);
  return 1;
}

// Converts a page distance to the resolution of the layer offsets, cutting fractions towards zero.
// With a base of 600 and an offset resolution of 300, a step of 5 becomes 2. A base resolution of
// 0 leaves the step as it is.
UCPoint CLayerMoveTool::ScaledStep(CPageView *view, const UCPoint &step) const {
  QVPageDocument *page = pageOf(view);
  const double base = page ? page->GetBaseResolution() : 0;
  const double s = base > 0 ? page->GetOffsetResolution() / base : 1.0;
  return UCPoint(static_cast<int>(step.x * s), static_cast<int>(step.y * s));
}

// Applies one step of a drag or arrow key to the live layers; undo items are filled in later by
// FinishMove.
void CLayerMoveTool::MoveStep(CPageView *view, const UCPoint &previous, const UCPoint &current) {
  QVPageDocument *page = pageOf(view);
  if (!page) return;
  const UCPoint step = current - previous;
  // Added before the layers move, because MoveLayers subtracts the step again to find the offset
  // that came before it.
  m_offset += step;
  QVLayer *target = GetMoveTargetLayer(page);
  // The gesture is chosen once, at the first step, and holds until the move is finished. Letting
  // go of Shift halfway therefore does not turn a pattern move into a layer move.
  if (m_mode == kUndecided) {
    if (asTone(target) && IsToneMoveGesture(view))
      m_mode = kToneOffset;
    else if (asTone(target) && IsToneTurnGesture(view))
      m_mode = kToneTurn;
    else if (asTone(target) && IsAnglePointGesture(view))
      m_mode = kAnglePoint;
    else
      m_mode = kLayers;
    // The starting values have to be read before the first change to the tone, since RecordTones
    // compares against them.
    if (m_mode != kLayers) TakeToneStart(view);
  }
  QVLayerArray *layers = page->GetLayerArray();
  // One selected layer that is locked or not modifiable stops the step for all of them; rulers
  // inside a layer are exempt.
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l->IsSelected() == 1 && (l->IsLocked() == 1 || !l->IsModifiable()) && l->IsRulerInLayer() != 1) return;
  }
  if (m_mode == kToneOffset || m_mode == kToneTurn || m_mode == kAnglePoint) {
    MoveTones(view, previous, current);
    return;
  }
  MoveLayers(view, step);
}

void CLayerMoveTool::MoveLayers(CPageView *view, const UCPoint &step) {
  CPageDocHandler *h = handlerOf(view);
  QVPageDocument *page = h->GetPageDocument();
  QVLayer *target = GetMoveTargetLayer(page);
  if (!target) return;
  const uint32_t c = target->GetLayerCategory();
  // Scaled from the gathered offset, so that the truncated steps add up to the scaled total the undo
  // record keeps.
  const UCPoint scaled = ScaledStep(view, m_offset) - ScaledStep(view, m_offset - step);
  if (movesByOffset(c)) {
    QVLayerPtrArray moving;
    // While content floats, the handler names the layers that carry it, and they take the place of
    // the selected ones.
    if (h->HasFloatMove()) {
      UCTArray<int32_t> ids;
      h->GetFloatMoveLayers(ids, moving);
    } else {
      GetMoveTargets(page->GetLayerArray(), moving);
    }
    CPageViewRefresh batch(view);
    batch.Begin();
    UCRect dirty;
    int rulers = 0;
    for (int i = 0; i < moving.GetSize(); ++i) {
      QVLayer *l = moving[i];
      UCRect shown;
      // The image may have grown by whole blocks as it moved: its inked blocks are looked up afresh.
      l->RefreshExtentBlock();
      // The place before the shift and the place after it are both gathered, so that the area the
      // layer leaves is repainted too.
      dirty = unite(dirty, view->GetLayerDisplayRect(shown, l));
      if (l->GetLayerCategory() == 0x2000001) rulers = 1;
      if (view->IsOverlayLayer(l)) batch.redrawOverlay = 1;
      l->OffsetOffset(scaled);
      l->AdjustOffset(scaled);
      l->PushModify();
      l->RefreshExtentBlock();
      dirty = unite(dirty, view->GetLayerDisplayRect(shown, l));
    }
    view->UpdateLayerControls(1);
    if (rulers) view->NotifyRulerControls();
    // The outline follows by the same scaled step as the layers. For lifted content the handler's
    // own selection item has to follow as well, since the tool's items are dropped in that case.
    if (CSelectArea *area = selectionOf(view); area && movesSelection(c)) {
      area->MoveBy(scaled.x, scaled.y);
      if (m_mode == kContent) h->MoveFloatSelectionItem(scaled);
      m_overlayChanged = 1;
      h->SetViewsSelectionState(0);
      batch.selectionChanged = batch.redrawOverlay = 1;
    }
    if (C3DLTControl *layout = Find3DLTControl(view)) layout->Render(1);
    if (!dirty.IsRectEmpty()) batch.AddRect(dirty);
    batch.Flush();
    m_layersMoved = 1;
  } else if (movesObjects(c)) {
    QVLayerPtrArray targets;
    GetMoveTargets(page->GetLayerArray(), targets);
    int rulers = 0;
    for (int i = 0; i < targets.GetSize(); ++i) {
      QVLayer *l = targets[i];
      l->OffsetOffset(scaled);
      l->PushModify();
      if (l->IsRulerFunction() == 1)
        if (auto *function = dynamic_cast<QVRulerFunction *>(l)) function->RefreshRulerImage();
      if (l->GetLayerCategory() == 0x2000001) rulers = 1;
    }
    if (rulers) view->NotifyRulerControls();
    // Objects are drawn in the overlay, so the release asks for an overlay update and not for the
    // page image.
    m_layersMoved = 0;
    m_overlayChanged = 1;
    if (c == 0x800) {
      h->UpdateAllViews(0, PAGEVIEW_UPDATE_GRID, nullptr);
    } else {
      CPageViewRefresh batch(view);
      batch.Begin();
      batch.redrawOverlay = 1;
      batch.Flush();
    }
  }
}

// Keeps the state before the gesture for the undo items. Angle and scale are needed by the turn
// gesture alone.
void CLayerMoveTool::TakeToneStart(CPageView *view) {
  QVToneLayer *tone = asTone(GetMoveTargetLayer(pageOf(view)));
  if (!tone) return;
  m_startOffset = tone->GetToneOffset();
  m_startAnglePoint = tone->GetToneAnglePoint();
  if (m_mode != kToneTurn) return;
  m_startAngle = toneAngle(tone);
  m_startScale = toneScale(tone);
  // A tone whose angle point was not moved by hand turns about the middle of its extent: 100 to
  // 300 across and 0 to 100 down gives 200,50. Offset and point are then read again, so that the
  // undo record starts from this state.
  if (!tone->IsMovedAnglePoint()) {
    const UCRect e = extentOf(tone);
    if (!e.IsRectEmpty()) {
      tone->ChangeToneAnglePoint(UCPointD((e.left + e.right) / 2.0, (e.top + e.bottom) / 2.0));
      m_startOffset = tone->GetToneOffset();
      m_startAnglePoint = tone->GetToneAnglePoint();
    }
  }
}

// Turns a page step into the pattern's own direction, because the offset of a tilted pattern is
// counted along its tilted axes. Type 1 and an angle of 0 use the step unchanged.
UCPoint CLayerMoveTool::PatternStep(CPageView *view, QVToneLayer *tone, const UCPoint &previous, const UCPoint &current) {
  int angle = toneAngle(tone);
  // A view mirrored in one direction reverses the sense of rotation, so 30 becomes 330. Mirrored
  // in both, the two reversals cancel out.
  if (view->GetReverseH() != view->GetReverseV()) angle = 360 - angle;
  if (tone->GetToneType() == 1 || angle % 360 == 0) return current - previous;
  UCPoint a, b;
  view->PageToWindowPoint(a, previous.x, previous.y);
  view->PageToWindowPoint(b, current.x, current.y);
  UCRect client;
  view->GetClientRect(client);
  POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
  POINT pa{a.x, a.y}, pb{b.x, b.y};
  // Both points turn about the same centre, so the centre drops out of their difference and any
  // fixed point would serve.
  ulRotatePoint(&pa, angle, &centre);
  ulRotatePoint(&pb, angle, &centre);
  UCPoint qa, qb;
  view->WindowToPagePoint(qa, pa.x, pa.y);
  view->WindowToPagePoint(qb, pb.x, pb.y);
  return qb - qa;
}

// Changes each target tone by one step according to the mode. Type 7 is left alone here and in
// RecordTones, so that no undo item is written for a tone that did not change.
void CLayerMoveTool::MoveTones(CPageView *view, const UCPoint &previous, const UCPoint &current) {
  CPageDocHandler *h = handlerOf(view);
  QVPageDocument *page = h->GetPageDocument();
  const UCPoint step = current - previous;
  if (m_mode != kAnglePoint && step.x == 0 && step.y == 0) return;
  QVLayerPtrArray targets;
  GetMoveTargets(page->GetLayerArray(), targets);
  UCRect dirty;
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVToneLayer *tone = asTone(targets[i]);
    if (!tone || tone->GetToneType() == 7) continue;
    if (m_mode == kAnglePoint) {
      if (tone->ChangeToneAnglePoint(UCPointD(current.x, current.y))) {
        // Marks the point as placed by hand, which keeps TakeToneStart from centring it again at
        // the next turn.
        tone->SetMovedAnglePoint(1);
        m_overlayChanged = 1;
      }
      continue;
    }
    if (tone->IsSelected() != 1) continue;
    if (m_mode == kToneOffset) {
      const UCPoint d = PatternStep(view, tone, previous, current);
      tone->SetToneOffset(tone->GetToneOffset() + UCPointD(d.x, d.y));
    } else {
      // Turning and scaling are measured in window coordinates, from the angle point to the
      // previous and the current cursor position.
      UCPointD q;
      const UCPointD &ap = tone->GetToneAnglePoint();
      view->PageToWindowPointD(q, ap.x, ap.y);
      UCPointD wp, wc;
      view->PageToWindowPointD(wp, previous.x, previous.y);
      view->PageToWindowPointD(wc, current.x, current.y);
      // Alt holds the angle at its starting value, so the drag can scale without turning.
      if (down(VK_MENU)) {
        setToneAngle(tone, m_startAngle);
      } else {
        const int a = wholeDegrees(wp.y - q.y, wp.x - q.x), b = wholeDegrees(wc.y - q.y, wc.x - q.x);
        // Adding 360 keeps the sum from going negative. When the cursor passes from 350 to 10
        // degrees, an angle of 30 becomes 30 + 10 - 350 + 360 = 50, a turn of 20.
        setToneAngle(tone, (toneAngle(tone) + b - a + 360) % 360);
      }
      const double before = std::hypot(wp.x - q.x, wp.y - q.y);
      // A previous point on the angle point gives no ratio: that step does not scale.
      double ratio = before > 0 ? std::hypot(wc.x - q.x, wc.y - q.y) / before : 1.0;
      const int type = tone->GetToneType();
      if (type == 2) {
        if (down(VK_SHIFT)) {
          m_startScale = tone->GetTone().GetLine();
          ratio = 1;
        } else {
          const double old = tone->GetTone().GetLine();
          const double want = old * ratio, kept = std::clamp(want, 0.1, 50.0);
          // When the limit cuts the value, the ratio is recomputed so that the offset below
          // follows what was applied. From 40 with a ratio of 2 the wish is 80, the value kept is
          // 50, and the ratio becomes 1.25.
          if (kept != want && old > 0) ratio = kept / old;
          tone->GetTone().SetLine(kept);
        }
        const UCPointD off = tone->GetToneOffset();
        // Scales the distance between offset and angle point, so the pattern grows or shrinks
        // about that point. With the point at 100, an offset of 120 and a ratio of 1.25, the new
        // offset is 125.
        tone->SetToneOffset(UCPointD(ap.x + (off.x - ap.x) * ratio, ap.y + (off.y - ap.y) * ratio));
      } else if (type == 3 || type == 5) {
        // Shift brings the starting scale back. The call returns the correction that the new scale
        // asks of the offset, which is added below.
        const double scale = down(VK_SHIFT) ? m_startScale : tone->GetTone().GetImageResolution() * ratio;
        const UCPointD fix = tone->GetTone().SetImageResolution(scale, ap, tone->GetToneOffset());
        if (fix.x != 0 || fix.y != 0) tone->SetToneOffset(tone->GetToneOffset() + fix);
      }
      tone->DisposeWorkData();
    }
    dirty = unite(dirty, extentOf(tone));
    tone->SetEditOffscreen();
    tone->PushModify();
    m_layersMoved = 1;
  }
  // Moving the angle point is shown in the overlay alone, so no part of the page image is marked
  // for redrawing.
  if (m_mode == kAnglePoint) {
    if (m_overlayChanged) h->UpdateAllViews(0, PAGEVIEW_UPDATE_OVERLAY, nullptr);
    return;
  }
  if (m_mode == kToneTurn) refreshToneView();
  // The pattern is drawn anew where the edited layers lie, on this page.
  const QVPageInfo *info = page->GetPageInfo();
  const UCRect stale = dirty & UCRect(0, 0, info->GetWidthAsPixel(), info->GetHeightAsPixel());
  if (!stale.IsRectEmpty()) view->InvalidateDocRect(&stale);
}

// Writes the undo items for a tone gesture. The tones already hold their final values; a turn or
// angle point move is recorded by comparing these with what TakeToneStart kept.
void CLayerMoveTool::RecordTones(CPageView *view, const UCPoint &start, const UCPoint &end) {
  CPageDocHandler *h = handlerOf(view);
  QVLayerPtrArray targets;
  GetMoveTargets(h->GetPageDocument()->GetLayerArray(), targets);
  // Takes over the item in both cases: it goes into the group or is deleted, so callers must not
  // touch it afterwards.
  const auto keep = [this](CDoItem *item, int changed) {
    if (changed && m_group)
      m_group->AddChild(item);
    else
      delete item;
  };
  for (int i = 0; i < targets.GetSize(); ++i) {
    QVToneLayer *tone = asTone(targets[i]);
    if (!tone || tone->GetToneType() == 7) continue;
    if (m_mode == kToneOffset) {
      // Computed again for the whole drag and for each layer, because layers with different angles
      // move their patterns by different offsets.
      const UCPoint d = PatternStep(view, tone, start, end);
      auto *item = new CDoItemMoveToneLayer(h, tone);
      item->SetMove(UCPointD(d.x, d.y));
      keep(item, item->End(tone));
    } else if (m_mode == kToneTurn) {
      const int32_t angle = toneAngle(tone);
      // Turning and scaling are kept as two items, and each is left out when its value did not
      // change.
      if (angle != m_startAngle) {
        auto *item = new CDoItemRotateToneLayer(h, tone);
        item->SetBefore(m_startOffset, m_startAnglePoint);
        keep(item, item->SetAfter(tone, tone->GetToneOffset(), tone->GetToneAnglePoint(), angle - m_startAngle));
      }
      const double scale = toneScale(tone);
      // The small tolerance keeps floating-point noise from being recorded as a zoom. The item
      // stores the ratio of end to start: from 20 to 30 it is 1.5.
      if (std::fabs(scale - m_startScale) >= 1e-8) {
        auto *item = new CDoItemZoomToneLayer(h, tone);
        item->SetBefore(m_startOffset, m_startAnglePoint);
        keep(item, item->SetAfter(tone, tone->GetToneOffset(), tone->GetToneAnglePoint(),
                                  m_startScale > 0 ? scale / m_startScale : 1.0));
      }
    } else if (m_mode == kAnglePoint) {
      const UCPointD &ap = tone->GetToneAnglePoint();
      if (ap.x != m_startAnglePoint.x || ap.y != m_startAnglePoint.y) {
        // The zoom item serves for a moved angle point too: with a ratio of 1.0 it carries the new
        // point and offset without any scaling.
        auto *item = new CDoItemZoomToneLayer(h, tone);
        item->SetBefore(m_startOffset, m_startAnglePoint);
        keep(item, item->SetAfter(tone, tone->GetToneOffset(), ap, 1.0));
      }
    }
  }
  // The selection does not follow a tone gesture, so its prepared item is dropped.
  delete m_selectionItem;
  m_selectionItem = nullptr;
}

// Adds the finished layer move to the running recording. The top left corner of all targets
// together is stored, either as it is now or, in relative mode, as its distance from the corner
// PrepareMove measured: from 100 to 160 pixels gives the length of 60.
void CLayerMoveTool::RecordAction(CPageView *view) {
  CCommandTable *table = recorder();
  QVPageDocument *page = pageOf(view);
  if (!table || !page || !m_boundsKnown) return;
  QVLayerPtrArray targets;
  GetMoveTargets(page->GetLayerArray(), targets);
  UCRect now;
  for (int i = 0; i < targets.GetSize(); ++i) now = unite(now, extentOf(targets[i]));
  CLayerMoveToolParam *p = Param();
  const int relative = p && p->actionAddMode == 1;
  const double dpi = page->GetBaseResolution();
  const auto mm = [dpi](int pixels) { return UCLength(pixels, 0, dpi).GetAs(2); };
  auto data = std::make_unique<CCommandToolLayerMoveData>();
  data->relative = relative;
  data->position = relative ? UCPointD(mm(now.left - m_startBounds.left), mm(now.top - m_startBounds.top))
                            : UCPointD(mm(now.left), mm(now.top));
  // The release gives up ownership here, so the tool must not use the data after this call.
  table->RecordStep(kRecordId, data.release());
}

// Ends a move whose layers already lie in their new place, by creating the undo items for the
// distance from start to end. Equal points create none, yet the leftovers are still cleaned up and
// the mode is reset.
void CLayerMoveTool::FinishMove(CPageView *view, const UCPoint &start, const UCPoint &end) {
  CPageDocHandler *h = handlerOf(view);
  if (!h) return;
  if (h->HasFloatMove()) {
    // The commit of the float move records the step.
    DropItems();
    return;
  }
  QVPageDocument *page = h->GetPageDocument();
  QVLayer *target = GetMoveTargetLayer(page);
  const bool tone = m_mode == kToneOffset || m_mode == kToneTurn || m_mode == kAnglePoint;
  if (end != start && target) {
    if (tone) {
      RecordTones(view, start, end);
    } else {
      // Equals the sum of the steps MoveLayers applied, since those were differences of the same
      // scaled offset. Scaling in another way here would make undo miss the old position by some
      // pixels.
      const UCPoint total = ScaledStep(view, end - start);
      QVLayerPtrArray targets;
      GetMoveTargets(page->GetLayerArray(), targets);
      for (int i = 0; i < targets.GetSize(); ++i) {
        const uint32_t c = targets[i]->GetLayerCategory();
        if (!movesByOffset(c) && !movesObjects(c)) continue;
        auto *item = new CDoItemMoveLayer(h, targets[i]);
        item->Begin(targets[i]);
        item->AddMove(total);
        if (item->End(targets[i]) == 1 && m_group)
          m_group->AddChild(item);
        else
          delete item;
        // A layer that holds rulers draws them anew where it now lies.
        if (targets[i]->IsRulerFunction() == 1)
          if (auto *rulers = dynamic_cast<QVRulerFunction *>(targets[i])) rulers->RefreshRulerImage();
      }
      RecordAction(view);
      if (m_selectionItem && movesSelection(target->GetLayerCategory())) {
        m_selectionItem->Move(total);
        if (m_selectionItem->End(h->GetSelectArea()) && m_group)
          m_group->AddChild(m_selectionItem);
        else
          delete m_selectionItem;
        // Cleared because the item now belongs to the group or is gone; the delete further down
        // would otherwise free it a second time.
        m_selectionItem = nullptr;
      }
    }
  }
  delete m_selectionItem;
  m_selectionItem = nullptr;
  if (target) h->BackupLayer(target, 1);
  m_mode = kUndecided;
}

// Gives the group to the undo manager, which owns it from then on. A group without children is
// deleted, so a click without movement leaves no undo step.
void CLayerMoveTool::CommitGroup(CPageView *view) {
  CPageDocHandler *h = handlerOf(view);
  // Taken out of the member first, so the next MakeGroup begins a new group and a new offset.
  CDoItemMulti *group = m_group;
  m_group = nullptr;
  m_itemsHandler = nullptr;
  // While a tone view previews or edits, the palette holds the program modal and the step is its own.
  CBaseApp *app = GetApp();
  const int blocked = shownToneView() >= 0 && app && app->GetModalDepth() > 0;
  if (group && h && group->GetChildCount() > 0 && !blocked)
    h->GetDoManager()->AddItem(group);
  else
    delete group;
}

void CLayerMoveTool::RedrawPage(CPageView *view) {
  QVPageDocument *page = pageOf(view);
  if (!page) return;
  CPageViewRefresh batch(view);
  batch.BeginMode(0, 1);
  batch.SetRect(UCRect(0, 0, page->GetPageInfo()->GetWidthAsPixel(), page->GetPageInfo()->GetHeightAsPixel()));
  batch.Flush();
}

// Turns the two change flags into one update of all views, and does nothing when neither is set.
// Callers must clear the flags afterwards, or the next refresh would repeat this one.
void CLayerMoveTool::RefreshViews(CPageView *view, int baseFlags) {
  CPageDocHandler *h = handlerOf(view);
  if (!h) return;
  if (m_layersMoved || m_overlayChanged) {
    const int flags = baseFlags | (m_layersMoved ? 0 : 1);
    const int code = (m_layersMoved ? PAGEVIEW_UPDATE_IMAGE : 0) | (m_overlayChanged ? PAGEVIEW_UPDATE_OVERLAY : 0);
    h->UpdateAllViews(flags, code, nullptr);
  }
}

// Finishes a drag. While an arrow key is held the move is left for the key's release, and after a
// refused press just the mode is reset.
void CLayerMoveTool::OnLButtonUp(const TOOL_EVENT &e) {
  CPageView *view = e.view;
  ReleaseCapture(view);
  if (m_mode == kRefused) {
    m_mode = kUndecided;
  } else if (!IsArrowHeld() && view) {
    UCPoint start;
    view->WindowToPagePoint(start, m_pressPoint.x, m_pressPoint.y);
    // Remembered now because FinishMove sets the mode back to kUndecided.
    const bool tone = m_mode == kToneOffset || m_mode == kToneTurn || m_mode == kAnglePoint;
    // The end is the press point plus the gathered steps, not the place of the release, so
    // distance covered by automatic scrolling is included.
    FinishMove(view, start, start + m_offset);
    if (!tone) {
      CSelectArea *area = selectionOf(view);
      if (area && area->SelectVectorStrokes() == 1) m_overlayChanged = 1;
    }
    m_offset = UCPoint(0, 0);
    if (!m_layersMoved && !m_overlayChanged && tone && asTone(GetMoveTargetLayer(pageOf(view))))
      RedrawPage(view);
    else
      RefreshViews(view, 0xC);
    m_layersMoved = m_overlayChanged = 0;
    if (!handlerOf(view) || !handlerOf(view)->HasFloatMove()) CommitGroup(view);
  }
  m_tonePress = 0;
  CTool::OnLButtonUp(e);
}

void CLayerMoveTool::OnKeyDown(const TOOL_EVENT &e) {
  OnArrowKey(e, 1);
  CTool::OnKeyDown(e);
}

void CLayerMoveTool::OnKeyUp(const TOOL_EVENT &e) {
  OnArrowKey(e, 0);
  CTool::OnKeyUp(e);
}

// Handles an arrow key going down or up. All steps from the first press to the first release form
// one run and one undo step.
void CLayerMoveTool::OnArrowKey(const TOOL_EVENT &e, int isDown) {
  CPageView *view = e.view;
  QVPageDocument *page = pageOf(view);
  if (!page) return;
  int index = arrowIndex(e.key);
  if (index < 0) {
    // Any key released ends an arrow run.
    if (isDown || !IsArrowHeld()) return;
    std::fill(std::begin(m_arrows), std::end(m_arrows), 0);
  } else {
    // Measured at the first arrow of a run alone, so the recorded bounds are those before any of
    // its steps.
    if (!IsArrowHeld() && isDown) PrepareMove(view);
    m_arrows[index] = isDown;
  }
  CPageDocHandler *h = handlerOf(view);
  QVLayerPtrArray targets;
  GetMoveTargets(page->GetLayerArray(), targets);
  bool asLayers = false;
  for (int i = 0; i < targets.GetSize() && !asLayers; ++i) asLayers = movesAsLayer(targets[i]);
  const UCPoint step =
      index >= 0 ? CPageView::GetArrowKeyMoveOffset(view, static_cast<int>(e.key), down(VK_SHIFT), down(VK_CONTROL),
                                                    down(VK_MENU))
                 : UCPoint(0, 0);
  // With a selection the arrows move its content: the first press lifts it into a float move, and
  // further presses shift it. The undo step is then left to the commit of that float move.
  if (!asLayers && selectionOf(view)) {
    if (!h->HasFloatMove()) {
      m_mode = kContent;
      if (isDown) StartFloat(view);
    }
    if (m_mode != kRefused) {
      if (isDown) {
        if (!m_group) MakeGroup(view);
        MoveStep(view, UCPoint(0, 0), step);
      } else {
        FinishMove(view, UCPoint(0, 0), UCPoint(0, 0));
      }
      RefreshViews(view, 13);
    }
    if (!isDown && m_mode == kRefused) m_mode = kUndecided;
    m_layersMoved = m_overlayChanged = 0;
    return;
  }
  DropItemsOfOtherHandler(view);
  if (!isDown) {
    // The gathered offset serves as the end point, with 0,0 as the start, so the whole run is
    // recorded as one distance.
    if (m_offset != UCPoint(0, 0)) {
      FinishMove(view, UCPoint(0, 0), m_offset);
      m_offset = UCPoint(0, 0);
      CommitGroup(view);
      RefreshViews(view, 0xC);
      m_layersMoved = m_overlayChanged = 0;
    }
    // Every arrow is cleared, so with two keys held the run ends at the first release, and a
    // repeat of the other key begins a new one.
    std::fill(std::begin(m_arrows), std::end(m_arrows), 0);
    return;
  }
  if (down(VK_CONTROL) || !CanStart(view)) return;
  QVLayerArray *layers = page->GetLayerArray();
  for (int i = 0, n = 0; i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l->IsSelected() != 1) continue;
    if (n++ > 0 && (l->IsLocked() == 1 || !l->IsModifiable())) return;
  }
  MakeGroup(view);
  // Set directly, so MoveStep does not look for a tone gesture: arrow keys move a tone layer
  // itself whatever the tone mode is.
  m_mode = kLayers;
  MoveStep(view, UCPoint(0, 0), step);
  RefreshViews(view, 0xC);
  m_layersMoved = m_overlayChanged = 0;
}

// The modifier keys are read live, so over a tone the cursor shows before the press which gesture
// would begin. If the cursor resource cannot be loaded, the base class chooses one.
void CLayerMoveTool::SetCursor(CPageView *view, int x, int y, UCCursor &cursor) {
  QVLayer *target = GetMoveTargetLayer(pageOf(view));
  int id = 163;
  if (asTone(target)) {
    if (m_mode == kToneTurn || IsToneTurnGesture(view))
      id = 998;
    else if (m_mode == kToneOffset || IsToneMoveGesture(view))
      id = 997;
    else if (m_mode == kAnglePoint || IsAnglePointGesture(view))
      id = 239;
  }
  cursor.LoadCursorA(qvResGetModuleHandle("qvwRes"), id);
  if (cursor.IsValid())
    cursor.SetCursor(nullptr);
  else
    CTool::SetCursor(view, x, y, cursor);
}
