/*
 * Turns mouse and tablet input on the page view into calls on a tool. A press sets gestureState,
 * and DispatchToTool carries it through drag and release as it tells the tool. DispatchPackets
 * wraps that call and afterwards settles a capture that was lost or an end that was asked for
 * meanwhile. GetActiveTool chooses the tool from the captured one, the held keys and the tool
 * manager, and GetTool adds the notices tools get when a temporary one takes over. A drag that
 * began on one of the view's own controls uses the same states but goes to the control instead of
 * a tool.
 */
#include <cmath>
#include <cstring>

#include "app/palettes/propertypalette.h"
#include "app/palettes/propertytextview.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/navigatorredraw.h"
#include "app/tools/tool.h"
#include "app/tools/tooltable.h"
#include "app/view/brushtracking.h"
#include "app/view/pageeditview.h"

#include "app/tools/navigatorredraw.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "common/window/uccursor.h"
#include "platform/digit/qvdigimanager.h"

namespace {

constexpr uint32_t kHand = ToolFourCC("HAND"), kRotate = ToolFourCC("ROT "), kZoom = ToolFourCC("ZOOM"),
                   kEraser = ToolFourCC("ERAS"), kSelectObject = ToolFourCC("SLOB"),
                   kSelectLayer = ToolFourCC("SLLY"), kLayerMove = ToolFourCC("LYMV"),
                   kColorPick = ToolFourCC("SPUI"), kText = ToolFourCC("TEXT"), kSpecial = kSpecialToolKind,
                   kTrackingSample = ToolFourCC("BRTS"), kCurve = ToolFourCC("CURV"), kLine = ToolFourCC("LINE");

// The raster undo records take their before pixels from the handler's copy of the current layer. A
// page shown first, or a layer made current without the view, has none yet: the copy is taken before
// the first press changes the layer.
void KeepLayerCopyForUndo(CPageDocHandler *handler) {
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  QVLayer *current = page ? page->GetCurrentLayer() : nullptr;
  if (!current || current->IsVectorLayer() || !current->GetOffscreenImage()) return;
  // A copy that already belongs to the current layer is kept, so only a missing or foreign one is
  // replaced.
  if (handler->GetLayerBackup()->GetLayer() != current) handler->BackupLayer(current, 1);
}

// The tools Ctrl alone turns into object selection.
bool IsPenLike(uint32_t id) {
  static const uint32_t kIds[] = {ToolFourCC("PEN "), ToolFourCC("PNCL"), ToolFourCC("MAGI"), kEraser,
                                  ToolFourCC("SMBR"), ToolFourCC("CSBR"), ToolFourCC("PATH"), ToolFourCC("LINE"),
                                  ToolFourCC("CURV"), ToolFourCC("PLLN"), ToolFourCC("RCUT")};
  for (uint32_t k : kIds)
    if (k == id) return true;
  return false;
}

uint32_t IdOf(CTool *tool) { return tool ? tool->GetKindId() : 0; }

// One value shared by all page views, so a temporary tool begun in one view is properly ended when
// another view asks for its tool. 0 means that none is shown.
uint32_t &shownTemporaryTool() {
  static uint32_t id = 0;
  return id;
}

// While the text tab edits a balloon shown in this view, its tail buttons ask for the curve or the line
// tool, whatever tool is current; 0 otherwise.
uint32_t TailToolOf(CPageView *view) {
  CBaseApp *app = GetApp();
  auto *palette = app ? dynamic_cast<CPropertyPalette *>(app->FindPalette(PALETTE_PROPERTY)) : nullptr;
  CPropertyTextView *text =
      palette && palette->GetCurrentViewKind() == PROPERTY_TEXT ? palette->GetTextView() : nullptr;
  // The text must be edited in this very view; other views keep their own choice of tool.
  if (!text || !text->IsEditing() || text->GetPageView() != view) return 0;
  const uint32_t id = text->GetTextFrameToolId();
  return id == kCurve || id == kLine ? id : 0;
}

// Without a tool manager nothing is tracked or corrected.
struct PlainTracking : CBrushTrackingMng {
  int IsTrackingToolCurrent() override { return 0; }
  CTool *GetInputTool() override { return nullptr; }
  void BeginSampleStroke() override {}
  void AddSamplePacket(const QVDPacket &) override {}
  void EndSampleStroke() override {}
  void ApplyCorrection(QVDPacket &) override {}
};

// Gives a usable object in each case, so callers need no null test: with no manager behind it,
// they get the one that does nothing.
CBrushTrackingMng &trackingOf(CToolManager *tools) {
  static PlainTracking plain;
  CBrushTrackingMng *m = CBrushTrackingMng::Get(tools ? tools->GetBrushTrackingMng() : nullptr);
  return m ? *m : plain;
}

}  // namespace

