// The drawing surface of a page window: a page view that turns pen packets, mouse buttons and moves, the
// wheel and the keys into calls of the tool that takes input now, opens the page's context menus and
// takes files from the shell and items from the palettes.
//
// Sections: pageeditview.cpp (construction, fitting, window handlers it shares with the page view),
// pageeditinput.cpp (effective tool, gestures, pointer and pen input), pageeditkeys.cpp (keys, ruler
// shortcuts, the right release and its menus), pageeditdrop.cpp (shell drops, palette items).
#pragma once

#include <cstdint>

#include "app/tools/toolevent.h"
#include "app/view/pageview.h"
#include "app/windows/dropserver.h"
#include "platform/win/wintablet.h"

class CAccelerator;
class CBrowseItem;
class CToolManager;
class UCFilePath;

// Gesture states of the edit view.
enum : int32_t {
  GESTURE_LEFT_PRESS = 0,
  GESTURE_LEFT_DRAG = 1,
  GESTURE_LEFT_RELEASE = 2,
  GESTURE_RIGHT_PRESS = 3,
  GESTURE_RIGHT_DRAG = 4,
  GESTURE_RIGHT_RELEASE = 5,
  GESTURE_IDLE = 6,
};

// Drag sources the page takes items from.
enum : int { DRAGSOURCE_MATERIAL_LIST = 1, DRAGSOURCE_THUMBNAIL_LIST = 5, DRAGSOURCE_COLOR_SET = 6 };

// A dropped tone item's tone, with its file as the tone's source, swapped into the current tone layer
// (0 when that is no tone layer) or made a tone layer in the target, each with undo.
int SwapToneOfCurrentLayer(CPageView *view, CBrowseItem *item);
QVLayer *AddToneLayerFromMaterial(CPageView *view, QVLayer *target, CBrowseItem *item);

class CPageEditView : public CPageView, public CDropServer {
 public:
  CPageEditView();
  ~CPageEditView() override;

  // 1 while the view shows one folder of the page (a panel's own window) rather than the whole page.
  int HasFocusLayer() { return IsTargetLayer() ? 1 : 0; }
  void Update(int hint, void *param) override;

  // The tool that takes input now; temporary receives 1 when it stands in for the current tool.
  CTool *GetActiveTool(int *temporary) override;
  // GetActiveTool, activating and deactivating the stand-in as it changes.
  CTool *GetTool(int *temporary);
  // Null packets: one sample at the cursor.
  void DispatchPackets(const QVDPacket *packets, unsigned count);
  int IsFreeForTool() override { return controlDrag == 0; }
  // Tells the core the effective tool's id; 1 when it changed (the overlay is repainted then).
  int SyncTool();
  int DetachDocHandler() override;
  void OnActivate(int active) override;
  void OnEvent(int type, intptr_t value, void *sender) override;

  int DragOver(int kind, int phase, UCPoint point, void *data, void *source) override;
  int Drop(int kind, UCPoint point, void *data, void *source) override;

  int32_t GetGestureState() const { return gestureState; }
  int IsControlDrag() const { return controlDrag; }

  // The temporary tool shown in place of the current one, shared by every edit view; 0 none.
  static uint32_t GetShownTemporaryTool();
  static void ResetShownTemporaryToolForTests();
  // The application's inline text window while text is typed into the page; null when none is open.
  static HWND GetInlineTextWindow();
  static void SetInlineTextWindow(HWND window);

 protected:
  void OnSize(int width, int height) override;
  void OnSizing(SIZE &, int) override {}
  void OnCreated() override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  int OnRButtonDown(POINT pt, int doubleClick) override;
  int OnRButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;
  void OnKeyDown(int key, int flags) override;
  void OnKeyUp(int key, int flags) override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  // 1 when the key was swallowed or handled by the view.
  int HandleViewKey(int pressed, int key);
  int HandleRulerShortcut(int pressed, uint16_t keyCode, uint16_t modifiers);
  void OnDropFiles(HDROP drop);
  void ShowContextMenu(POINT pt);

