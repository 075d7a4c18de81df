// The base of almost every window of the program: it owns windowless controls and child windows, paints
// the controls, routes the mouse to them, keeps their tool hints, turns their notifications and the
// scroll bars into one set of handlers, and answers commands and events. Drags between the windows go
// through it too.
#pragma once

#include <cstdint>

#include "app/controls/bitmapbutton.h"
#include "app/controls/ucwwindowimpl.h"
#include "app/shell/appcommand.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class CBaseControl;
class CSeparator;
class CSliderButton;
class CStatic;
class UCWMessageLoop;
class UCWToolHintContainer;
struct CONTROLNOTIFY;

// The image description the windows give their bitmap buttons.
using BUTTONRESINFO = CBitmapButton::RESOURCEDESC;

// The messages of the controls: posted with the code in wParam and the control in lParam, or sent with a
// record in lParam.
inline constexpr UINT QV_CONTROL_POSTNOTIFY = WM_USER + 150;
inline constexpr UINT QV_CONTROL_SENDNOTIFY = WM_USER + 151;
// What the side device sends the window under the cursor: its stick, then its buttons.
inline constexpr UINT QV_PADMOTE_STICK_FIRST = WM_USER + 153, QV_PADMOTE_STICK_LAST = WM_USER + 156;
inline constexpr UINT QV_PADMOTE_BUTTONS_FIRST = WM_USER + 157, QV_PADMOTE_BUTTONS_LAST = WM_USER + 158;
// The property palette shows the attributes of the words at the text caret again.
inline constexpr UINT QV_PROPERTY_WORD_ATTRIBUTES = WM_USER + 0x1100;

class CBaseWindow : public UCWWindowImplT<UCWindow>, public CAppCommand, public CEventHandler {
 public:
  // Called whenever one of these windows takes the keyboard focus (the shell hides its help popup).
  static void SetFocusProc(void (*proc)());
  CBaseWindow();
  CBaseWindow(const CBaseWindow &) = delete;
  CBaseWindow &operator=(const CBaseWindow &) = delete;
  ~CBaseWindow() override;

  // The loop whose message filters the windows' tool hints join; the application sets it once.
  static void SetMessageLoop(UCWMessageLoop *loop);
  static UCWMessageLoop *GetMessageLoop();

  // The four characters of the window's kind (0 none) and its name.
  uint32_t GetKind() const { return m_kind; }
  void SetKind(uint32_t kind) { m_kind = kind; }
  const UCString &GetName() const { return m_name; }
  void SetName(const char *name) { m_name = name; }
  // Set once the handle exists, cleared when it goes.
  int IsCreated() const { return m_created; }

  // The window takes the control over and deletes it with itself.
  void AddControl(CBaseControl *control);
  // Gives the control back to the caller: out of the list, its hint gone.
  void RemoveControl(CBaseControl *control);
  // Each control hears that its host goes, then is deleted.
  void DeleteAllControls();
  int GetControlCount() const { return m_controls.GetSize(); }
  CBaseControl *GetControl(int index) const { return m_controls[index]; }

  // Made, added and answered; the window owns them. A tip id of 0 gives no tip; others come from the UI
  // string table.
  CBitmapButton *AddBitmapButton(int id, int x, int y, int width, int height, UINT tipId, const BUTTONRESINFO &image,
                                 uint32_t style);
  CSliderButton *AddSliderButton(int id, int x, int y, int width, int height, UINT tipId);
  CSeparator *AddSeparator(int id, int x, int y, int width, int height, int vertical);
  CStatic *AddStatic(int id, int x, int y, int width, int height, const char *text);
  // The text from the UI string table.
  CStatic *AddStaticText(int id, int x, int y, int width, int height, UINT textId);

  // By id; unknown ids find none and change nothing.
  CBaseControl *FindControl(int id) const;
  void EnableControl(int id, int enable, int redraw);
  void ShowControl(int id, int show, int redraw);
  // Only bitmap buttons take a checked state.
  void SetControlCheck(int id, int checked, int redraw);
  void MoveControl(int id, int x, int y, int redraw);
  void SetControlRect(int id, const RECT &rect, int redraw);

  // The window takes the child over: it goes with this window.
  void AddChildWindow(CBaseWindow *window);
  // Without repainting: the caller lays out several and repaints once.
  void MoveChildWindow(CBaseWindow *window, const RECT &rect);
  int GetChildWindowCount() const { return m_children.GetSize(); }
  CBaseWindow *GetChildWindow(int index) const { return m_children[index]; }

  // A "SCROLLBAR" child with the id, destroyed with the window: kind 0 horizontal, 1 vertical, 2 size grip.
  HWND CreateScrollBar(const RECT &rect, int id, int kind);

  // What a scroll message says: the change of position and its kind.
  enum { kScrollTop = 0, kScrollBottom, kScrollLineUp, kScrollLineDown, kScrollPageUp, kScrollPageDown,
         kScrollTrack, kScrollEnd };
  struct ScrollStep {
    int32_t delta;
    int32_t kind;
  };
  // -1 kind when the code is none of the scroll codes.
  static ScrollStep ScrollStepOf(int code, const SCROLLINFO &info);

