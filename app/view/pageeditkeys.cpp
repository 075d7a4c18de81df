/*
 * Key presses and releases go first to the view's own handling of arrows and ruler shortcuts, and
 * what that leaves goes to the tool taking input. A running gesture swallows keys, except Escape
 * ending a captured drag and the keys of a layer selection tool that takes them itself.
 * keyReleased pairs a press that got through with the first release after it. A right release
 * finishes its own gesture, then lets the tool answer for the menu before the view opens one.
 */
#include <memory>

#include "app/controls/menu.h"
#include "app/shell/accelerator.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/tools/tooltable.h"
#include "app/view/pageeditview.h"
#include "app/view/pagemenumaps.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/qvpagedocument.h"

namespace {

constexpr uint32_t kSelectLayer = ToolFourCC("SLLY"), kLayerMove = ToolFourCC("LYMV"),
                   kTransform = ToolFourCC("TRNS");

// The ruler commands in the order their shortcuts are tried, with the ruler operation each one asks.
constexpr struct {
  int32_t command;
  int code;
} kRulerShortcuts[] = {{46001, 12}, {46002, 13}, {46003, 11}, {46004, 10}, {46005, 9}};

}  // namespace

CAccelerator *CPageEditView::GetShortcutSet() {
  CBaseApp *app = GetApp();
  return app ? app->GetShortcuts() : nullptr;
}

HWND CPageEditView::GetMenuOwner() {
  CBaseApp *app = GetApp();
  return app ? app->GetMainWindow() : nullptr;
}

int CPageEditView::ArrowKey(int key, int pressed, uint32_t *flags) {
  // The control layers move their own marks before the selection moves.
  if (ControlsKey(key, pressed) == 1) {
    if (flags) *flags = 0;
    return 1;
  }
  return docHandler->HandleArrowKey(this, key, pressed, flags);
}

int CPageEditView::RulerOperation(int pressed, int code, uint32_t *flags) {
  return docHandler->HandleRulerOperation(this, pressed, code, flags);
}

int CPageEditView::HandleRulerShortcut(int pressed, uint16_t keyCode, uint16_t modifiers) {
  CAccelerator *shortcuts = GetShortcutSet();
  // A key code of 0 is refused here, so a key without a code can't match an item whose own code is
  // 0.
  if (!shortcuts || !keyCode) return 0;
  for (const auto &r : kRulerShortcuts) {
    const CAccelItem *item = shortcuts->FindCommand(r.command);
    // Modifiers must match exactly: an item on Ctrl alone doesn't answer to Ctrl+Shift.
    if (!item || item->keyCode != keyCode || item->modifiers != modifiers) continue;
    uint32_t flags = 0;
    // The first match decides, even when the operation declines: the key for 46001 asks for code
    // 12 and later rows go untried.
    return RulerOperation(pressed, r.code, &flags) == 1 ? 1 : 0;
  }
  return 0;
}

int CPageEditView::HandleViewKey(int pressed, int key) {
  // Swallowing a release here also skips EndKeyHeldSwitch in OnKeyUp, so OnRButtonUp calls it once
  // the right gesture ends.
  if (gestureState != GESTURE_IDLE) return 1;
  CToolManager *tools = GetToolManager();
  if (IsTransforming() || (tools && tools->GetForcedTool())) return 0;
  const int control = IsKeyDown(VK_CONTROL), shift = IsKeyDown(VK_SHIFT), alt = IsKeyDown(VK_MENU);
  const uint16_t modifiers = static_cast<uint16_t>((control ? ACCEL_CTRL : 0) | (shift ? ACCEL_SHIFT : 0) |
                                                   (alt ? ACCEL_ALT : 0));
  const uint16_t keyCode = VirtualKeyToKeyCode(static_cast<UINT>(key));
  CTool *current = tools ? tools->GetCurrentTool() : nullptr;
  // Shift alone leaves the arrows on; the layer move tool gets them itself.
  bool arrows = !(current && current->GetKindId() == kLayerMove) && !control && !alt;
  bool shortcuts = true;
  // While text is open, only Alt combinations can still reach the ruler shortcuts.
  if (GetInlineTextWindow() && !alt) arrows = shortcuts = false;

  uint32_t hints = 0;
  if (key >= VK_LEFT && key <= VK_DOWN && arrows) {
    uint32_t flags = 0;
    // A release is passed on too but sets no hint, so it alone doesn't keep the key from the tool.
    if (ArrowKey(key, pressed, &flags) == 1 && pressed) hints |= PAGEVIEW_OVERLAY;
  }
  if (shortcuts && HandleRulerShortcut(pressed, keyCode, modifiers) == 1) hints |= PAGEVIEW_OVERLAY;
  if (!hints) return 0;
  docHandler->UpdateAllViews(0x7FFFFFFE, static_cast<int>(hints), nullptr);
  return 1;
}

