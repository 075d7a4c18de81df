// The window system's own state: classes, windows, thread queues, timers and the clock. Only the
// implementation includes this header.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QRegion>

#include "platform/win/core/surface_p.h"
#include "platform/win/windows.h"

namespace qvw {

struct ThreadQueue;

struct WndClass {
  std::string name;
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON iconSm = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  bool system = false;
  int windows = 0;
};

// A scroll bar's model: the range, the page, the position, the position of a thumb being dragged.
struct ScrollModel {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, track = 0;
  UINT disabled = 0;  // ESB_* arrows
};

struct Window {
  HWND handle = nullptr;
  DWORD threadId = 0;
  std::shared_ptr<ThreadQueue> queue;
  WndClass *cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  std::vector<uint8_t> extra;
  std::string text;
  Window *parent = nullptr;  // the real parent of a child; null for top-levels
  Window *owner = nullptr;
  std::vector<Window *> children;  // z-order, topmost first
  RECT rect{};    // in the parent's client coordinates, screen coordinates for top-levels
  RECT client{};  // relative to the window's own top-left corner
  QRegion update;  // in client coordinates
  bool updateErase = false;
  bool updateFrame = false;
  bool internalPaint = false;
  bool redraw = true;
  bool destroying = false;
  bool dead = false;
  bool minimized = false;
  bool maximized = false;
  bool captionActive = false;  // the last WM_NCACTIVATE said so
  RECT normalRect{};
  HMENU menu = nullptr;
  std::unique_ptr<Surface> surface;  // top-levels only
  int paintNesting = 0;
  DWORD trackMouse = 0;
  ScrollModel frameBars[2];  // SB_HORZ, SB_VERT, shown by WS_HSCROLL and WS_VSCROLL
  bool shaped = false;  // SetWindowRgn: only the shape, in window coordinates, is the window's
  QRegion shape;
};

// A message sent from another thread, waiting for the receiver's next retrieval.
struct SentMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  bool notify = false;  // nobody waits for the answer
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  uint64_t due;
  TIMERPROC proc;
  bool system = false;  // posts WM_SYSTIMER, out of reach of SetTimer and KillTimer
};

struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  bool woken = false;
  bool closed = false;  // the thread has ended: nothing more is answered
  // Owned by the thread itself.
  SentMessage *replying = nullptr;
  MSG last{};
};

// Process-wide tables. Every window, class and queue lives behind this one lock.
std::recursive_mutex &registryLock();

Window *findWindow(HWND hwnd);   // null for a dead or unknown handle; takes the lock
Window *liveWindow(HWND hwnd);   // as findWindow, and sets the last error when the handle is bad
std::vector<Window *> &topLevels();  // z-order, topmost first
std::shared_ptr<ThreadQueue> currentQueue();
std::shared_ptr<ThreadQueue> queueOf(DWORD threadId);
DWORD currentThreadId();

void setLastError(DWORD code);
DWORD lastError();
// A function of the interface that is not built yet.
void notBuilt(const char *function);