  // Only the page and story views take the horizontal wheel; other windows leave it to the default.
  void SetHorizontalWheel(int on) { m_horizontalWheel = on ? 1 : 0; }

  // The id the window was made with, which it tells its parent in its commands.
  void SetWindowID(int id) { m_windowId = id; }
  int GetWindowID() const { return m_windowId; }
  void PostCommandToParent(int code);
  LRESULT SendNotifyToParent(int code, void *record);

  // The window rectangle after a drag of the edge (WMSZ_*) that gives the client the size; the frame is
  // what the window adds around its client.
  static RECT SizedRect(const RECT &dragged, int edge, SIZE frame, SIZE client);

  void SetCapture(CBaseControl *control);
  void ReleaseCapture();
  int IsCaptured(CBaseControl *control) const;
  CBaseControl *GetCaptureControl() const { return m_captureControl; }
  // Counts every SetCapture asked of the window: a caller that took the pointer for a while learns
  // whether someone asked for it meanwhile, and then leaves it to them.
  uint32_t GetCaptureRequests() const { return m_captureRequests; }
  int GetHoverIndex() const { return m_hoverIndex; }

  void SetToolHint(int id, const char *text, const RECT *rect, int flags);
  // The text from the UI string table.
  void SetToolHint(int id, UINT textId, const RECT *rect, int flags);
  void RemoveToolHint(int id);
  UCWToolHintContainer *GetToolHints() const { return m_toolHints; }

  // The windows a drag looks at, in order (the application gives GetAppDragWindows); without a provider
  // only the window under the point is asked.
  using DragWindowsProvider = int (*)(HWND *out, int max);
  static void SetDragWindowsProvider(DragWindowsProvider provider);

  // A window handles no command and no event unless it says so.
  int GetCommandState(int) override { return APPCMD_NOTHANDLED; }
  int DoCommand(int) override { return 0; }
  void OnEvent(int, intptr_t, void *) override {}

  // The virtual operations, in the order every window family keeps.
  // Through MoveWindow, so that a move lock holds it back as well.
  virtual void MoveToRect(const RECT &rect);
  // Makes the window through CreateWindowHandle; the last error is raised when that fails.
  virtual void Create(HWND parent, const RECT *rect);
  virtual void ResetControls();
  // Hint 0 or with bit 0 set: every attached, visible control rebuilds itself.
  virtual void Update(int hint, void *param);
  // Destroys the window and answers 1, or 0 when closing was refused; the owner deletes the object.
  virtual int Close();

 protected:
  // The last step of Create, once the controls are built.
  virtual void OnCreated();

 public:
  // Offers an in-process drag to the window under the screen point that accepts it; answers its answer,
  // 0 when none takes it. Waiting paints are dispatched afterwards.
  virtual int SendDragEvent(int kind, POINT screen, int dropped, void *data, void *source);

 protected:
  virtual void OnPaint();
  // Non-zero when the window erased its background itself.
  virtual int OnEraseBkgnd(HDC dc);
  // The client size the user drags to; a window that keeps to sizes of its own changes it.
  virtual void OnSizing(SIZE &client, int edge);
  virtual void OnSize(int width, int height);
  // Id 0 is the window's own bar.
  virtual void OnScroll(int id, int delta, int kind);
  virtual int OnLButtonDown(POINT pt, int doubleClick);
  virtual int OnLButtonUp(POINT pt);
  virtual int OnRButtonDown(POINT pt, int doubleClick);
  virtual int OnRButtonUp(POINT pt);
  virtual void OnMouseMove(POINT pt);
  virtual void OnMouseLeave();

 public:
  virtual int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical);

 protected:
  virtual void OnKeyDown(int key, int flags);
  virtual void OnKeyUp(int key, int flags);
  virtual void OnPadmoteStick(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void OnPadmoteButtons(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void OnShowWindow(int show);

 public:
  // Passed on to every child window.
  virtual void OnActivate(int active);

 protected:
  virtual void OnDestroy();

 public:
  virtual int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record);

 protected:
  // Every message the routing does not know; non-zero when handled, with the result set. Unhandled ones
  // go to the window class's default.
  virtual int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);

 public:
  // The routing, inside the catch that shows an error's alert.
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  // The handle itself; non-zero when made. By default a visible child of the parent at the rectangle.
  virtual int CreateWindowHandle(HWND parent, const RECT *rect);

  BOOL RouteMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);
  // Copies an image the window keeps for `area` to the screen, only its part inside `rect` when given;
  // a null `dc` draws through the window's own.
  void BlitImage(HDC dc, HBITMAP image, const RECT &area, const RECT *rect) const;
  // The first attached, visible control containing the point, or -1.
  int HitControl(POINT pt) const;
  template <class Press>
  int RouteButton(POINT pt, Press press);

  UCTArray<CBaseControl *> m_controls;
  UCTArray<CBaseWindow *> m_children;
  CBaseControl *m_captureControl = nullptr;
  uint32_t m_captureRequests = 0;
  int32_t m_hoverIndex = -1;
  UCWToolHintContainer *m_toolHints = nullptr;
  int32_t m_tracking = 0;  // a leave notice is asked for
  int32_t m_windowId = 0;
  uint32_t m_kind = 0;
  UCString m_name;
  int32_t m_created = 0;
  int32_t m_horizontalWheel = 0;
};
