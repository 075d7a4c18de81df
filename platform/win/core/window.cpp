// The class registry, window creation and destruction, the window tree and window longs.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win/core/wincore_p.h"
#include "platform/win/core/winpos_p.h"
#include "platform/ulw/ulerror.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

// The classes sit behind unique_ptr, so the pointers that windows keep to them survive growth of
// the vector. The queues are weak references, so the table does not keep the queue of an ended
// thread alive.
struct Registry {
  std::recursive_mutex lock;
  std::unordered_map<uintptr_t, Window *> windows;
  std::vector<Window *> topLevels;
  std::vector<std::unique_ptr<WndClass>> classes;
  std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
  // Grows by 2 for each window and is not reused, so a stale handle does not come to mean a newer
  // window. The start lies above the fixed value of GetDesktopWindow.
  uintptr_t nextHandle = 0x10000;
  ATOM nextAtom = 0xC000;
};

Registry &registry() {
  static Registry *r = new Registry;  // outlives every thread's queue
  return *r;
}

// Its destructor runs when the thread ends. The queue leaves the table first, so queueOf no longer
// hands it out, and is then closed with the registry lock released.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (!queue) return;
    {
      std::lock_guard<std::recursive_mutex> g(registry().lock);
      registry().queues.erase(queue->threadId);
    }
    closeQueue(*queue);
  }
};
thread_local QueueHolder t_queue;

// Letter case is ignored for ASCII only, so "EDIT" matches "Edit". Bytes from 0x80 up must be
// identical, since folding them could change half of a double-byte character.
bool sameName(const std::string &a, const char *b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80 && std::tolower(x) != std::tolower(y)) return false;
    if ((x >= 0x80 || y >= 0x80) && x != y) return false;
  }
  return true;
}

// The name may be an atom carried in the pointer. A class of the asking module wins at once, and a
// null instance takes the first match; otherwise the last match from another module is the
// fallback. Call it with the registry lock held.
WndClass *findClass(LPCSTR name, HINSTANCE instance) {
  auto &r = registry();
  WndClass *global = nullptr;
  for (auto &c : r.classes) {
    bool match = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                                      : sameName(c->name, name);
    if (!match) continue;
    if (c->instance == instance || instance == nullptr) return c.get();
    global = c.get();
  }
  return global;
}

// Tells the parent, then its parent and so on, always about the same child. The climb ends at a
// top-level window or at one with WS_EX_NOPARENTNOTIFY.
void sendParentNotify(Window *child, UINT event) {
  Window *w = child;
  while (w->parent && (w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
    Window *p = w->parent;
    HWND ph = p->handle;
    sendTo(p, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(event), static_cast<WORD>(child->id)),
           reinterpret_cast<LPARAM>(child->handle));
    // The handler may have destroyed the parent, so its handle was saved beforehand and is checked
    // before the climb goes on.
    if (!findWindow(ph)) break;
    w = p;
  }
}