  // What the input reads from the system; tests answer for it.
  virtual int IsKeyDown(int virtualKey);
  virtual int HoldsCapture();
  virtual CToolManager *GetToolManager();
  virtual void GetCursorClient(UCPoint &out);
  // The side device's button word, kept by the page view.
  virtual uint32_t GetPadmoteButtonWord() { return 0; }
  virtual CAccelerator *GetShortcutSet();
  // The main window: it owns the context menus and gets their commands.
  virtual HWND GetMenuOwner();
  virtual int IsInModalMode();
  // What the page handler and the application do with keys and drops; tests watch them.
  virtual int ArrowKey(int key, int pressed, uint32_t *flags);
  virtual int RulerOperation(int pressed, int code, uint32_t *flags);
  virtual int ImportImage(QVLayer *layer, const UCFilePath &path, int notShifted, const UCPoint &point);
  virtual int OpenDroppedDocument(const UCFilePath &path);
  virtual int SwapTone(CBrowseItem *item) { return SwapToneOfCurrentLayer(this, item); }
  virtual QVLayer *AddToneLayer(QVLayer *target, CBrowseItem *item) {
    return AddToneLayerFromMaterial(this, target, item);
  }

  // Fits the page to the client area and centres it; 1 when anything changed.
  int FitPage();
  UCSize fittedPage;        // the page size fitted last
  int32_t fittedScale = 0;  // the scale that fit gave; another one means the view was zoomed since

  int32_t gestureState = GESTURE_IDLE;
  int32_t keyReleased = 1;
  QVDPacket lastPacket{};
  UCPoint pressPoint;
  CTool *capturedTool = nullptr;
  int32_t rightPressCaptured = 0;
  int32_t controlDrag = 0;
  int32_t eraserTip = 0;
  int32_t penDown = 0;
  int32_t mouseStroke = 0;  // the mouse drives the left gesture: no tablet packet came since its press
  // The view took the pointer for the gesture (and the tool had asked for it that many times then).
  int32_t gestureCapture = 0;
  uint32_t captureAsksAtPress = 0;
  int32_t dispatching = 0;   // DispatchPackets' depth: a tool is being told something
  int32_t captureLost = 0;   // the pointer went elsewhere while a tool was being told
  int32_t endPending = 0;    // the gesture is to end as released once the tool is done

 private:
  // An event with the view, the points at the cursor, the colour and its slot.
  void FillEvent(TOOL_EVENT &e, const UCPoint &window);
  void TellToolViewChanged() override;
  int PreferenceOn(const char *key, int fallback);
  void EndKeyHeldSwitch();
  // Records a left press (or starts a control drag, or runs a double-click); 1 when a gesture began.
  int BeginLeftPress(POINT pt, int doubleClick);
  void DispatchToTool(const QVDPacket *packets, unsigned count);
  // Keys and the pen's end may still choose the gesture's tool: it has not been told of the press yet.
  int ChoosesTool();
  // A tool drag owns the pointer from its press to its release: the view takes it when nobody holds it,
  // and gives it back once the gesture is over unless the tool asked for it meanwhile.
  void TakeGestureCapture();
  void EndGestureCapture();
  int IsGestureLive() const { return gestureState != GESTURE_IDLE || controlDrag != 0; }
  // The pointer went elsewhere (a menu, another window, Escape, the window manager, a press whose
  // release never came): the gesture ends there as its release would, as one step.
  void OnGestureCaptureLost();
  void EndGestureAsRelease();
  // What the left button's release does once the view took it.
  void ReleaseLeft(POINT pt);
  // While the mouse drives the left gesture: the packet a mouse makes at the point (the press's first).
  void MouseSample(POINT pt);
  void SyncAndRepaint();
  // The item a palette drag carries; null when the source kind is not one the page takes.
  CBrowseItem *DraggedItem(int kind, void *data, void *source);
  int AcceptsItem(int kind, CBrowseItem *item);
};