// Rectangles of a window in screen coordinates.
RECT windowScreenRect(const Window *w);
RECT clientScreenRect(const Window *w);
POINT clientOrigin(const Window *w);  // client top-left in screen coordinates
Window *topLevelOf(Window *w);
bool isVisibleChain(const Window *w);
LRESULT callProc(Window *w, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends on the caller's thread or across threads; the window must be alive.
LRESULT sendTo(Window *w, UINT msg, WPARAM wParam, LPARAM lParam);
void wakeQueue(ThreadQueue &q);
// The thread of the queue ends: every message still waiting for its answer gets 0.
void closeQueue(ThreadQueue &q);
void postInput(Window *w, const MSG &msg);

// Painting (paint.cpp).
// children: 0 the window alone, 1 also children unless the window clips them, 2 all children.
void invalidate(Window *w, const QRegion &clientRgn, bool erase, int children);
// The same for a region in the window's own coordinates: what falls outside the client marks the frame.
void invalidateWindow(Window *w, const QRegion &windowRgn, bool erase, int children);
// The part of the top-level surface a window's device context may draw in, and where its origin lies.
QRegion visibleRegion(Window *w, bool whole);
POINT surfaceOrigin(Window *w, bool whole);
bool needsPaint(const Window *w);
Window *findPaintWindow(ThreadQueue &q, HWND filter);
void forgetPaintState(Window *w);
void paintNow(Window *w, bool children);

// The clock (timer.cpp), in milliseconds.
uint64_t nowMs();
bool testClock();
bool takeTimerMessage(ThreadQueue &q, HWND filter, bool remove, bool timers, bool systemTimers, MSG *out);
// The layer's own timers (the caret's blink), on the window's thread.
void setSystemTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
void killSystemTimer(HWND hwnd, UINT_PTR id);
int64_t msToNextTimer(ThreadQueue &q);
void killTimersOf(HWND hwnd);

// Input (input.cpp).
void takeInPendingInput();
// The modifiers as they were when a key message was queued.
void keyModifiers(const MSG &msg, bool *shift, bool *ctrl, bool *alt);
// As winInjectKey; a layout character of 0 or more (CP932, a double-byte one as lead << 8 | trail, 0 for
// none) is what TranslateMessage makes of the key, in place of what the key makes on the US table.
// desktopMs: the desktop's time of the key event, 0 when it has none.
void injectKey(int vk, bool down, int layoutChar, uint64_t desktopMs = 0);
// The key counts as down again before its next press comes in: that press is a held key's repeat.
void keepKeyDown(int vk);
void forgetInputState(Window *w);
// The pointer held by the window or one of its children goes (WM_CAPTURECHANGED tells the holder).
void releaseCaptureOf(Window *w);
// The modifier keys as the keyboard holds them now, after input went elsewhere; no messages are sent.
void syncModifierKeys(bool shift, bool ctrl, bool alt);
// Frees the packets a tablet message carried, once it has been dispatched.
void releasePostedPackets(const MSG &msg);

// The caret (caret.cpp): hidden while its window paints, gone with its window.
void caretHideForPaint(HWND hwnd);
void caretShowAfterPaint(HWND hwnd);
void caretWindowDestroyed(HWND hwnd);

// Scroll bars of a window's frame (controls/scrollbar.cpp), in window coordinates.
RECT frameScrollRect(const Window *w, int bar);
void paintFrameScrollBars(Window *w);
// Runs the mouse tracking of a press on a frame scroll bar, sending WM_HSCROLL or WM_VSCROLL.
void trackFrameScrollBar(HWND hwnd, LRESULT hit, POINT screen);

// The menu bar of a top-level window (menu/menu.cpp): bar is its rectangle in window coordinates.
void paintMenuBar(HDC dc, HMENU menu, const RECT &bar);
// The item whose title lies under x (window coordinates) and that title's rectangle; -1 for none.
int menuBarItemAt(HMENU menu, const RECT &bar, int x, RECT &title);
// A press on the bar: the title's popup is tracked and its choice sent as WM_COMMAND; a title without
// a popup sends its own command.
void trackMenuBar(HWND hwnd, HMENU menu, const RECT &bar, POINT screen);

// Metrics (metrics.cpp).
int metric(int index);
RECT nonClientInsets(DWORD style, DWORD exStyle);

// Surfaces (surface.cpp).
void surfaceResize(Window *top);
void surfaceShow(Window *top, bool show);
void surfaceFlush(Window *top, const QRegion &surfaceRgn);
void surfaceDestroy(Window *top);
// The layer activated a top-level: on screen it comes to the front and asks for the keyboard.
void surfaceActivated(Window *top);
// The cursor shape the program set shows on screen over every window of the process, as the desktop's
// one pointer does.
void surfaceCursor(HCURSOR cursor);
// Whether top-levels show on a real display, where a person can answer them.
bool nativeDisplay();
// Lets Qt deliver native events; waits for more when wait is set, up to timeoutMs (-1: no limit).
bool processNativeEvents(bool wait, int timeoutMs);
// What the thread's windows drew goes to the display now, not only when the thread next waits.
void flushNativeDisplay();
// The desktop's bell, where the program has a display.
void ringNativeBell();
bool onGuiThread();
void wakeGuiThread();

// Shaped and layered windows (layered.cpp).
// Whether the screen shows a top-level otherwise than its surface: shaped or layered.
bool composedSurface(const Window *top);
// The shown pixels of such a window, premultiplied, recomposed after any change.
const QImage &shownImage(Window *top);
// Whether a point in screen coordinates falls on the window: inside its shape and, for a layered
// top-level, on a pixel that is not fully transparent.
bool hitsWindow(Window *w, POINT screen);
// The deepest shown window at the point among the siblings below w (later in its parent's order), for
// a point w lets through; null when none of them lies there.
Window *windowBelowAt(Window *w, POINT screen);
// The screen as the visible top-levels compose it over a white desktop, as 0x00RRGGBB.
void readScreen(int x, int y, int width, int height, uint32_t *out);

}  // namespace qvw