void unlink(Window *w) {
  auto &list = w->parent ? w->parent->children : registry().topLevels;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// WM_DESTROY goes from the parent down to its children, while finalDestroy works from the bottom
// up. The flag is set first, so a DestroyWindow call from inside the handler returns at once.
void sendDestroy(Window *w) {
  w->destroying = true;
  HWND h = w->handle;
  callProc(w, WM_DESTROY, 0, 0);
  if (!findWindow(h)) return;
  // Handlers can change the list of children, so the loop runs over saved handles and looks each
  // one up again.
  std::vector<HWND> kids;
  for (Window *c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window *c = findWindow(k); c && !c->destroying) sendDestroy(c);
}

// Ends the children first, then drops the state other parts keep for the window, sends
// WM_NCDESTROY as the last message and only then unlinks and deletes it. After the call w is
// dangling.
void finalDestroy(Window *w) {
  std::vector<HWND> kids;
  for (Window *c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window *c = findWindow(k)) finalDestroy(c);
  // These steps come before the window leaves the registry because they may need its handle:
  // killTimersOf finds the queue through it.
  caretWindowDestroyed(w->handle);
  killTimersOf(w->handle);
  releaseCaptureOf(w);
  forgetInputState(w);
  forgetFocusState(w);
  forgetPaintState(w);
  callProc(w, WM_NCDESTROY, 0, 0);
  {
    // The registry lock is taken before the queue's lock. Code that needs both must keep this
    // order, or two threads could block each other.
    std::lock_guard<std::recursive_mutex> g(registry().lock);
    unlink(w);
    registry().windows.erase(reinterpret_cast<uintptr_t>(w->handle));
    // Windows owned by this one stay alive here, so their owner pointer is cleared before the
    // memory goes.
    for (Window *t : registry().topLevels)
      if (t->owner == w) t->owner = nullptr;
    w->dead = true;
    if (w->cls) --w->cls->windows;
    std::lock_guard<std::mutex> q(w->queue->lock);
    auto &posted = w->queue->posted;
    // Messages still waiting for the window would otherwise be retrieved with a dead handle.
    posted.erase(std::remove_if(posted.begin(), posted.end(), [&](const MSG &m) { return m.hwnd == w->handle; }),
                 posted.end());
    auto &input = w->queue->input;
    input.erase(std::remove_if(input.begin(), input.end(), [&](const MSG &m) { return m.hwnd == w->handle; }),
                input.end());
  }
  if (w->surface) surfaceDestroy(w);
  delete w;
}

}  // namespace

std::recursive_mutex &registryLock() { return registry().lock; }

// The lock covers only the lookup. The pointer stays good until the window is destroyed, which any
// message handler may do, so callers keep the handle and look it up again after each call into a
// window procedure.
Window *findWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  std::lock_guard<std::recursive_mutex> g(registry().lock);
  auto it = registry().windows.find(reinterpret_cast<uintptr_t>(hwnd));
  return it == registry().windows.end() ? nullptr : it->second;
}