uint32_t CPageEditView::GetShownTemporaryTool() { return shownTemporaryTool(); }
void CPageEditView::ResetShownTemporaryToolForTests() { shownTemporaryTool() = 0; }

// The high bit of GetKeyState means that the key is down. The answer is made exactly 1, which
// comparisons such as control == 1 in GetActiveTool rely on.
int CPageEditView::IsKeyDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) ? 1 : 0; }

int CPageEditView::HoldsCapture() { return m_hWnd && GetCapture() == m_hWnd; }

CToolManager *CPageEditView::GetToolManager() {
  CBaseApp *app = GetApp();
  return app ? app->GetToolManager() : nullptr;
}

void CPageEditView::GetCursorClient(UCPoint &out) {
  POINT p{0, 0};
  ::GetCursorPos(&p);
  if (m_hWnd) ::ScreenToClient(m_hWnd, &p);
  out = UCPoint(p.x, p.y);
}

// Looks the key up by name in the table of preference fields. The fallback is returned without an
// application or preferences, and also for a key the table does not hold.
int CPageEditView::PreferenceOn(const char *key, int fallback) {
  CBaseApp *app = GetApp();
  const CAppPreference *prefs = app ? app->GetPreferences() : nullptr;
  if (!prefs) return fallback;
  int count = 0;
  const CAppPreference::Field *fields = CAppPreference::GetFields(count);
  for (int i = 0; i < count; ++i)
    if (fields[i].i && std::strcmp(fields[i].key, key) == 0) return prefs->*fields[i].i;
  return fallback;
}

void CPageEditView::FillEvent(TOOL_EVENT &e, const UCPoint &window) {
  // Clears the whole event, the packet included, so a caller must put its packet in after this
  // call.
  e = TOOL_EVENT{};
  e.view = this;
  e.window = window;
  WindowToCanvas(e.canvas, window.x, window.y);
  WindowToPagePoint(e.page, window.x, window.y);
  CBaseApp *app = GetApp();
  if (CAppColorSet *colors = app ? app->GetColorSlots() : nullptr) {
    e.color = colors->GetCurrentDisplayColor();
    e.subColor = static_cast<uint32_t>(colors->GetCurrentSlot());
  }
}