// The layer selection tool picking layers takes the keys itself.
static bool ToolTakesKeys(CPageDocHandler *handler, CTool *tool) {
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  return page && tool && tool->GetKindId() == kSelectLayer && page->IsSLToolSelect() == 1;
}

void CPageEditView::OnKeyDown(int key, int flags) {
  if (!docHandler) return CPageView::OnKeyDown(key, flags);
  // Escape lets go of the drag: it ends where it is, as its release would.
  if (key == VK_ESCAPE && gestureCapture && IsGestureLive()) {
    // ReleaseCapture sends WM_CAPTURECHANGED, which DefProc turns into OnGestureCaptureLost;
    // without the capture no such message comes, so the gesture is ended directly.
    if (HoldsCapture()) ::ReleaseCapture();
    else EndGestureAsRelease();
    return;
  }
  CTool *t = GetTool(nullptr);
  if (!ToolTakesKeys(docHandler, t) && HandleViewKey(1, key)) return;
  if (t) {
    TOOL_EVENT e;
    UCPoint cursor;
    GetCursorClient(cursor);
    FillEvent(e, cursor);
    e.key = static_cast<uint32_t>(key);
    t->OnKeyDown(e);
  }
  keyReleased = 0;
  // With the transform tool SyncTool isn't called at all; otherwise a changed tool aborts the
  // special tool's operation.
  if (!(t && t->GetKindId() == kTransform) && SyncTool()) {
    CToolManager *tools = GetToolManager();
    if (tools) tools->GetSpecialTool().op.Abort();
  }
}

void CPageEditView::OnKeyUp(int key, int flags) {
  if (!docHandler) return CPageView::OnKeyUp(key, flags);
  CTool *t = GetTool(nullptr);
  if (!ToolTakesKeys(docHandler, t) && HandleViewKey(0, key)) return;
  // With two keys held, the first release reaches the tool and the second stops here.
  if (keyReleased == 1) return;
  if (t) {
    TOOL_EVENT e;
    UCPoint cursor;
    GetCursorClient(cursor);
    FillEvent(e, cursor);
    e.key = static_cast<uint32_t>(key);
    t->OnKeyUp(e);
  }
  keyReleased = 1;
  EndKeyHeldSwitch();
  SyncTool();
}

int CPageEditView::OnRButtonUp(POINT pt) {
  if (CPageView::OnRButtonUp(pt) || !docHandler) return 1;
  // States 0 to 2 belong to the left button, whose gesture a right release must not disturb.
  if (gestureState <= GESTURE_LEFT_RELEASE) return 1;
  if (gestureState != GESTURE_IDLE) {
    // The state is set before dispatching, so the single sample at the cursor goes out as the
    // release.
    gestureState = GESTURE_RIGHT_RELEASE;
    DispatchPackets(nullptr, 0);
    EndKeyHeldSwitch();
    if (rightPressCaptured || HoldsCapture()) return 1;
    if (CTool *t = GetTool(nullptr)) {
      TOOL_EVENT e;
      FillEvent(e, UCPoint(pt.x, pt.y));
      if (t->OnContextMenu(e)) {
        SyncTool();
        return 1;
      }
    }
  }
  // The view holds the pointer for the drag: a release off it asks for nothing there.
  RECT client{};
  // PtInRect leaves out the right and bottom edges: in a client 800 wide, x = 800 opens no menu.
  if (m_hWnd && ::GetClientRect(m_hWnd, &client) && !::PtInRect(&client, pt)) return 1;
  ShowContextMenu(pt);
  return 1;
}

void CPageEditView::ShowContextMenu(POINT pt) {
  POINT screen = pt;
  if (m_hWnd) ::ClientToScreen(m_hWnd, &screen);
  std::unique_ptr<CMenuMap> map;
  // Open text wins over a selection.
  if (GetInlineTextWindow()) map = std::make_unique<CPageInlineTextMenuMap>();
  else if (HasSelection()) map = std::make_unique<CPageMenuMap>();
  else map = std::make_unique<CPageNoSelectMenuMap>();
  CMenu menu;
  if (!menu.CreateFromMenuMap(*map)) return;
  // Without the returned command the owner gets the chosen one as a menu command.
  menu.TrackPopupMenu(screen, GetMenuOwner(), 0, 0, 0);
}