Window *liveWindow(HWND hwnd) {
  Window *w = findWindow(hwnd);
  if (!w) setLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::vector<Window *> &topLevels() { return registry().topLevels; }

DWORD currentThreadId() {
  // The kernel's thread id, asked for once per thread and then cached.
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

std::shared_ptr<ThreadQueue> currentQueue() {
  // A thread gets its queue on first use. The thread-local holder keeps it alive, and so do the
  // thread's windows, while the registry only refers to it.
  if (!t_queue.queue) {
    auto q = std::make_shared<ThreadQueue>();
    q->threadId = currentThreadId();
    std::lock_guard<std::recursive_mutex> g(registry().lock);
    registry().queues[q->threadId] = q;
    t_queue.queue = q;
  }
  return t_queue.queue;
}

std::shared_ptr<ThreadQueue> queueOf(DWORD threadId) {
  std::lock_guard<std::recursive_mutex> g(registry().lock);
  auto it = registry().queues.find(threadId);
  // The entry may outlast its queue for a moment; lock() then gives null, the same answer as for
  // an unknown thread.
  return it == registry().queues.end() ? nullptr : it->second.lock();
}

void setLastError(DWORD code) { ulSetLastError(code); }
DWORD lastError() { return ulGetLastError(); }

void notBuilt(const char *function) {
  std::fprintf(stderr, "window system: %s is not built yet\n", function);
  setLastError(ERROR_CALL_NOT_IMPLEMENTED);
  assert(!"window system function not built yet");
}

// Calls the procedure directly on the current thread, without any queue. The procedure may destroy
// the window, so w must not be used afterwards without a new lookup.
LRESULT callProc(Window *w, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = w->proc ? w->proc : DefWindowProcA;
  return proc(w->handle, msg, wParam, lParam);
}

// Follows parents and not owners, so an owned popup is its own top level. Null in gives null out.
Window *topLevelOf(Window *w) {
  while (w && w->parent) w = w->parent;
  return w;
}

// One hidden ancestor hides the whole branch, even where the window's own WS_VISIBLE bit is set.
bool isVisibleChain(const Window *w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

}  // namespace qvw

using namespace qvw;

DWORD GetLastError() { return ulGetLastError(); }
void SetLastError(DWORD code) { ulSetLastError(code); }

ATOM RegisterClassExA(const WNDCLASSEXA *wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || wc->cbWndExtra < 0 ||
      wc->cbClsExtra < 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> g(registryLock());
  auto &r = registry();
  // A name is taken if the same module or the system has it; two different modules may each
  // register their own class of one name.
  for (auto &c : r.classes)
    if (!IS_INTRESOURCE(wc->lpszClassName) && sameName(c->name, wc->lpszClassName) &&
        (c->instance == wc->hInstance || c->system)) {
      setLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  auto c = std::make_unique<WndClass>();
  c->name = wc->lpszClassName;
  c->atom = r.nextAtom++;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->cbClsExtra = wc->cbClsExtra;
  c->cbWndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->iconSm = wc->hIconSm;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A menu given as a resource number is not a string to copy, so it leaves menuName empty.
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
  ATOM atom = c->atom;
  r.classes.push_back(std::move(c));
  return atom;
}

ATOM RegisterClassA(const WNDCLASSA *wc) {
  if (!wc) {
    setLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The initializer is positional, so its order must match the fields of WNDCLASSEXA. The small
  // icon, which the older struct lacks, comes last as null.
  WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExA(&ex);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  auto &r = registry();
  for (auto it = r.classes.begin(); it != r.classes.end(); ++it) {
    WndClass *c = it->get();
    bool match = IS_INTRESOURCE(className) ? c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))
                                           : sameName(c->name, className);
    // System classes are passed over, so an attempt to remove one ends as if the class did not
    // exist.
    if (!match || c->instance != instance || c->system) continue;
    // Each window points at its class, so erasing a class in use would leave those pointers
    // dangling. CreateWindowExA and finalDestroy keep the count.
    if (c->windows > 0) {
      setLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    r.classes.erase(it);
    return TRUE;
  }
  setLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, WNDCLASSEXA *wc) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  // Only the module's own classes and the system's answer, as a registration asks it.
  WndClass *c = findClass(className, instance);
  if (c && !c->system && c->instance != instance) c = nullptr;
  if (!c || !wc) {
    setLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = WNDCLASSEXA{sizeof(WNDCLASSEXA), c->style,      c->proc,   c->cbClsExtra,
                    c->cbWndExtra,       c->instance,   c->icon,   c->cursor,
                    c->background,       nullptr,       c->name.c_str(), c->iconSm};
  // The atom is never 0 for a registered class, so it serves as TRUE. The name handed out points
  // into the class itself and is good only while the class stays registered.
  return c->atom;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
  Window *w = liveWindow(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // One byte is kept for the terminator: with a buffer of 4, "QvTestLog" comes back as "QvT" and
  // the result is 3.
  int n = std::min<int>(static_cast<int>(w->cls->name.size()), size - 1);
  std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  Window *w = liveWindow(hwnd);
  if (!w) return 0;
  WndClass *c = w->cls;
  switch (index) {
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
  }
  setLastError(ERROR_INVALID_INDEX);
  return 0;
}

// The change reaches every window of the class, as they share one record. The procedure is the
// exception: each window copied it at creation, so a new one applies only to windows made later.
ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window *w = liveWindow(hwnd);
  if (!w) return 0;
  WndClass *c = w->cls;
  // For an unknown index this call has already set the last error, so the default case just
  // returns 0.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  switch (index) {
    case GCLP_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCLP_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCLP_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCLP_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = static_cast<UINT>(value); break;
    default: return 0;
  }
  return old;
}

// Builds the window, links it into the tree and then sends its creation messages. From the first
// message on, a handler may destroy the window, so the code holds on to the handle and looks the
// window up after each step, giving up with null once it is gone.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  WndClass *cls;
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    cls = className ? findClass(className, instance) : nullptr;
  }
  // The built-in controls are registered on the first miss, then the lookup is repeated. The lock
  // is not held across the registration.
  if (!cls && className) {
    winRegisterControlClasses();
    std::lock_guard<std::recursive_mutex> g(registryLock());
    cls = findClass(className, instance);
  }
  if (!cls) {
    setLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  Window *parentWnd = nullptr;
  if (parent && parent != HWND_MESSAGE) {
    parentWnd = liveWindow(parent);
    if (!parentWnd) return nullptr;
  }
  if ((style & WS_CHILD) && !parentWnd) {
    setLastError(1406);  // a child window needs a parent
    return nullptr;
  }

  auto *w = new Window;
  w->threadId = currentThreadId();
  w->queue = currentQueue();
  w->cls = cls;
  w->proc = cls->proc;
  // The window starts hidden whatever the style asks. ShowWindow at the end makes it visible, once
  // the creation messages are through.
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->instance = instance;
  // Pointer-sized slots need whole pointers even where a class asks for fewer bytes.
  w->extra.assign(static_cast<size_t>(cls->cbWndExtra + 7) / 8 * 8, 0);
  // The menu argument has two meanings: the control id for a child, a real menu for any other
  // window.
  if (style & WS_CHILD) {
    w->parent = parentWnd;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    // An owner is always a top-level window, so naming a child here makes its top-level window the
    // owner.
    w->owner = parentWnd ? topLevelOf(parentWnd) : nullptr;
    w->menu = menu;
    // What a topmost window owns is topmost too, or it would open behind its owner.
    if (w->owner && (w->owner->exStyle & WS_EX_TOPMOST)) w->exStyle |= WS_EX_TOPMOST;
  }

  if (!(style & WS_CHILD)) {
    MONITORINFO mi{sizeof(mi), {}, {}, 0};
    GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
    // A default x decides y as well, and a default width decides the height. On a work area of
    // 1920 by 1080 at the origin this gives position 26, 26 and size 1440 by 810.
    if (x == CW_USEDEFAULT) {
      x = mi.rcWork.left + 26;
      y = mi.rcWork.top + 26;
    }
    if (width == CW_USEDEFAULT) {
      width = (mi.rcWork.right - mi.rcWork.left) * 3 / 4;
      height = (mi.rcWork.bottom - mi.rcWork.top) * 3 / 4;
    }
  } else if ((exStyle & WS_EX_MDICHILD) && (x == CW_USEDEFAULT || width == CW_USEDEFAULT)) {
    // A document placed by default steps down from the ones before it, as a cascade does, and takes
    // three quarters of its client; a document of no size would never be seen.
    RECT client{};
    GetClientRect(parent, &client);
    // The new window is not linked yet, so this counts only the documents that came before it.
    int before = 0;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      before += (GetWindowLongA(c, GWL_EXSTYLE) & WS_EX_MDICHILD) != 0;
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    // The cascade starts over after eight: with 3 documents before it the offset is 3 steps, with
    // 8 it is 0 again.
    if (x == CW_USEDEFAULT) x = y = before % 8 * step;
    if (width == CW_USEDEFAULT) {
      width = (client.right - client.left) * 3 / 4;
      height = (client.bottom - client.top) * 3 / 4;
    }
  } else {
    // Other children get no default placement, just the origin and an empty size.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }

  {
    // The window is registered before its first message, so its procedure can already use the
    // handle. The front of the list is the top of the z-order.
    std::lock_guard<std::recursive_mutex> g(registryLock());
    auto &r = registry();
    w->handle = reinterpret_cast<HWND>(r.nextHandle);
    r.nextHandle += 2;
    r.windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
    auto &list = w->parent ? w->parent->children : r.topLevels;
    list.insert(list.begin(), w);
    ++cls->windows;
  }
  HWND h = w->handle;

  // Only top-level windows with a caption or sizing frame are asked for size limits. The answer is
  // applied before the rectangle is set.
  if (!(style & WS_CHILD) && (style & (WS_THICKFRAME | WS_CAPTION))) {
    MINMAXINFO mmi = defaultMinMax(w);
    callProc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    if (!findWindow(h)) return nullptr;
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires:
    // a minimum of 120 with a maximum of 100 gives exactly 120.
    width = std::clamp<int>(width, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    height = std::clamp<int>(height, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
  }
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // For now the client area is the whole window; recalcClient sets the real one after WM_NCCREATE.
  w->client = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  if (!w->parent) surfaceResize(w);

  CREATESTRUCTA cs{param, instance, menu, parent, height, width, y, x,
                   static_cast<LONG>(style), windowName, className, exStyle};
  // A refusal here goes straight to finalDestroy, so the window gets WM_NCDESTROY but no
  // WM_DESTROY. After a -1 from WM_CREATE it goes through DestroyWindow and gets both.
  if (!callProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if ((w = findWindow(h))) finalDestroy(w);
    return nullptr;
  }
  if (!(w = findWindow(h))) return nullptr;
  recalcClient(w, nullptr);
  if (!(w = findWindow(h))) return nullptr;
  if (callProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!(w = findWindow(h))) return nullptr;
  RECT c = w->client;
  // Carries the client size, width in the low word and height in the high word.
  callProc(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(c.right - c.left), static_cast<WORD>(c.bottom - c.top)));
  if (!(w = findWindow(h))) return nullptr;
  // Carries the client's corner in the parent's coordinates, or the screen's for a top-level: a
  // window at 100 whose client starts at 8 reports 108.
  callProc(w, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->rect.left + c.left), static_cast<WORD>(w->rect.top + c.top)));
  if (!(w = findWindow(h))) return nullptr;
  sendParentNotify(w, WM_CREATE);
  if (!(w = findWindow(h))) return nullptr;
  if (style & WS_VISIBLE) ShowWindow(h, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
  return findWindow(h) ? h : nullptr;
}

// Works in stages: owned windows, notice to the parents, hiding, WM_DESTROY from the top down,
// then finalDestroy. Every stage can run handlers that finish the job themselves, so a window
// found gone in between counts as success.
BOOL DestroyWindow(HWND hwnd) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  if (w->threadId != currentThreadId()) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A nested call, such as one from a WM_DESTROY handler, reports success and leaves the work to
  // the call already running.
  if (w->destroying) return TRUE;
  // Owned top-levels go first, as they cannot outlive their owner.
  std::vector<HWND> owned;
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    for (Window *t : topLevels())
      if (t->owner == w) owned.push_back(t->handle);
  }
  // The handles were collected first because each call changes the list of top-levels. One owned
  // window may take another with it, and the later call for that one just fails.
  for (HWND o : owned) DestroyWindow(o);
  if (!(w = findWindow(hwnd))) return TRUE;
  sendParentNotify(w, WM_DESTROY);
  if (!(w = findWindow(hwnd))) return TRUE;
  // Hidden while the window is still complete and can answer the messages this causes.
  if (w->style & WS_VISIBLE)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!(w = findWindow(hwnd))) return TRUE;
  leaveHidden(w);
  if (!(w = findWindow(hwnd))) return TRUE;
  // Checked again, as the handlers run since the first check may have begun the destruction.
  if (w->destroying) return TRUE;
  sendDestroy(w);
  if ((w = findWindow(hwnd))) finalDestroy(w);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return findWindow(hwnd) != nullptr; }

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Window *w = liveWindow(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // A child answers with its parent, a top-level with its owner, and an unowned one with 0.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent->handle : w->owner ? w->owner->handle : nullptr);
    case GWLP_ID: return w->parent ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWLP_USERDATA: return w->userData;
  }
  if (index >= 0) {
    // The whole value must fit: with 8 extra bytes only index 0 is accepted here. memcpy allows an
    // index that is not aligned.
    if (static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
      LONG_PTR v;
      std::memcpy(&v, w->extra.data() + index, sizeof v);
      return v;
    }
  }
  setLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Window *w = liveWindow(hwnd);
  if (!w) return 0;
  // The old value is read before anything changes, since every successful path returns it.
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      // Changes the owner of a top-level only; moving a child to another parent is SetParent's
      // work. A value of 0 clears the owner.
      if (!w->parent) w->owner = topLevelOf(findWindow(reinterpret_cast<HWND>(value)));
      return old;
    case GWLP_ID:
      if (w->parent)
        w->id = value;
      else
        w->menu = reinterpret_cast<HMENU>(value);
      return old;
    case GWLP_USERDATA: w->userData = value; return old;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      struct STYLESTRUCT {
        DWORD styleOld, styleNew;
      } ss{static_cast<DWORD>(old), static_cast<DWORD>(value)};
      WPARAM which = index == GWL_STYLE ? static_cast<WPARAM>(GWL_STYLE) : static_cast<WPARAM>(GWL_EXSTYLE);
      // The handler gets a pointer to ss and may alter styleNew, so the style stored below is read
      // from ss and not from value.
      callProc(w, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&ss));
      if (!(w = findWindow(hwnd))) return old;
      // The WS_VISIBLE bit stays as the window has it, whatever the new style says; showing and
      // hiding go through other calls.
      if (index == GWL_STYLE)
        w->style = (ss.styleNew & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
      else
        w->exStyle = ss.styleNew;
      callProc(w, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&ss));
      return old;
    }
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  setLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Extra bytes are read here as a 32-bit value, so with 8 of them index 4 is valid too, unlike in
// GetWindowLongPtrA. Negative indexes go there and the result is cut to 32 bits.
LONG GetWindowLongA(HWND hwnd, int index) {
  if (index >= 0) {
    Window *w = liveWindow(hwnd);
    if (!w) return 0;
    if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
      setLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG v;
    std::memcpy(&v, w->extra.data() + index, sizeof v);
    return v;
  }
  return static_cast<LONG>(GetWindowLongPtrA(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (index == GWLP_WNDPROC || index == GWLP_USERDATA || index == GWLP_HINSTANCE || index == GWLP_HWNDPARENT) {
    // A pointer does not fit: the 64-bit forms are the only way to set these.
    setLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Writes just the 32 bits at the index and leaves the neighbouring extra bytes as they are.
  if (index >= 0) {
    Window *w = liveWindow(hwnd);
    if (!w) return 0;
    if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size()) {
      setLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    LONG old;
    std::memcpy(&old, w->extra.data() + index, sizeof old);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return old;
  }
  return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

// Goes by the style bits: a child gives its parent and a popup its owner. An overlapped window
// gives null even when it is owned, where GWLP_HWNDPARENT would name the owner.
HWND GetParent(HWND hwnd) {
  Window *w = liveWindow(hwnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent ? w->parent->handle : nullptr;
  if ((w->style & WS_POPUP) && w->owner) return w->owner->handle;
  return nullptr;
}

// Moves the window in the tree and puts it on top of its new siblings; a null parent makes it a
// top-level. The style bits are not changed, so WS_CHILD, which GetParent looks at, remains the
// caller's to set.
HWND SetParent(HWND child, HWND newParent) {
  Window *w = liveWindow(child);
  if (!w) return nullptr;
  Window *p = newParent ? liveWindow(newParent) : nullptr;
  if (newParent && !p) return nullptr;
  // The new parent must not be the window itself or lie below it, or the tree would become a ring
  // and walks such as topLevelOf would not end.
  for (Window *a = p; a; a = a->parent)
    if (a == w) {
      setLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  HWND old = w->parent ? w->parent->handle : GetDesktopWindow();
  bool visible = w->style & WS_VISIBLE;
  // Hidden before the move and shown again after it, so that both the old place and the new one
  // are updated.
  if (visible) ShowWindow(child, SW_HIDE);
  if (!(w = findWindow(child))) return nullptr;
  // Taken before relinking, as it depends on the old parent.
  RECT screen = windowScreenRect(w);
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    unlink(w);
    // Only top-levels have a surface of their own; one that becomes a child gives it up.
    if (w->surface && p) surfaceDestroy(w);
    w->parent = p;
    auto &list = p ? p->children : topLevels();
    list.insert(list.begin(), w);
  }
  // The window keeps its place on screen relative to its new parent's origin, as the caller moves it next.
  POINT o = p ? clientOrigin(p) : POINT{0, 0};
  // A window at 300, 200 on screen under a parent whose client starts at 250, 150 gets the corner
  // 50, 50.
  int wd = screen.right - screen.left, ht = screen.bottom - screen.top;
  w->rect = RECT{screen.left - o.x, screen.top - o.y, screen.left - o.x + wd, screen.top - o.y + ht};
  if (!p) surfaceResize(w);
  if (visible) ShowWindow(child, SW_SHOWNA);
  return old;
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  Window *w = liveWindow(hwnd);
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> g(registryLock());
  // Siblings are the parent's children, or all top-levels for a window without a parent. As the
  // list runs from the top down, "next" is the window below and "previous" the one above.
  auto &list = w->parent ? w->parent->children : topLevels();
  auto it = std::find(list.begin(), list.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST: return list.empty() ? nullptr : list.front()->handle;
    case GW_HWNDLAST: return list.empty() ? nullptr : list.back()->handle;
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV: return (it == list.begin() || it == list.end()) ? nullptr : (*(it - 1))->handle;
    case GW_OWNER: return w->owner ? w->owner->handle : nullptr;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
  }
  setLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd) {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    return topLevels().empty() ? nullptr : topLevels().front()->handle;
  }
  return GetWindow(hwnd, GW_CHILD);
}

// GA_ROOT climbs parents only, while GA_ROOTOWNER goes on through the owners to the one that has
// none.
HWND GetAncestor(HWND hwnd, UINT flags) {
  Window *w = liveWindow(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent->handle : GetDesktopWindow();
    case GA_ROOT: return topLevelOf(w)->handle;
    case GA_ROOTOWNER: {
      Window *t = topLevelOf(w);
      while (t->owner) t = t->owner;
      return t->handle;
    }
  }
  return nullptr;
}

// A fixed value below the first real handle. It is not in the registry, so findWindow gives null
// for it.
HWND GetDesktopWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10)); }

// A window is not its own child, and owned windows do not count. A dead handle on either side
// gives FALSE.
BOOL IsChild(HWND parent, HWND hwnd) {
  Window *p = findWindow(parent), *w = findWindow(hwnd);
  if (!p || !w) return FALSE;
  for (Window *a = w->parent; a; a = a->parent)
    if (a == p) return TRUE;
  return FALSE;
}

namespace {
// Visits each child and then everything beneath it before the next sibling. The callback may
// destroy windows, so handles are saved and checked both before and after it runs. False from the
// callback ends the whole walk.
bool enumChildren(Window *w, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> kids;
  for (Window *c : w->children) kids.push_back(c->handle);
  for (HWND k : kids) {
    if (!findWindow(k)) continue;
    if (!proc(k, lParam)) return false;
    if (Window *c = findWindow(k); c && !enumChildren(c, proc, lParam)) return false;
  }
  return true;
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window *w = liveWindow(parent);
  if (!w || !proc) return FALSE;
  // Stopping early is not a failure, so the result of the walk is dropped.
  enumChildren(w, proc, lParam);
  return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
  std::vector<HWND> tops;
  {
    std::lock_guard<std::recursive_mutex> g(registryLock());
    for (Window *t : topLevels())
      if (t->threadId == threadId) tops.push_back(t->handle);
  }
  // The callback runs without the registry lock, over handles saved while it was held; those that
  // died meanwhile are skipped.
  for (HWND h : tops)
    if (findWindow(h) && !proc(h, lParam)) break;
  return !tops.empty();
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  Window *w = liveWindow(hwnd);
  if (!w) return 0;
  if (processId) *processId = static_cast<DWORD>(getpid());
  return w->threadId;
}

HWND GetDlgItem(HWND dialog, int id) {
  Window *w = liveWindow(dialog);
  if (!w) return nullptr;
  // Looks at direct children only, topmost first, so of two with the same id the upper one is
  // found.
  for (Window *c : w->children)
    if (c->id == id) return c->handle;
  setLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window *w = liveWindow(hwnd);
  return w && w->parent ? static_cast<int>(w->id) : 0;
}

// The text travels as a message, so a window procedure can store or refuse it in its own way. The
// two readers below work likewise.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  if (!liveWindow(hwnd)) return FALSE;
  return static_cast<BOOL>(SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // The buffer holds an empty string even when the handle turns out to be bad.
  buffer[0] = 0;
  if (!liveWindow(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
  if (!liveWindow(hwnd)) return 0;
  return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