// The first rule that matches wins: captured tool, tracking tool, held keys and eraser end,
// transform tool, forced tool, tail tool and finally the current tool. temporary becomes 1 when a
// tracking, key, eraser or tail rule answers, which tells the caller to hold that tool for the
// stroke. An already captured tool is answered with 0.
CTool *CPageEditView::GetActiveTool(int *temporary) {
  int scratch = 0;
  int &temp = temporary ? *temporary : scratch;
  temp = 0;
  if (capturedTool) {
    // A special tool left over from an earlier stroke is dropped at a new left press, so that the
    // keys are read again.
    if (IdOf(capturedTool) != kSpecial || gestureState != GESTURE_LEFT_PRESS) return capturedTool;
    capturedTool = nullptr;
  }
  CToolManager *tools = GetToolManager();
  if (!tools) return nullptr;
  CTool *current = tools->GetCurrentTool();
  auto find = [tools](uint32_t id) { return tools->FindTool(id); };
  const int space = IsKeyDown(VK_SPACE), shift = IsKeyDown(VK_SHIFT), control = IsKeyDown(VK_CONTROL),
            alt = IsKeyDown(VK_MENU);

  CBrushTrackingMng &tracking = trackingOf(tools);
  // While a tracking tool is current, Space is the only key that changes the tool; the eraser end
  // and the other combinations are not looked at.
  if (tracking.IsTrackingToolCurrent()) {
    temp = 1;
    if (space) return find(shift ? kRotate : control ? kZoom : kHand);
    CTool *input = tracking.GetInputTool();
    return input ? input : current;
  }

  if (ChoosesTool()) {
    // The eraser end takes the current tool's place as base, so the key combinations are judged
    // against the eraser. If none of them applies, the eraser itself stays as the answer.
    CTool *candidate = eraserTip ? find(kEraser) : nullptr;
    CTool *base = candidate ? candidate : current;
    CTool *found = candidate;
    // Ctrl with one of these letters down does not switch to object selection, so a shortcut such
    // as Ctrl+Z leaves the tool alone.
    auto otherKeyHeld = [this] {
      static const int kHeld[] = {'Z', 'X', 'C', 'V', 'A', 'S', 'D', 'Y'};
      for (int k : kHeld)
        if (IsKeyDown(k)) return true;
      return false;
    };
    if (space) {
      // Shift wins over Ctrl when both are held with Space.
      found = find(shift ? kRotate : control ? kZoom : kHand);
    } else if (control && alt) {
      if (base && base->AllowsBrushResize()) {
        // The special tool acts on another tool, so its operand must be set before it is handed
        // out.
        tools->GetSpecialTool().operand = base;
        found = &tools->GetSpecialTool();
      }
    } else if (control == 1 && IsPenLike(IdOf(base)) && !otherKeyHeld()) {
      found = find(kSelectObject);
    } else if (alt == 1 && IdOf(base) == kLayerMove) {
      // Alt exchanges the two layer tools in both directions.
      found = find(kSelectLayer);
    } else if (alt == 1 && IdOf(base) == kSelectLayer) {
      found = find(kLayerMove);
    } else if (control == 1 && IdOf(base) == kColorPick) {
      found = find(kLayerMove);
    } else if ((GetPadmoteButtonWord() & ((1u << 2) | (1u << 7))) && base && base->AllowsColorPick()) {
      found = find(kColorPick);
    }
    // A lookup that gave nothing falls through to the rules below.
    if (found) {
      temp = 1;
      return found;
    }
  }

  if (IsTransforming() && tools->GetTransformTool()) return tools->GetTransformTool();
  if (tools->GetForcedTool()) return tools->GetForcedTool();
  if (const uint32_t tail = TailToolOf(this))
    if (CTool *t = find(tail)) {
      temp = 1;
      return t;
    }
  // While the text tab edits, the palette holds the Hand as the person's tool itself; the text tool stays
  // the page's for the balloon's frame, and its tail buttons' tools are answered above.
  return current;
}

// Answers what GetActiveTool chose and tells the tools about a change. With the pen current,
// pressing Ctrl calls EndTemporaryUse on the pen and BeginTemporaryUse on object selection;
// letting go calls them the other way round. This runs on each move and dispatch, so the shown id
// is what keeps a change from being told twice.
CTool *CPageEditView::GetTool(int *temporary) {
  CTool *t = GetActiveTool(temporary);
  CToolManager *tools = GetToolManager();
  CTool *current = tools ? tools->GetCurrentTool() : nullptr;
  const uint32_t c = IdOf(current), id = IdOf(t);
  uint32_t &shown = shownTemporaryTool();
  if (t && id != c) {
    // A nonzero c proves that current is not null, since IdOf gives 0 for null.
    if (shown == 0 && c != 0) current->EndTemporaryUse();
    if (shown != 0 && shown == id) return t;
    if (shown != 0) {
      if (CTool *old = tools ? tools->FindTool(shown) : nullptr) old->EndTemporaryUse();
      shown = 0;
    }
    // A tool that FindTool does not know gets no begin, and as the same lookup guards the end, no
    // end either.
    if (tools && tools->FindTool(id)) t->BeginTemporaryUse();
    shown = id;
  } else if (t && t == current && shown != 0) {
    if (CTool *old = tools ? tools->FindTool(shown) : nullptr) old->EndTemporaryUse();
    shown = 0;
    current->BeginTemporaryUse();
  }
  return t;
}

// Does nothing while a tool is forced. Otherwise the overlay is drawn again only if SetCurrentTool
// reports a change.
int CPageEditView::SyncTool() {
  if (!docHandler) return 0;
  CToolManager *tools = GetToolManager();
  if (tools && tools->GetForcedTool()) return 0;
  CTool *t = GetTool(nullptr);
  if (!SetCurrentTool(IdOf(t))) return 0;
  Update(PAGEVIEW_OVERLAY, nullptr);
  return 1;
}

// The spring tool is restored only when nothing is under way: the tool idle, the pointer not
// captured and the view free. A missing preference counts as on.
void CPageEditView::EndKeyHeldSwitch() {
  CTool *t = GetTool(nullptr);
  CToolManager *tools = GetToolManager();
  if (PreferenceOn("PrefToolShift", 1) && t && t->IsIdle() && !HoldsCapture() && IsFreeForTool() && tools)
    tools->RestoreSpringTool();
}

// The keys may choose a tool while the pointer is free, or while the gesture's own capture is held
// and the press has not reached a tool yet. Once the drag runs, or when the capture was not taken
// for the gesture, the choice is fixed.
int CPageEditView::ChoosesTool() {
  return !HoldsCapture() ||
         (gestureCapture && (gestureState == GESTURE_LEFT_PRESS || gestureState == GESTURE_RIGHT_PRESS));
}

void CPageEditView::DispatchPackets(const QVDPacket *packets, unsigned count) {
  // Counts nested calls, since a tool may set off another dispatch while it is being told. Only
  // the outermost call settles the capture and a pending end.
  ++dispatching;
  DispatchToTool(packets, count);
  if (--dispatching) return;
  // A pointer lost while the tool was being told (and not taken back) ends the gesture once the tool is done.
  const int end = endPending || (captureLost && !HoldsCapture());
  // Cleared before the gesture is ended, because the release dispatches again and would otherwise
  // find the same flags.
  captureLost = endPending = 0;
  if (end && IsGestureLive()) {
    EndGestureAsRelease();
    return;
  }
  EndGestureCapture();
}

void CPageEditView::TakeGestureCapture() {
  // A capture the window already holds is not claimed for the gesture: gestureCapture stays 0, and
  // EndGestureCapture will leave that capture alone.
  if (!m_hWnd || ::GetCapture() == m_hWnd) return;
  ::SetCapture(m_hWnd);
  gestureCapture = 1;
  // The number of requests at the press is kept, so that EndGestureCapture can tell whether a tool
  // asked for the pointer since.
  captureAsksAtPress = GetCaptureRequests();
}

void CPageEditView::EndGestureCapture() {
  if (!gestureCapture || IsGestureLive()) return;
  // Cleared before the release, since ReleaseCapture notifies the window at once and that call
  // should find the gesture's capture already given up.
  gestureCapture = 0;
  // A tool that asked for the pointer during the gesture keeps it for what it does next (a shape it
  // turns, a polyline's next corner) and lets go of it itself.
  if (GetCaptureRequests() == captureAsksAtPress && m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CPageEditView::OnGestureCaptureLost() {
  gestureCapture = 0;
  if (!IsGestureLive()) return;
  // While a tool is being told, the loss is only noted; DispatchPackets acts on it afterwards,
  // unless the capture has been taken back by then.
  if (dispatching) {
    captureLost = 1;
    return;
  }
  EndGestureAsRelease();
}

// Ends a live gesture as if the button had come up, so the tool gets its normal up call. During a
// dispatch it only leaves a request for DispatchPackets. Without a handler or a window there is
// nobody to tell, and the state is just cleared.
void CPageEditView::EndGestureAsRelease() {
  if (dispatching && docHandler && IsCreated()) {
    endPending = 1;
    return;
  }
  if (!docHandler || !IsCreated()) {
    gestureState = GESTURE_IDLE;
    controlDrag = mouseStroke = penDown = eraserTip = 0;
    capturedTool = nullptr;
    EndGestureCapture();
    return;
  }
  penDown = 0;
  if (controlDrag || gestureState == GESTURE_LEFT_PRESS || gestureState == GESTURE_LEFT_DRAG) {
    const bool pressed = gestureState == GESTURE_LEFT_PRESS;
    // In the press state no packet of this stroke has been dispatched, so lastPacket still belongs
    // to an earlier one and the press point is used instead.
    ReleaseLeft(POINT{pressed ? pressPoint.x : lastPacket.x, pressed ? pressPoint.y : lastPacket.y});
    return;
  }
  if (gestureState == GESTURE_RIGHT_PRESS || gestureState == GESTURE_RIGHT_DRAG) {
    gestureState = GESTURE_RIGHT_RELEASE;
    DispatchPackets(nullptr, 0);
    EndKeyHeldSwitch();
    SyncTool();
  }
}

// Tells the tool each packet and moves gestureState on. Null packets mean that the cursor position
// is the sample. The packet that opens a stroke gives the tool a button-down and a drag, so a
// click of one packet also reaches the drag code.
void CPageEditView::DispatchToTool(const QVDPacket *packets, unsigned count) {
  if (!docHandler || gestureState == GESTURE_IDLE) return;
  // Must be set before GetTool is called, as the choice of the eraser depends on it.
  if (packets && count && packets[0].pointerKind == QVD_POINTER_ERASER && ChoosesTool()) eraserTip = 1;
  int temporary = 0;
  CTool *t = GetTool(&temporary);
  // A tool that does not ask for all packets gets only the first of a batch. The count is also
  // raised from 0 to 1, so that a call without packets still runs the loop once.
  if (!t || !t->WantsAllPackets() || controlDrag || !packets || count == 0) count = 1;

  CBrushTrackingMng &tracking = trackingOf(GetToolManager());
  for (unsigned i = 0; i < count; ++i) {
    TOOL_EVENT e{};
    if (packets) {
      e.packet = packets[i];
      // The stroke starts where the button went down, although the first packet may have been
      // taken further on.
      if (i == 0 && gestureState == GESTURE_LEFT_PRESS) {
        e.packet.x = pressPoint.x;
        e.packet.y = pressPoint.y;
        e.packet.fx = pressPoint.x;
        e.packet.fy = pressPoint.y;
      }
    } else {
      UCPoint cursor;
      GetCursorClient(cursor);
      e.packet.x = cursor.x;
      e.packet.y = cursor.y;
      e.packet.fx = cursor.x;
      e.packet.fy = cursor.y;
    }
    // FillEvent clears the event, so the packet is kept here and put back after it.
    const QVDPacket sample = e.packet;
    FillEvent(e, UCPoint(sample.x, sample.y));
    e.packet = sample;
    UCPointD page;
    WindowToPagePointD(page, sample.fx, sample.fy);
    // Replaces the page point FillEvent made from whole window pixels by one rounded from the
    // fractional position: 2.5 gives 3 and -0.5 gives 0.
    e.page = UCPoint(static_cast<int>(std::floor(page.x + 0.5)), static_cast<int>(std::floor(page.y + 0.5)));

    // A drag that began on a control stays with it: moves and the release go to the control, and
    // no tool is told.
    if (controlDrag == 1 && !IsTransforming()) {
      if (gestureState == GESTURE_LEFT_DRAG) {
        if (OnCapturedControlMove(e.window) == 1) return;
      } else if (gestureState == GESTURE_LEFT_RELEASE) {
        ::ReleaseCapture();
        // Cleared before the control hears of the release, so that a call it makes back into the
        // view finds the gesture closed.
        capturedTool = nullptr;
        controlDrag = 0;
        gestureState = GESTURE_IDLE;
        OnCapturedControlRelease(e.window);
        if (HasSelection()) ::SetTimer(m_hWnd, PAGEVIEW_TIMER_SELECTION, 333, nullptr);
      }
      continue;
    }
    // A tool that cannot start ends the gesture here, without an up call.
    if (!t || !t->CanStart(this)) {
      gestureState = GESTURE_IDLE;
      capturedTool = nullptr;
      eraserTip = 0;
      return;
    }
    if (tracking.IsTrackingToolCurrent() && IdOf(t) == kTrackingSample) {
      if (gestureState == GESTURE_LEFT_PRESS) tracking.BeginSampleStroke();
      else if (gestureState == GESTURE_LEFT_DRAG) tracking.AddSamplePacket(sample);
      else if (gestureState == GESTURE_LEFT_RELEASE) tracking.EndSampleStroke();
    }
    // Samples keep the hand's own pressure; the tools see it corrected.
    tracking.ApplyCorrection(e.packet);
    switch (gestureState) {
      case GESTURE_LEFT_PRESS:
        KeepLayerCopyForUndo(docHandler);
        // Held for the whole stroke, so letting go of the key halfway does not change the tool.
        if (temporary) capturedTool = t;
        // Set before the tool is told, so that a dispatch arriving from inside its button-down is
        // taken as a drag and not as a second press.
        gestureState = GESTURE_LEFT_DRAG;
        t->OnLButtonDown(e);
        // Set between the two calls, so the first drag already finds the press as its previous
        // packet.
        t->lastPacket = sample;
        t->OnLButtonDrag(e);
        break;
      case GESTURE_LEFT_DRAG: t->OnLButtonDrag(e); break;
      case GESTURE_LEFT_RELEASE:
        // Idle before the up call, so that input arriving while the tool finishes does not find
        // this stroke still running.
        gestureState = GESTURE_IDLE;
        t->OnLButtonUp(e);
        capturedTool = nullptr;
        break;
      // The right button goes through the same order of steps as the left one.
      case GESTURE_RIGHT_PRESS:
        KeepLayerCopyForUndo(docHandler);
        if (temporary) capturedTool = t;
        gestureState = GESTURE_RIGHT_DRAG;
        t->OnRButtonDown(e);
        t->lastPacket = sample;
        t->OnRButtonDrag(e);
        break;
      case GESTURE_RIGHT_DRAG: t->OnRButtonDrag(e); break;
      case GESTURE_RIGHT_RELEASE:
        gestureState = GESTURE_IDLE;
        t->OnRButtonUp(e);
        capturedTool = nullptr;
        break;
      default: break;
    }
    t->lastPacket = sample;
    lastPacket = sample;
    // The end of the gesture also ends the batch; packets behind it are not told to the tool.
    if (gestureState == GESTURE_IDLE) {
      eraserTip = 0;
      return;
    }
  }
  // A press is still here only if the control branch passed over it and no tool took it, so it is
  // dropped.
  if (gestureState == GESTURE_LEFT_PRESS || gestureState == GESTURE_RIGHT_PRESS) {
    gestureState = GESTURE_IDLE;
    capturedTool = nullptr;
    eraserTip = 0;
  }
}

int CPageEditView::OnLButtonDown(POINT pt, int doubleClick) {
  // The last mouse gesture still runs: its release went where the view could not hear it.
  if (mouseStroke && !penDown && IsGestureLive()) EndGestureAsRelease();
  // The press waits for what comes next: a tablet's packets drive the stroke from there, else the mouse.
  if (BeginLeftPress(pt, doubleClick)) mouseStroke = 1;
  return 1;
}

// Feeds the mouse into a stroke that OnLButtonDown began. The first sample delivers the waiting
// press and then the move: a press at (10, 10) followed by a move to (14, 10) gives two
// dispatches, a release at (10, 10) only one.
void CPageEditView::MouseSample(POINT pt) {
  if (!mouseStroke || (gestureState != GESTURE_LEFT_PRESS && gestureState != GESTURE_LEFT_DRAG)) return;
  if (gestureState == GESTURE_LEFT_PRESS) {
    const QVDPacket press = QVDigiManager::MousePacket(pressPoint.x, pressPoint.y);
    DispatchPackets(&press, 1);
    // The tool may have refused or ended the stroke at its press, so the state is looked at again
    // before the move is sent.
    if (gestureState != GESTURE_LEFT_DRAG || (pt.x == pressPoint.x && pt.y == pressPoint.y)) return;
  }
  const QVDPacket p = QVDigiManager::MousePacket(pt.x, pt.y);
  DispatchPackets(&p, 1);
}

// Answers 1 when a press was begun, for a control or for a tool, and 0 when a gesture was running,
// the base view took the click or a double click was handled. For a tool nothing is dispatched
// yet; the press waits in GESTURE_LEFT_PRESS for its first sample.
int CPageEditView::BeginLeftPress(POINT pt, int doubleClick) {
  if (gestureState != GESTURE_IDLE || controlDrag) return 0;
  mouseStroke = 0;
  if (CPageView::OnLButtonDown(pt, doubleClick) || !docHandler) return 0;
  int temporary = 0;
  CTool *t = GetTool(&temporary);
  if (temporary) capturedTool = t;
  const UCPoint at(pt.x, pt.y);
  if (!HoldsCapture() && !IsTransforming() &&
      (doubleClick ? ControlsSecondPress(at) : ControlsPress(at)) == 1) {
    controlDrag = 1;
    // A control's drag skips the press state, as there is no tool press to deliver.
    gestureState = GESTURE_LEFT_DRAG;
    TakeGestureCapture();
    return 1;
  }
  if (doubleClick) {
    CTool *clicked = nullptr;
    // A tool without a double click of its own gets the second click as an ordinary press below.
    if (t && t->HasDoubleClick()) clicked = t;
    if (clicked) {
      TOOL_EVENT e;
      UCPoint cursor;
      GetCursorClient(cursor);
      FillEvent(e, cursor);
      clicked->OnDoubleClick(e);
      return 0;
    }
  }
  pressPoint = at;
  if (m_hWnd) {
    ::KillTimer(m_hWnd, PAGEVIEW_TIMER_UNDO);
    ::KillTimer(m_hWnd, PAGEVIEW_TIMER_TRACKING);
  }
  gestureState = GESTURE_LEFT_PRESS;
  TakeGestureCapture();
  return 1;
}

int CPageEditView::OnLButtonUp(POINT pt) {
  // While the pen is down, the mouse message does not end the stroke.
  if (penDown) return 1;
  if (CPageView::OnLButtonUp(pt) || !docHandler) return 1;
  ReleaseLeft(pt);
  return 1;
}

void CPageEditView::ReleaseLeft(POINT pt) {
  // A click gives its press as a pen's tap does.
  if (gestureState == GESTURE_LEFT_PRESS) MouseSample(pt);
  if (gestureState == GESTURE_LEFT_PRESS || gestureState == GESTURE_LEFT_DRAG) {
    CTool *t = GetTool(nullptr);
    // A tool that wants all packets gets the last one again as its release, keeping the values
    // that came with it; other tools get the cursor position.
    const bool withPacket = t && t->WantsAllPackets() && controlDrag == 0;
    // A copy, because DispatchToTool writes lastPacket while it works from the packet passed in.
    const QVDPacket p = lastPacket;
    pressPoint = UCPoint(0, 0);
    gestureState = GESTURE_LEFT_RELEASE;
    DispatchPackets(withPacket ? &p : nullptr, withPacket ? 1 : 0);
  } else if (capturedTool && capturedTool->IsIdle()) {
    capturedTool = nullptr;
  }
  mouseStroke = 0;
  // Comes after the dispatch, since the spring tool is restored only once the tool is idle and the
  // capture is gone.
  EndKeyHeldSwitch();
  SyncTool();
}

int CPageEditView::OnRButtonDown(POINT pt, int doubleClick) {
  if (CPageView::OnRButtonDown(pt, doubleClick) || !docHandler || gestureState != GESTURE_IDLE) return 1;
  if (HWND parent = m_hWnd ? GetParent(m_hWnd) : nullptr) SetActiveWindow(parent);
  // Read before TakeGestureCapture, after which the view would hold the capture in any case.
  rightPressCaptured = HoldsCapture();
  gestureState = GESTURE_RIGHT_PRESS;
  TakeGestureCapture();
  // Dispatched at once, whereas a left press waits for its first sample.
  DispatchPackets(nullptr, 0);
  return 1;
}

void CPageEditView::OnMouseMove(POINT pt) {
  CPageView::OnMouseMove(pt);
  if (!docHandler) return;
  if (gestureState == GESTURE_RIGHT_DRAG) {
    DispatchPackets(nullptr, 0);
    return;
  }
  MouseSample(pt);
  // Looked at again because the tool that was just told may have led to the page being detached.
  if (!docHandler) return;
  UpdateNavigatorInfo();
  const UCPoint at(pt.x, pt.y);
  CResourceID cursor;
  CTool *t = GetTool(nullptr);
  // The controls are asked first. A tool hears of the plain move only if none of them took it and
  // no gesture is running.
  if (ControlsMove(at, gestureState != GESTURE_IDLE, cursor) == 1) {
    if (cursor.IsValid() || cursor.IsSystem()) {
      UCCursor shown(m_hWnd);
      if (cursor.IsSystem()) shown.LoadCursorA(const_cast<char *>(cursor.GetName()));
      else shown.LoadCursorA(cursor.GetModuleHandle(), cursor.GetID());
      shown.SetCursor(nullptr);
    }
    if (t) t->UpdateCursor(this, pt.x, pt.y, 0);
  } else if (gestureState == GESTURE_IDLE && t) {
    TOOL_EVENT e;
    FillEvent(e, at);
    t->OnPointerMove(e);
  }
}

// Speaks to the manager's current tool and not to GetTool's answer, so a key-held tool is not told
// and no temporary switch is set off.
void CPageEditView::TellToolViewChanged() {
  CToolManager *tools = GetToolManager();
  CTool *current = tools ? tools->GetCurrentTool() : nullptr;
  if (!current || !docHandler) return;
  TOOL_EVENT e;
  UCPoint cursor;
  GetCursorClient(cursor);
  FillEvent(e, cursor);
  current->OnViewChanged(e);
}

void CPageEditView::OnMouseLeave() {
  CPageView::OnMouseLeave();
  if (!docHandler) return;
  if (CTool *t = GetTool(nullptr)) {
    TOOL_EVENT e;
    UCPoint cursor;
    GetCursorClient(cursor);
    FillEvent(e, cursor);
    t->OnPointerLeave(e);
  }
  // A right drag ends when the pointer leaves the view; a left drag runs on until its release.
  if (gestureState == GESTURE_RIGHT_DRAG) {
    gestureState = GESTURE_IDLE;
    EndGestureCapture();
  }
  UpdateNavigatorInfo();
}

int CPageEditView::OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) {
  // While the view holds the capture, the wheel goes to the current tool and is not passed to the
  // base view, even if there is no tool to take it.
  if (HoldsCapture()) {
    CToolManager *tools = GetToolManager();
    if (CTool *current = tools ? tools->GetCurrentTool() : nullptr) {
      TOOL_EVENT e;
      FillEvent(e, UCPoint(pt.x, pt.y));
      // The wheel's values travel in borrowed fields, and OnWheel must read them the same way:
      // notches in color, Ctrl in subColor, Shift in key, Alt in packet.x and the vertical flag in
      // packet.y. Negative notches have to be cast back to a signed type.
      e.color = static_cast<uint32_t>(notches);
      e.subColor = static_cast<uint32_t>(control);
      e.key = static_cast<uint32_t>(shift);
      e.packet.x = alt;
      e.packet.y = vertical ? 1 : 0;
      current->OnWheel(e);
    }
    return 1;
  }
  return CPageView::OnMouseWheel(pt, notches, control, shift, alt, vertical);
}
